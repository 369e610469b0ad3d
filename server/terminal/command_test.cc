// Commands from the database pushed to a terminal with a fake link and a fake database:
// what is sent, how each outcome is recorded (the notice and the request written back),
// the waits for an answer with the right code, the time-out, the end of the thread with
// a command in progress, the version check's file, command 24 while another command runs,
// and the recorders that write more than the notice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "server/link/link_messages.h"
#include "server/terminal/command_machine.h"
#include "server/terminal/issuing_machine.h"
#include "server/terminal/terminal_test_support.h"

namespace vonel {
namespace {

using test::Bytes;
using test::MachineHarness;

constexpr char kIp[] = "127.000.000.011";

// A request as the database delivers it: status '1', number, selector, parameter text.
std::string Request(const std::string& number, const std::string& parameter = "",
                    char selector = '0') {
  std::string r = "1" + number + selector + parameter;
  r.resize(19, ' ');
  return r;
}

std::string Pad(std::string text, size_t n = 30) {
  text.resize(n, ' ');
  return text;
}

// The notice of command `number` with kind `kind` and `text`.
std::string Notice(const std::string& number, char kind, const std::string& text) {
  return kIp + number + kind + Pad(text);
}

Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override { h_.Start(); }
  void TearDown() override {
    if (HasFailure()) std::cout << "---- terminal lines:\n" << h_.Lines();
  }
  void Tick() {
    h_.queue->Post(kMsgTick);
    h_.Pump();
  }
  // The database holds `request` for the terminal; the next tick takes it.
  void Queue(const std::string& request) {
    h_.db.mask = 0x01;
    h_.db.alarm_requests.push_back({0, request});
  }
  // Queues `request` and runs the tick that hands it to the command machine.
  void Issue(const std::string& request) {
    Queue(request);
    Tick();
    h_.db.mask = 0;
  }
  bool SlotFree() { return h_.t().command_slot.load() == kCommandSlotFree; }
  Terminal& t() { return h_.t(); }
  MachineHarness h_;
};

// A command taken from the database is sent, answered with its code, recorded as executed
// (notice kind 8 with the answer, request written back as '0') and the slot is free.
TEST_F(CommandTest, QueuedCommandIsSentAnsweredAndRecordedExecuted) {
  Issue(Request("01"));
  EXPECT_TRUE(h_.log.InOrder({"Recebeu Comando", "Enviou mensagem comando term 0",
                              "Mensagem comando Term 127.000.000.011 - 0", "EstInicioComando",
                              "PtxStringComando", "WaitMsgComando"}))
      << h_.Lines();
  ASSERT_EQ(h_.link.sent.size(), 1u);
  EXPECT_EQ(h_.link.sent[0], B("a"));
  EXPECT_FALSE(SlotFree());
  EXPECT_TRUE(h_.t().transfer_busy);
  h_.Receive(B("a"));
  ASSERT_EQ(h_.db.notices.size(), 1u);
  EXPECT_EQ(h_.db.notices[0], Notice("01", '8', "a"));
  ASSERT_EQ(h_.db.write_backs.size(), 1u);
  EXPECT_EQ(h_.db.write_backs[0], "001" + Pad("0", 16));
  EXPECT_TRUE(h_.log.InOrder({"ReportComando", "GravaRespComando", "AtRepouso", "EstRepousoComando",
                              "GravaEstrutComando", "status cpnb = 0", "FechamentoArquivos",
                              "LiberaEstruturaComandos", "Aguarda..."}));
  EXPECT_TRUE(SlotFree());
  EXPECT_FALSE(h_.t().transfer_busy);
  EXPECT_FALSE(h_.t().command.Running());
}

// How each request ends: what goes out, the notice (number, kind, text) and the status
// written back. Numbers 25 and 26 are closed unsent as executed; refused numbers, a
// parameter the row cannot take, transfers this server does not run, and an answer the
// terminal does not know the command by end as failed.
TEST_F(CommandTest, EachRequestEndsWithItsNoticeAndStatus) {
  struct Case {
    const char* what;
    std::string request;
    Bytes sent;    // empty: nothing sent
    Bytes answer;  // empty: no answer given
    std::string notice;
    char status;
  };
  const std::vector<Case> cases = {
      {"25 not sent", Request("25"), {}, {}, Notice("25", '8', std::string(30, '5')), '0'},
      {"26 not sent", Request("26"), {}, {}, Notice("26", '8', std::string(30, '5')), '0'},
      {"0 refused", Request("00"), {}, {}, Notice("00", '9', std::string(30, '5')), '3'},
      {"29 refused", Request("29"), {}, {}, Notice("29", '9', std::string(30, '5')), '3'},
      {"76 refused from the database",
       Request("76"),
       {},
       {},
       Notice("76", '9', std::string(30, '5')),
       '3'},
      {"not a number", Request("x1"), {}, {}, Notice("00", '9', std::string(30, '5')), '3'},
      {"58 with a parameter it cannot take",
       Request("58", "300"),
       {},
       {},
       Notice("58", '9', std::string(30, '5')),
       '3'},
      {"20 block transfer not run",
       Request("20", "CARGA.TXT"),
       {},
       {},
       Notice("20", '9', std::string(30, '5')),
       '3'},
      {"23 collection not run",
       Request("23"),
       {},
       {},
       Notice("23", '9', std::string(30, '5')),
       '3'},
      {"7 answered", Request("07"), B("g1"), B("g0\x12"), Notice("07", '8', "g012"), '0'},
      {"58 with its value", Request("58", "17"), Bytes{'q', 17}, B("q"), Notice("58", '8', "q"),
       '0'},
      {"NAO IMPLEMENTADO", Request("02"), B("b"), B("NAO IMPLEMENTADO"),
       Notice("02", '9', "NAO IMPLEMENTADO"), '3'},
      {"c of command 3: the protocol version", Request("03"), B("c"), Bytes{'c', 0x01},
       Notice("03", '8', "c01B>"), '0'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h_.link.sent.clear();
    h_.db.notices.clear();
    h_.db.write_backs.clear();
    Issue(c.request);
    EXPECT_EQ(h_.link.sent.empty() ? Bytes{} : h_.link.sent[0], c.sent);
    if (!c.answer.empty()) h_.Receive(c.answer);
    ASSERT_EQ(h_.db.notices.size(), 1u) << h_.Lines();
    EXPECT_EQ(h_.db.notices[0], c.notice);
    ASSERT_EQ(h_.db.write_backs.size(), 1u);
    EXPECT_EQ(h_.db.write_backs[0][0], c.status);
    EXPECT_TRUE(SlotFree());
    EXPECT_FALSE(h_.t().transfer_busy);
  }
}

// The mapping of every recorder: '6' (executed) becomes '0' with kind '8', '7' (refused or
// failed) becomes '3' with kind '9'; a record tried again finds its mapped status.
TEST_F(CommandTest, RecorderStatusMapping) {
  struct Case {
    char before;
    char after;
    char kind;
  };
  for (const Case& c :
       {Case{'6', '0', '8'}, Case{'7', '3', '9'}, Case{'0', '0', '8'}, Case{'3', '3', '9'}}) {
    h_.t().pending[0] = c.before;
    EXPECT_EQ(RecordStatus(h_.t()), c.kind) << c.before;
    EXPECT_EQ(h_.t().pending[0], c.after) << c.before;
  }
  EXPECT_TRUE(h_.log.Has(" >status Comando :33"));
  EXPECT_TRUE(h_.log.Has(" >status Aviso   :39"));
}

// An answer that begins with another code is not the answer: it is waited for again, five
// times; the sixth such answer records the command as failed with a blank text.
TEST_F(CommandTest, WrongAnswerCodeIsWaitedForAgainThenFails) {
  Issue(Request("01"));
  for (int i = 0; i < 5; ++i) h_.Receive(B("b"));
  EXPECT_TRUE(h_.db.notices.empty());
  EXPECT_EQ(h_.log.CountPrefix("RecebeDadosComando"), 6);
  h_.Receive(B("b"));
  ASSERT_EQ(h_.db.notices.size(), 1u);
  EXPECT_EQ(h_.db.notices[0], Notice("01", '9', ""));
  ASSERT_EQ(h_.db.write_backs.size(), 1u);
  EXPECT_EQ(h_.db.write_backs[0][0], '3');
  // The next command gets its own five waits.
  Issue(Request("01"));
  for (int i = 0; i < 5; ++i) h_.Receive(B("b"));
  h_.Receive(B("a"));
  ASSERT_EQ(h_.db.notices.size(), 2u);
  EXPECT_EQ(h_.db.notices[1], Notice("01", '8', "a"));
}

// A terminal that stays connected but never answers: 20 seconds after the command left,
// AbortaComando records it as failed.
TEST_F(CommandTest, SilentTerminalEndsTheCommandByAbort) {
  Issue(Request("04"));
  h_.Advance(19999);
  EXPECT_TRUE(h_.db.notices.empty());
  h_.Advance(1);
  EXPECT_TRUE(h_.log.InOrder({"AbortaComando...", "EnvRespNovell", "GravaEstrutComando"}));
  ASSERT_EQ(h_.db.notices.size(), 1u);
  EXPECT_EQ(h_.db.notices[0], Notice("04", '9', std::string(30, '5')));
  ASSERT_EQ(h_.db.write_backs.size(), 1u);
  EXPECT_EQ(h_.db.write_backs[0][0], '3');
  EXPECT_TRUE(SlotFree());
  EXPECT_FALSE(h_.t().ending());
}

// The thread ends while a command is in progress: "FINALIZA Comando..." records it as
// failed (kind 9, text of 5s, status 3) and frees the slot.
TEST_F(CommandTest, ThreadEndWithACommandInProgressRecordsItFailed) {
  Issue(Request("01"));
  h_.queue->PostQuit();
  h_.Pump();
  h_.t().Finish();
  EXPECT_TRUE(h_.log.Has("FINALIZA Comando..."));
  ASSERT_EQ(h_.db.notices.size(), 1u);
  EXPECT_EQ(h_.db.notices[0], Notice("01", '9', std::string(30, '5')));
  ASSERT_EQ(h_.db.write_backs.size(), 1u);
  EXPECT_EQ(h_.db.write_backs[0], "301" + Pad("0", 16));
  EXPECT_TRUE(SlotFree());
}

// Recording keeps failing: the notice is tried twice, then event 0x7C and the warm start
// with the last error.
TEST_F(CommandTest, NoticeThatKeepsFailingWarmStarts) {
  Issue(Request("01"));
  h_.db.notice_results = {-1, -3113};
  h_.Receive(B("a"));
  EXPECT_EQ(h_.log.CountPrefix("GravaRespComando"), 3);
  EXPECT_EQ(h_.t().event_code.load(), 0x7C);
  EXPECT_TRUE(h_.t().ending());
  EXPECT_TRUE(h_.log.Has("Estou aqui em warm_descr_start !!!!!!!!!!"));
}

// The recorders that write more than the notice, with what they write.
TEST_F(CommandTest, RecordersOfReloadCountsDeletionAndForcedUpdate) {
  struct Case {
    const char* what;
    std::string request;
    Bytes answer;
    std::string record;
  };
  const std::vector<Case> cases = {
      {"35 reloads the on-line list", Request("35"), B("&0"),
       "recarga: 358" + Pad("&0") + " 010101000000 0"},
      {"74 with both counts", Request("74"), Bytes{'m', '2', 0x00, 0x10, 0x01, 0x00},
       "onoff: 748" + Pad("m200160256") + " 16 256"},
      {"75 deletes the pending list", Request("75"), Bytes{'-', 0x01},
       "pendon2: 758" + Pad("-01") + " 4 0"},
      {"49 forced update with its date", Request("49", "311224235959"), Bytes{'{', 1, 0x3C},
       "forcada: 498" + Pad("{13C") + " 13C 311224235959"},
      {"50 forced update without a date", Request("50"), Bytes{'{', 0, 0x00},
       "forcada: 508" + Pad("{000") + " 000 010101000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h_.db.records.clear();
    h_.db.write_backs.clear();
    Issue(c.request);
    h_.Receive(c.answer);
    ASSERT_EQ(h_.db.records.size(), 1u) << h_.Lines();
    EXPECT_EQ(h_.db.records[0], c.record);
    ASSERT_EQ(h_.db.write_backs.size(), 1u);
    EXPECT_EQ(h_.db.write_backs[0][0], '0');
    EXPECT_TRUE(SlotFree());
  }
  // A forced update the database refuses (-1) is tried again; another failure ends it.
  h_.db.record_results = {-1, -1, 0};
  Issue(Request("50"));
  h_.Receive(Bytes{'{', 0, 0x00});
  EXPECT_EQ(h_.log.CountPrefix("GravaRespAtualizacaoForcada"), 2 + 3);
  EXPECT_FALSE(h_.t().ending());
  h_.db.record_results = {-3113};
  Issue(Request("50"));
  h_.Receive(Bytes{'{', 0, 0x00});
  EXPECT_EQ(h_.t().event_code.load(), 0x7C);
  EXPECT_TRUE(h_.t().ending());
}

// The list recorders (the list loads enter them with their answer): the list, the load
// kind and the counts written, from a good answer or a failed one, and the list time-out.
// When the database keeps refusing, the event goes to the event log, the command ends and
// the slot is free; the terminal stays connected.
TEST_F(CommandTest, ListOutcomesAreRecordedByList) {
  struct Case {
    const char* what;
    uint8_t origin;
    char selector;
    Bytes answer;
    StateRoutine state;
    std::string record;
  };
  const std::vector<Case> cases = {
      {"on-line list loaded", kOriginPendingOnline, '1', Bytes{'l', 1, 0, 0x00, 0x05},
       ReportComando, "lista: 1 0 5 0"},
      {"off-line list not known", kOriginPendingOffline, '0', B("NAO IMPLEMENTADO"), ReportComando,
       "lista: 0 1 0 0"},
      {"off-line list, another code", kOriginPendingOffline, '0', B("x"), ReportComando,
       "lista: 0 1 0 0"},
      {"cleanup list loaded", kOriginCleanup, '2', Bytes{'l', 2, 0, 0x00, 0x03, 0x00, 0x04},
       ReportComando, "lista: 2 0 3 4"},
      {"cleanup list failed", kOriginCleanup, '2', B("x"), ReportComando, "lista: 2 2 0 1"},
      {"on-line list timed out", kOriginPendingOnline, '1', {}, TimeoutListas, "lista: 1 3 1 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h_.db.records.clear();
    t().command_origin = c.origin;
    t().pending[3] = c.selector;
    t().tr.expected_code = 'l';
    std::copy(c.answer.begin(), c.answer.end(), t().tr.command);
    t().tr.command_length = static_cast<int32_t>(c.answer.size());
    t().command_slot.store(kCommandSlotBusy);
    t().command.Start(c.state);
    h_.queue->Post(kMsgTimer);
    h_.Pump();
    ASSERT_EQ(h_.db.records.size(), 1u) << h_.Lines();
    EXPECT_EQ(h_.db.records[0], c.record);
    EXPECT_TRUE(SlotFree());
    EXPECT_TRUE(h_.db.write_backs.empty());
  }
  h_.db.record_results = {-1, -1};
  t().command_origin = kOriginPendingOnline;
  t().tr.command_length = 0;
  t().command_slot.store(kCommandSlotBusy);
  t().command.Start(ReportComando);
  h_.queue->Post(kMsgTimer);
  h_.Pump();
  EXPECT_EQ(t().event_code.load(), 0xD8);
  EXPECT_EQ(h_.log.CountEvents(0xD8), 1);
  EXPECT_TRUE(SlotFree());
  EXPECT_FALSE(t().ending());
}

// Command 19 from the database with CARGADIG set records its outcome with sqlatu_geral2.
TEST(CommandSettingsTest, DateTimeFromTheDatabaseWithTemplateLoadsUsesTheGeneralRecord) {
  TerminalSettings settings;
  settings.cargadig = 1;
  MachineHarness h(settings);
  h.Start();
  h.db.mask = 0x01;
  h.db.alarm_requests.push_back({0, Request("19")});
  h.queue->Post(kMsgTick);
  h.Pump();
  ASSERT_EQ(h.link.sent.size(), 1u);
  EXPECT_EQ(h.link.sent[0], (Bytes{'A', 0x10, 0x05, 0x59, 0x04, 0x06, 0x24, 0x03}));
  h.Receive(B("A"));
  ASSERT_EQ(h.db.records.size(), 1u) << h.Lines();
  EXPECT_EQ(h.db.records[0], "geral2: 198" + Pad("A") + " 2 010101000000");
  EXPECT_TRUE(h.db.notices.empty());
  ASSERT_EQ(h.db.write_backs.size(), 1u);
  EXPECT_EQ(h.db.write_backs[0][0], '0');
}

// Command 64: the expected version comes from a file named by the request, only a plain
// name in the working folder; any other name is read as a file that cannot be opened.
TEST_F(CommandTest, VersionFileIsOnlyAPlainNameInTheWorkingFolder) {
  const std::filesystem::path before = std::filesystem::current_path();
  char dir[] = "/tmp/vonel_versionXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::filesystem::current_path(dir);
  std::ofstream(std::string(dir) + "/APL.BIN") << "programa ... 09141C";
  std::filesystem::create_directory(std::string(dir) + "/sub");
  std::ofstream(std::string(dir) + "/sub/APL.BIN") << "programa ... 09141C";
  const Bytes answer = {'c', 0x00, 0x09, 0x14, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x00};
  struct Case {
    std::string name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"APL.BIN", "i0209140009141C02"},      // expected 09 14 1C: at the minimum, 00 != 14
      {"sub/APL.BIN", "i0209140000000001"},  // refused: nothing expected
      {"../APL.BIN", "i0209140000000001"},
      {"FALTA.BIN", "i0209140000000001"},  // cannot be opened
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h_.db.notices.clear();
    Issue(Request("64", c.name));
    h_.Receive(answer);
    ASSERT_EQ(h_.db.notices.size(), 1u);
    EXPECT_EQ(h_.db.notices[0], Notice("64", '8', c.text));
  }
  EXPECT_TRUE(h_.log.Has("versao_apl.v1 = 9, v2 = 20, v3 = 28"));
  EXPECT_EQ(h_.log.CountPrefix("Arquivo de versao recusado"), 2);
  std::filesystem::current_path(before);
  std::filesystem::remove_all(dir);
}

// Command 24 arrives while another database command waits for its answer: it is sent at
// once (the running request renumbered 38 while the database was asked) and a running
// template load is asked to stop. Another request is left pending.
TEST_F(CommandTest, Command24IsSentAtOnceWhileAnotherCommandRuns) {
  Issue(Request("01"));
  h_.db.mask = 0x01;
  h_.db.overwrite_requests.push_back({1, Request("24")});
  Tick();
  ASSERT_EQ(h_.db.overwrite_flags, std::vector<uint32_t>{1});
  EXPECT_TRUE(h_.log.InOrder({"Recebeu Comando", "Comando anterior em andamento..."}));
  ASSERT_EQ(h_.link.sent.size(), 2u);
  EXPECT_EQ(h_.link.sent[1], B("%"));
  EXPECT_TRUE(h_.t().template_interrupt);
  h_.Receive(B("%"));
  ASSERT_EQ(h_.db.notices.size(), 1u);
  EXPECT_EQ(h_.db.notices[0], Notice("24", '8', "%"));
  EXPECT_EQ(h_.db.write_backs.at(0).substr(0, 3), "024");
  EXPECT_TRUE(SlotFree());

  // Another request while a command runs stays in the database.
  Issue(Request("01"));
  h_.db.mask = 0x01;
  h_.db.overwrite_requests.push_back({1, Request("02")});
  Tick();
  EXPECT_TRUE(h_.log.Has("Comando Anterior Em Andamento"));
  EXPECT_EQ(h_.link.sent.size(), 3u);
  EXPECT_EQ(h_.t().command_origin, kOriginDatabase);
  h_.Receive(B("a"));
  EXPECT_EQ(h_.db.notices.back(), Notice("01", '8', "a"));
}

// The periodic date and time: sent from ver_fusohor's text, its answer not recorded.
// When the lookup keeps failing the push ends quietly.
TEST_F(CommandTest, PeriodicDateTimeIsSentAndNotRecorded) {
  h_.t().RequestDateTime();
  Tick();
  EXPECT_TRUE(h_.log.InOrder({"Recebeu Comando", "Enviou comando DATAHORA term 0",
                              "Comando DATAHORA Term 127.000.000.011 - 0", "EstInicioComando",
                              "MontaDataHora", "PtxStringComando"}));
  ASSERT_EQ(h_.link.sent.size(), 1u);
  EXPECT_EQ(h_.link.sent[0], (Bytes{'A', 0x10, 0x05, 0x59, 0x04, 0x06, 0x24, 0x03}));
  EXPECT_FALSE(h_.t().datetime_due.load());
  h_.Receive(B("A"));
  EXPECT_TRUE(h_.db.notices.empty());
  EXPECT_TRUE(h_.db.write_backs.empty());
  EXPECT_TRUE(SlotFree());
  EXPECT_FALSE(h_.t().transfer_busy);

  h_.db.fusohor_results = {-1, -1, -1, -1, -1};
  h_.t().RequestDateTime();
  Tick();
  EXPECT_EQ(h_.link.sent.size(), 1u);
  EXPECT_EQ(h_.db.calls.size(), 1u + 5u);
  EXPECT_TRUE(h_.db.notices.empty());
  EXPECT_TRUE(SlotFree());
  EXPECT_FALSE(h_.t().transfer_busy);
}

}  // namespace
}  // namespace vonel
