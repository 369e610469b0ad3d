/*
 * Checks the process writers against a capturing event sink. It covers which writers raise events
 * and which reach the operator log, the terminal event texts and their 20-character cut, the
 * 1024-character line limit, and the event table's text insertion. SetUp also opens and clears the
 * operator log, so each test counts only its own lines.
 */
#include "server/log/operator_log.h"

#include <gtest/gtest.h>

#include "platform/event_sink.h"
#include "server/log/event_messages.h"

namespace vonel {
namespace {

class OperatorLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProcessEventSink(&sink_);
    OpenOperatorLog();
    ResetOperatorLog();
  }
  // The sink is a fixture member, so it is removed before the fixture goes away.
  void TearDown() override { SetProcessEventSink(nullptr); }
  CapturingSink sink_;
};

TEST_F(OperatorLogTest, ErrorWritersReportTheirEventAndTheLine) {
  LogTerminalError("Recebeu mensagem em situacao de nao conctado ao BD");
  LogDbError("sem contexto livre em %s, nt = %d", "sqlcon_acesso8", 7);
  LogLine("Enviou: %d", 3);
  // LogLine raises no event, so three writers leave two entries.
  ASSERT_EQ(sink_.entries().size(), 2u);
  EXPECT_EQ(sink_.entries()[0].level, kLevelError);
  // The trailing " ." comes from the event table's text for the id, not from the logged line,
  // which lines[0] shows without it.
  EXPECT_TRUE(sink_.Has(210, "Recebeu mensagem em situacao de nao conctado ao BD ."));
  EXPECT_TRUE(sink_.Has(209, "sem contexto livre em sqlcon_acesso8, nt = 7 ."));
  auto lines = OperatorLogLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Recebeu mensagem em situacao de nao conctado ao BD");
  EXPECT_EQ(lines[2], "Enviou: 3");
}

TEST_F(OperatorLogTest, TerminalEventTextsAndTheirCut) {
  LogSink& log = ProcessLog();
  // Slot 5 gives a text of exactly 20 characters, kept whole; slot 12 below gives 21, cut to end
  // in "-".
  log.Event(kLevelError, 171, TerminalEventText("010.000.000.007", 5));
  log.Event(kLevelInfo, 165, TerminalEventText("192.168.001.025", 12));
  log.Event(kLevelError, 171, TerminalEventValueText("010.000.000.007", 5, -3113));
  auto e = sink_.entries();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].id, 171u);
  EXPECT_EQ(e[0].text, "Terminal 010.000.000.007-5 -  Ocorreu timeout na comunicacao com o NODAR.");
  EXPECT_EQ(e[1].text, "Terminal 192.168.001.025-12 - Fim de Conexao do terminal.");
  EXPECT_EQ(e[2].text,
            "Terminal 010.000.000.007-5 - -3113 Ocorreu timeout na comunicacao com o NODAR.");
  EXPECT_TRUE(OperatorLogLines().empty());  // events alone do not reach the operator log
}

TEST_F(OperatorLogTest, LinesAreCutAt1024Characters) {
  std::string long_text(3000, 'x');
  LogLine("%s", long_text.c_str());
  ASSERT_EQ(OperatorLogLines().size(), 1u);
  EXPECT_EQ(OperatorLogLines()[0].size(), 1024u);
}

TEST(EventMessagesTest, InsertAndUnknownIds) {
  EXPECT_EQ(FormatEventText(100, "*** Inicio do Programa ***"),
            "Programa Vonel Instalado *** Inicio do Programa ***. ");
  EXPECT_EQ(FormatEventText(105, "*** ERRO em Param ***"),
            "Erro na leitura do arquivo de parametros.");
  EXPECT_EQ(FormatEventText(4242, "texto"), "texto");
}

}  // namespace
}  // namespace vonel
