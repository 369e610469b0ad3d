// Terminal events, pending identifications, smart cards and messages in this process, with
// a fake link and a fake database: what each action stores, what it answers, and how a
// step that keeps failing ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/terminal/terminal_test_support.h"

namespace vonel {
namespace {

using test::Bytes;
using test::Hex;
using test::MachineHarness;

Bytes Cat(Bytes a, const std::string& text) {
  a.insert(a.end(), text.begin(), text.end());
  return a;
}

const std::string kIp = "127.000.000.011";

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override { h_.Start(); }
  void TearDown() override {
    if (HasFailure()) std::cout << "---- terminal lines:\n" << h_.Lines();
  }
  MachineHarness h_;
};

// The terminal enters service ('1' once its initialisation is answered) and leaves it
// ('0' when its thread ends, or a warm start ends it).
TEST(OnlineStateTest, RecordedWhenTheTerminalEntersServiceAndWhenItLeaves) {
  const std::string zeros(29, '0');
  MachineHarness h;
  h.Start();
  ASSERT_EQ(h.db.inputs.size(), 1u);
  EXPECT_EQ(h.db.inputs[0], kIp + "040624100000" + "1" + zeros + "1" + zeros);
  EXPECT_EQ(h.t().online_state, '1');
  h.queue->PostQuit();
  h.Pump();
  h.t().Finish();
  ASSERT_EQ(h.db.inputs.size(), 2u);
  EXPECT_EQ(h.db.inputs[1].substr(27, 31), "0" + zeros + "1");
  EXPECT_TRUE(h.log.Has(" ONLINE = 0"));

  MachineHarness w;
  w.Start();
  w.Receive(test::V());
  w.Advance(60000);  // no W: the warm start
  ASSERT_TRUE(w.t().ending());
  ASSERT_EQ(w.db.inputs.size(), 2u);
  EXPECT_EQ(w.db.inputs[1][27], '0');
}

TEST_F(EventsTest, EmergencyIsStoredAsAnAlarmWithoutAnswer) {
  h_.Receive({'E', 0x02, 0, 0, 0, 0, 0x03, 0, 0x14, 0x35, 0x31, 0x12, 0x24});
  EXPECT_EQ(h_.db.alarms, (std::vector<std::string>{kIp + "57131122414352    "}));
  EXPECT_TRUE(h_.link.sent.empty());
  EXPECT_FALSE(h_.t().action.Running());
  EXPECT_TRUE(h_.log.InOrder({"RECEBEU EMERGENCIA !!!!!!!!!!", "GravaAlarme", "EstRepouso"}));
}

TEST_F(EventsTest, AlarmThatCannotBeStoredIsLoggedWholeThenNotice) {
  h_.db.alarm_results = {-1, -1, -1, -1, -1};
  h_.Receive({'E', 0x02, 0, 0, 0, 0, 0x07, 0, 0x14, 0x35, 0x31, 0x12, 0x24});
  EXPECT_TRUE(h_.db.alarms.empty());
  EXPECT_TRUE(h_.log.HasPrefix("Alarme nao gravado, nt = 0: " + kIp + "59"));
  ASSERT_EQ(h_.db.notices.size(), 1u);
  EXPECT_EQ(h_.db.notices[0].substr(15, 3), "311");
  EXPECT_EQ(h_.t().event_code.load(), 125);
}

TEST_F(EventsTest, InputStatesAreStoredAndAcknowledged) {
  h_.Receive(test::F());
  ASSERT_EQ(h_.db.inputs.size(), 2u);  // after the on-line state
  EXPECT_EQ(h_.db.inputs[1].substr(0, 28), kIp + "040624100000" + "0");
  EXPECT_EQ(Hex(h_.link.sent.back()), "5A ");
  EXPECT_TRUE(h_.log.InOrder({"Recebeu situacao das 24 entradas. bytes rec = 000E",
                              "Qtde. bytes recebidos de alarme = 14", "alarme com 14"}));
  // The long form with item 0xC0.
  h_.Receive({'F', 0xE4, 0,    0,    0,    0,    0,    0,    0,    0x05, 0,
              0,   0x03, 0x31, 0x12, 0x24, 0x14, 0x35, 0x59, 0x10, 0xC0, 0x32});
  ASSERT_EQ(h_.db.inputs.size(), 3u);
  EXPECT_EQ(h_.db.inputs[2].substr(28, 29), "71" + std::string(21, '0') + "5" +
                                                "1"
                                                "1100");
  EXPECT_TRUE(h_.log.Has("SIT_ENTRADAS = 71" + std::string(21, '0') + "5"));
  EXPECT_EQ(h_.link.SentCount('Z'), 2);
}

// With ALARME off the record is not stored: the message goes to the event log (215).
TEST(InputsTest, AlarmeOffReportsToTheEventLogInstead) {
  TerminalSettings settings;
  settings.alarme = false;
  MachineHarness h(settings);
  h.Start();
  h.Receive(test::F());
  EXPECT_EQ(h.db.inputs.size(), 1u);  // only the on-line state
  EXPECT_EQ(h.log.CountEvents(215), 1);
  EXPECT_EQ(Hex(h.link.sent.back()), "5A ");
  // A date the database refuses (-1843) is reported the same way and acknowledged.
  MachineHarness d;
  d.Start();
  d.db.input_results = {-1843};
  d.Receive(test::F());
  EXPECT_EQ(d.log.CountEvents(215), 1);
  EXPECT_EQ(Hex(d.link.sent.back()), "5A ");
}

// A G with pending updates: the update answer (card, serial, presence map, values); the
// terminal's H is recorded and the machine rests.
TEST_F(EventsTest, PendingIdentificationGetsItsUpdatesAndTheReplyIsRecorded) {
  h_.db.pending_result = 3;
  h_.db.pending = {"0000000500", "1[16[22[;", "5[07[ANA SOUZA[;", "15061512300000"};
  h_.Receive({'G', 0x15, 0x06, 0x15, 0x12, 0x30, 0x00, 0x00, 0x00, 0x00, 0x01, 0x2C});
  EXPECT_EQ(h_.db.pending_lookups, (std::vector<std::string>{"15061512300000 300"}));
  ASSERT_EQ(h_.link.sent.size(), 1u);
  const Bytes expected =
      Cat({'G',  0x15, 0x06, 0x15, 0x12, 0x30, 0x00, 0x00, 0x00, 0x00, 0x01, 0xF4,
           0x01, 0x00, 0x08, 0x02, 0,    0,    0,    0,    0,    5,    7},
          "ANA SOUZA" + std::string(23, ' '));
  EXPECT_EQ(Hex(h_.link.sent[0]), Hex(expected));
  EXPECT_TRUE(h_.t().consulta_exchange.expecting);
  h_.Receive({'H', 0x00, 0x00, 0x10, 0x00, 0x20});
  EXPECT_EQ(h_.db.pending_answers,
            (std::vector<std::string>{"00 0000000500 16 15061512300000 16"}));
  EXPECT_EQ(h_.link.sent.size(), 1u);
  EXPECT_FALSE(h_.t().action.Running());
  EXPECT_TRUE(h_.log.InOrder({"CAMPOS = 1[16[22[;", "VALORES = 5[07[ANA SOUZA[;",
                              "IDENTIF = 15061512300000",
                              "Atualizacao pendencia online ..Num Serial 0000000500",
                              "Nodar responde atualizacao pendencia online",
                              "Tentativa atualizacao pendon001", "Atualizacao pendon001 ok"}));
}

TEST_F(EventsTest, PendingIdentificationWithoutUpdates) {
  // Nothing pending; the flag byte set.
  h_.Receive({'G', 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0xE2, 0x40, 0x01});
  EXPECT_EQ(h_.db.pending_lookups, (std::vector<std::string>{"01010100000000 123456"}));
  ASSERT_EQ(h_.link.sent.size(), 1u);
  EXPECT_EQ(h_.link.sent[0], Cat({'G', 0x00, 0x01, 0xE2, 0x40}, "SEMPENDENCIA"));
  EXPECT_TRUE(h_.log.Has("Atualizacao SEM pendencia online ..Num Serial 123456"));
  // Only entries the terminal could not take: nothing deliverable, the same answer.
  h_.db.pending_result = 2;
  h_.db.pending = {"0000000501", "82[99[;", "1[2[;", "15061512300000"};
  h_.Receive({'G', 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x01});
  EXPECT_EQ(h_.link.sent.back(), Cat({'G', 0x00, 0x00, 0x00, 0x01}, "SEMPENDENCIA"));
  EXPECT_TRUE(h_.log.Has("campo 82 recusado: codigo fora do catalogo"));
  EXPECT_FALSE(h_.t().consulta_exchange.expecting);
}

// The request's flag byte set: the answer is recorded with event 19; a database that
// refuses it five times ends the exchange with notice 35 (135).
TEST_F(EventsTest, ReplyOfAFlaggedCardAndARefusedRecording) {
  h_.db.pending_result = 1;
  h_.db.pending = {"0000000500", "1[;", "5[;", "15061512300000"};
  h_.Receive({'G', 0x15, 0x06, 0x15, 0x12, 0x30, 0x00, 0x00, 0x00, 0x00, 0x01, 0x2C, 0x01});
  h_.Receive({'H', 0x00, 0x00, 0x10, 0x00, 0x20});
  ASSERT_EQ(h_.db.pending_answers.size(), 1u);
  EXPECT_EQ(h_.db.pending_answers[0].substr(h_.db.pending_answers[0].size() - 2), "19");

  h_.db.pending_answer_results = {-1, -1, -1, -1, -1};
  h_.Receive({'G', 0x15, 0x06, 0x15, 0x12, 0x30, 0x00, 0x00, 0x00, 0x00, 0x01, 0x2C});
  h_.Receive({'H', 0x00, 0x00, 0x10, 0x00, 0x20});
  EXPECT_EQ(h_.db.pending_answers.size(), 1u);
  ASSERT_EQ(h_.db.notices.size(), 1u);
  EXPECT_EQ(h_.db.notices[0].substr(15, 3), "351");
  EXPECT_EQ(h_.t().event_code.load(), 135);
}

// VALDH on: an identifier that is not a date (30/02/13) is looked up as 01010100000000.
TEST(PendingIdentificationTest, IdentifierThatIsNotADateIsReplacedWhenChecked) {
  TerminalSettings settings;
  settings.valdh = true;
  MachineHarness h(settings);
  h.Start();
  h.Receive({'G', 0x30, 0x02, 0x13, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01});
  h.Receive({'G', 0x29, 0x02, 0x12, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02});
  EXPECT_EQ(h.db.pending_lookups,
            (std::vector<std::string>{"01010100000000 1", "29021212000000 2"}));
  EXPECT_TRUE(h.log.Has("teste ////resultado FINAL IDENTIFR = 01010100000000"));
}

// An H that answers no update is not recorded: notice 30.
TEST_F(EventsTest, ReplyHWithoutUpdatesSentIsUnexpected) {
  h_.Receive(test::V());
  h_.Receive({'H', 0x00, 0x00, 0x10, 0x00, 0x20});
  EXPECT_TRUE(h_.db.pending_answers.empty());
  ASSERT_EQ(h_.db.notices.size(), 1u);
  EXPECT_EQ(h_.db.notices[0].substr(15, 2), "30");
}

TEST_F(EventsTest, CardUpdateReportIsStoredAndAcknowledged) {
  const Bytes l = {'L',  0x20, 0x12, 0x12, 0x31, 0x23, 0x59, 0x59, 0x00,
                   0x00, 0x01, 0x2C, 0x04, 0x06, 0x24, 0x10, 0x30};
  h_.Receive(l);
  const std::string record =
      "20121231235959"
      "0000000300"
      "040624"
      "1030" +
      kIp + "0000";
  EXPECT_EQ(h_.db.smart_reports, (std::vector<std::string>{"A " + record + " 1"}));
  EXPECT_EQ(Hex(h_.link.sent.back()), "5A ");
  // The expiry flag, and a free count.
  Bytes expired = l;
  expired.insert(expired.end(), {0x01, 0x00, 0x21});
  h_.Receive(expired);
  EXPECT_EQ(h_.db.smart_reports.back(), "E " + record + " 33");
}

TEST(CardReportTest, PendnovaOffCleansAndAFifthFailureRaisesNotice31) {
  TerminalSettings settings;
  settings.pendnova = false;
  MachineHarness h(settings);
  h.Start();
  const Bytes l = {'L',  0x20, 0x12, 0x12, 0x31, 0x23, 0x59, 0x59, 0x00,
                   0x00, 0x01, 0x2C, 0x04, 0x06, 0x24, 0x10, 0x30};
  h.Receive(l);
  ASSERT_EQ(h.db.smart_reports.size(), 1u);
  EXPECT_EQ(h.db.smart_reports[0][0], 'L');
  h.db.smart_report_results = {-1, -1, -1, -1, -1};
  h.Receive(l);
  EXPECT_EQ(h.db.smart_reports.size(), 1u);
  ASSERT_EQ(h.db.notices.size(), 1u);
  EXPECT_EQ(h.db.notices[0].substr(15, 3), "311");
}

TEST_F(EventsTest, LoadAcknowledgementIsRecordedWithoutAnswer) {
  h_.Receive({'7', 0x00, 0x05, 0x00, 0x03});
  h_.Receive({'7', 0x00, 0x06});  // without its second count: 1
  EXPECT_EQ(h_.db.loads, (std::vector<std::string>{"05 3", "06 1"}));
  EXPECT_TRUE(h_.link.sent.empty());
  EXPECT_TRUE(h_.log.Has("Tentativa Atualizacao pendon002"));
}

TEST_F(EventsTest, MessageQueryAnsweredWithAndWithoutMessage) {
  const Bytes ask = {'8', 0x00, 0x01, 0x00, 0x00, 0x00, 0x40, 0x01};
  h_.Receive(ask);
  EXPECT_EQ(h_.db.message_queries, (std::vector<std::string>{"000100000040"}));
  EXPECT_EQ(h_.link.sent.back(), Cat({'8', 1}, "RETIRAR CRACHA NA PORTARIA      "));
  h_.db.message_results = {0};
  h_.Receive(ask);
  EXPECT_EQ(Hex(h_.link.sent.back()), "38 00 ");
  // Bit 0 clear: the request goes back unchanged, nothing is asked.
  const Bytes echo = {'8', 0x00, 0x01, 0x00, 0x00, 0x00, 0x40, 0x02};
  h_.Receive(echo);
  EXPECT_EQ(h_.link.sent.back(), echo);
  EXPECT_EQ(h_.db.message_queries.size(), 2u);
  // A query that keeps failing: after 5, the answer without a message.
  h_.db.message_results = {-1, -1, -1, -1, -1};
  h_.Receive(ask);
  EXPECT_EQ(Hex(h_.link.sent.back()), "38 00 ");
  EXPECT_EQ(h_.db.message_queries.size(), 7u);
}

// A released smart-card passage of a known person: the card's data written back
// (sqlat_dados_smart, interval 2, flags 3), the passage stored and acknowledged.
TEST_F(EventsTest, SmartCardPassageUpdatesThePersonAndIsStored) {
  const Bytes k = {'K',  0x10, 0x11, 0x30, 0x99, 0x05, 0x06, 0x24, 0x05, 0x00, 0x42,
                   0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x02, 0x07, 0x00, 0x03};
  h_.Receive(k);
  ASSERT_EQ(h_.db.smart_updates.size(), 1u) << h_.Lines();
  EXPECT_EQ(h_.db.smart_updates[0],
            "000100000001"
            "05"
            "000"
            "050624"
            "1130" +
                kIp +
                "03"
                "07"
                "0506241130"
                "0"
                "001"
                " 2 3");
  EXPECT_TRUE(h_.log.InOrder({"Data passagem 0506241130, data controle 0000000000",
                              "data passagem >= data controle", "data nova = 0506241130",
                              "Atualiza Smartcard"}));
  ASSERT_EQ(h_.db.passages.size(), 1u);
  EXPECT_EQ(h_.db.passages[0].substr(0, 22), "0001000000010506241130");
  EXPECT_EQ(Hex(h_.link.sent.back()), "5A ");
}

TEST_F(EventsTest, TemplatesAreStillDropped) {
  h_.Receive({'y', 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x03});
  EXPECT_TRUE(h_.log.Has("Acao y descartada: tratamento nao disponivel"));
  EXPECT_TRUE(h_.link.sent.empty());
}

}  // namespace
}  // namespace vonel
