// The terminals' other actions end to end: the real server on a scratch copy of the
// reference database with its demo site, simulated terminals at the demo terminals'
// addresses. Benefit credits spent and debts charged, interval debts, emergencies, input
// states, load acknowledgements, card reports, pending identifications and their replies,
// smart-card passages, message queries, and the terminals' on-line state.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pg_fixture.h"
#include "tests/support/server_fixture.h"
#include "tools/nodar-sim/actions.h"
#include "tools/nodar-sim/nodar_sim.h"
#include "tools/nodar-sim/passages.h"

namespace vonel {
namespace {

using sim::Bytes;
using sim::Frame;
using sim::Terminal;

std::string Hex(const Bytes& b) {
  std::string out;
  char h[4];
  for (uint8_t x : b) {
    snprintf(h, sizeof h, "%02X ", x);
    out += h;
  }
  return out;
}

bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

sim::Passage Now() { return sim::Passage::Now(); }

// Today at hh:mm.
sim::Passage TodayAt(int hour, int minute) {
  sim::Passage p = Now();
  p.hour = hour;
  p.minute = minute;
  return p;
}

std::string DateTime(const sim::Passage& p) {
  char text[32];
  snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:00", p.year, p.month, p.day, p.hour,
           p.minute);
  return text;
}

const std::string kUrsula = "000100000023";  // one credit left in benefit table 24
const std::string kVitor = "000100000024";   // no credit left

class ActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<testproc::VonelServer>(db_.uri(),
                                                      std::vector<std::string>{"TEMPOSEMAF=0"});
  }
  std::string Out() { return server_->process().output(); }
  bool Wait(const std::string& text, int timeout_ms = 5000) {
    return server_->WaitForOutput(text, timeout_ms);
  }
  std::unique_ptr<Terminal> Connect(const std::string& local) {
    sim::Options o;
    o.port = server_->port();
    o.local = local;
    auto t = std::make_unique<Terminal>(o);
    std::string why;
    EXPECT_TRUE(t->StartUp(5000, &why)) << why;
    return t;
  }
  Bytes Exchange(Terminal& t, const Bytes& payload) {
    EXPECT_TRUE(t.SendData(payload));
    Frame f;
    if (!t.ReadData(&f, 5000)) return {};
    return f.data;
  }
  // Nothing comes back within a moment.
  void ExpectNoAnswer(Terminal& t) {
    Frame f;
    EXPECT_FALSE(t.ReadData(&f, 500)) << Hex(f.data);
  }
  std::string Query(const std::string& sql) { return db_.QueryValue(sql).value_or("(null)"); }
  bool WaitQuery(const std::string& sql, const std::string& value, int timeout_ms = 5000) {
    return testproc::WaitFor([&] { return Query(sql) == value; }, timeout_ms);
  }
  void TearDown() override {
    if (HasFailure() && server_) std::cout << "---- server output:\n" << Out();
  }

  pgtest::ScratchDb db_;
  std::unique_ptr<testproc::VonelServer> server_;
};

// A benefit entry with credits "01" spends the last one and leaves "00"; the next entry
// finds none (the exhausted bit) and is charged: a debtor record of kind '1'.
TEST_F(ActionsTest, BenefitEntrySpendsTheLastCreditTheNextIsCharged) {
  auto t = Connect("127.0.0.14");
  const sim::Passage first = TodayAt(12, 0), second = TodayAt(12, 40);
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildV(kUrsula, first, {}))), "59 30 80 00 00 90 ");
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildW(16, 0, false, first, 1))), "5A ");
  EXPECT_TRUE(
      WaitQuery("SELECT creditos FROM beneficio_credito WHERE matricula = '" + kUrsula + "'", "0"))
      << Out();
  EXPECT_EQ(Query("SELECT ident_extra || ' ' || ntipo || ' ' || dt_passagem FROM passagem"),
            "Beneficio 2 " + DateTime(first));
  EXPECT_EQ(Query("SELECT tipo || ' ' || dt_ref FROM credlog WHERE matricula = '" + kUrsula + "'"),
            "1 " + DateTime(first));

  EXPECT_EQ(Hex(Exchange(*t, sim::BuildV(kUrsula, second, {}))), "59 34 80 00 00 90 ");
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildW(16, 0, false, second, 1))), "5A ");
  EXPECT_TRUE(WaitQuery("SELECT count(*) FROM passagem", "2"));
  EXPECT_EQ(Query("SELECT tipo || ' ' || beneficio || ' ' || end_ip || ' ' || dt_passagem FROM "
                  "devedor WHERE matricula = '" +
                  kUrsula + "'"),
            "1 Beneficio 127.000.000.014 " + DateTime(second));
  EXPECT_EQ(Query("SELECT creditos FROM beneficio_credito WHERE matricula = '" + kUrsula + "'"),
            "0");
  EXPECT_TRUE(Contains(Out(), "\nESTOU EM CREDITO ESGOTADO !!!!!!\n")) << Out();
}

// Leaving with no credit left: the answer has no exhausted bit, nothing is charged.
TEST_F(ActionsTest, BenefitExitWithExhaustedCreditHasNoExhaustedBit) {
  auto t = Connect("127.0.0.14");
  const sim::Passage when = Now();
  sim::ConsultationOptions exit;
  exit.exit = true;
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildV(kVitor, when, exit))), "59 30 80 00 00 90 ");
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildW(16, 0, true, when, 1))), "5A ");
  EXPECT_TRUE(WaitQuery("SELECT count(*) FROM passagem WHERE sentido = '1'", "1"));
  EXPECT_EQ(Query("SELECT count(*) FROM devedor"), "0");
}

// Two benefit terminals both find Ursula's last credit, then both let her through: the
// credit is spent once; the other passage is charged; both passages are stored.
TEST_F(ActionsTest, LastCreditSpentAtTwoTerminalsAtOnceIsSpentOnceTheOtherCharged) {
  auto a = Connect("127.0.0.14");
  auto b = Connect("127.0.0.22");
  const sim::Passage when = TodayAt(12, 5);
  EXPECT_EQ(Hex(Exchange(*a, sim::BuildV(kUrsula, when, {}))), "59 30 80 00 00 90 ");
  EXPECT_EQ(Hex(Exchange(*b, sim::BuildV(kUrsula, when, {}))), "59 30 80 00 00 90 ");
  ASSERT_TRUE(a->SendData(sim::BuildW(16, 0, false, when, 1)));
  ASSERT_TRUE(b->SendData(sim::BuildW(16, 0, false, when, 1)));
  Frame za, zb;
  ASSERT_TRUE(a->ReadData(&za, 5000)) << Out();
  ASSERT_TRUE(b->ReadData(&zb, 5000)) << Out();
  EXPECT_EQ(Hex(za.data) + Hex(zb.data), "5A 5A ");
  EXPECT_TRUE(WaitQuery("SELECT count(*) FROM passagem", "2"));
  EXPECT_EQ(Query("SELECT creditos FROM beneficio_credito WHERE matricula = '" + kUrsula + "'"),
            "0");
  EXPECT_EQ(Query("SELECT count(*) FROM beneficio_log WHERE matricula = '" + kUrsula + "'"), "1");
  EXPECT_EQ(Query("SELECT string_agg(tipo, '') FROM devedor WHERE matricula = '" + kUrsula + "'"),
            "1");
}

// An uploaded entry on a benefit terminal spends a credit too.
TEST_F(ActionsTest, BenefitUploadSpendsACredit) {
  auto t = Connect("127.0.0.14");
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildO(kUrsula, 16, 0, false, TodayAt(11, 50), 0))), "5A ");
  EXPECT_TRUE(
      WaitQuery("SELECT creditos FROM beneficio_credito WHERE matricula = '" + kUrsula + "'", "0"))
      << Out();
  EXPECT_EQ(Query("SELECT ident_extra FROM passagem"), "Beneficio");
}

// Tiago (interval credits) enters the interval terminal at 15:00, outside every interval;
// the terminal lets him through all the same: a debtor record of kind '4'.
TEST_F(ActionsTest, IntervalEntryOutsideEveryIntervalIsCharged) {
  auto t = Connect("127.0.0.13");
  const sim::Passage when = TodayAt(15, 0);
  const Bytes y = Exchange(*t, sim::BuildV("000100000022", when, {}));
  ASSERT_FALSE(y.empty());
  EXPECT_EQ(y[1] & 0x04, 0x04);  // outside every interval
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildW(16, 0, false, when, 1))), "5A ");
  EXPECT_TRUE(
      WaitQuery("SELECT tipo || ' ' || coalesce(beneficio, '-') || ' ' || dt_passagem "
                "FROM devedor WHERE matricula = '000100000022'",
                "4 - " + DateTime(when)))
      << Out();
  EXPECT_EQ(Query("SELECT count(*) FROM passagem WHERE matricula = '000100000022'"), "1");
  // Inside the second interval (11:00-14:00, two credits): one is spent, no debt.
  const sim::Passage noon = TodayAt(12, 0);
  Exchange(*t, sim::BuildV("000100000022", noon, {}));
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildW(16, 0, false, noon, 1))), "5A ");
  EXPECT_TRUE(WaitQuery("SELECT credito2 FROM pessoa WHERE matricula = '000100000022'", "1"));
  EXPECT_EQ(Query("SELECT count(*) FROM devedor"), "1");
}

// An emergency is stored as an alarm and not answered.
TEST_F(ActionsTest, EmergencyIsStoredAsAnAlarm) {
  auto t = Connect("127.0.0.11");
  const sim::Passage when = Now();
  ASSERT_TRUE(t->SendData(sim::BuildE(3, 2, when)));
  EXPECT_TRUE(
      WaitQuery("SELECT codigo || ' ' || end_ip || ' ' || complemento || ' ' || dt_alarme "
                "FROM alarme",
                "57 127.000.000.011 2 " + DateTime(when)))
      << Out();
  ExpectNoAnswer(*t);
  EXPECT_TRUE(Contains(Out(), "RECEBEU EMERGENCIA !!!!!!!!!!\n")) << Out();
}

// The 24 inputs, both forms, are stored and acknowledged.
TEST_F(ActionsTest, InputStatesAreStoredAndAcknowledged) {
  auto t = Connect("127.0.0.11");
  const sim::Passage when = Now();
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildFShort({0x80, 0x00, 0x01}, {}, when, 0x10))), "5A ");
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildFLong({0xE4, 0, 0, 0, 0, 0, 0, 0, 0x05}, {0, 0, 0x03}, when,
                                             0, 0x32))),
            "5A ");
  EXPECT_TRUE(
      WaitQuery("SELECT string_agg(estado1 || '/' || estado2, ' ' ORDER BY id) FROM "
                "entrada_estado WHERE marca = '0'",
                "10000000000000000000000110000/00000000000000000000000000000 " + std::string("71") +
                    std::string(21, '0') + "5" + "01100/" + std::string(22, '0') + "11" + "00100"))
      << Out();
  EXPECT_EQ(Query("SELECT count(DISTINCT dt_estado) FROM entrada_estado WHERE marca = '0'"), "1");
}

// A load acknowledgement is recorded against the terminal and not answered.
TEST_F(ActionsTest, LoadAcknowledgementIsRecorded) {
  auto t = Connect("127.0.0.11");
  ASSERT_TRUE(t->SendData(sim::Build7(5, 120)));
  EXPECT_TRUE(
      WaitQuery("SELECT carga_on || ' ' || livre_on FROM pend_on002 "
                "WHERE end_ip = '127.000.000.011'",
                "05 120"))
      << Out();
  ExpectNoAnswer(*t);
}

// A card update report is stored and acknowledged; it closes the card's batch.
TEST_F(ActionsTest, CardUpdateReportIsStoredAndClosesTheBatch) {
  auto t = Connect("127.0.0.21");
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildL("15061512300000", 500, Now(), std::nullopt, 7))), "5A ");
  EXPECT_TRUE(
      WaitQuery("SELECT tipo || ' ' || identificador || ' ' || nserial || ' ' || livre "
                "FROM smart_registro",
                "A 15061512300000 500 7"))
      << Out();
  EXPECT_EQ(Query("SELECT status FROM atu_smart WHERE nserial = 500"), "0");
}

// A pending identification gets its updates (fields 1, 16 and 22 of the demo card); the
// terminal's H is recorded and the card then has nothing pending.
TEST_F(ActionsTest, PendingIdentificationGetsItsUpdatesThenNothingIsPending) {
  auto t = Connect("127.0.0.21");
  const Bytes g = Exchange(*t, sim::BuildG("15061512300000", 77, std::nullopt));
  Bytes expected = {'G',  0x15, 0x06, 0x15, 0x12, 0x30, 0x00, 0x00, 0x00, 0x00, 0x01, 0xF4,
                    0x01, 0x00, 0x08, 0x02, 0,    0,    0,    0,    0,    5,    7};
  const std::string name = "ANA SOUZA" + std::string(23, ' ');
  expected.insert(expected.end(), name.begin(), name.end());
  EXPECT_EQ(Hex(g), Hex(expected));
  ASSERT_TRUE(t->SendData(sim::BuildH(0, 10, 20)));
  EXPECT_TRUE(
      WaitQuery("SELECT resposta || ' ' || nserial || ' ' || livre || ' ' || data_cod "
                "|| ' ' || evento FROM pendon_resposta",
                "00 0000000500 10 15061512300000 16"))
      << Out();
  EXPECT_EQ(Query("SELECT status || ' ' || end_ip_atu FROM atu_smart WHERE nserial = 500"),
            "0 127.000.000.021");
  ExpectNoAnswer(*t);
  const Bytes again = Exchange(*t, sim::BuildG("15061512300000", 77, std::nullopt));
  EXPECT_EQ(Hex(again),
            "47 00 00 00 4D " + Hex({'S', 'E', 'M', 'P', 'E', 'N', 'D', 'E', 'N', 'C', 'I', 'A'}));
}

// A released smart-card passage of a known person brings the card's data into her record
// (sqlat_dados_smart) and is stored.
TEST_F(ActionsTest, SmartCardPassageUpdatesThePersonAndIsStored) {
  auto t = Connect("127.0.0.21");
  const sim::Passage when = Now();
  sim::CardData card;
  card.zone = 5;
  card.interval = 2;
  card.credits = 1;
  card.counter = 3;
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildSmartK("000100000001", 16, 0, false, when, card))), "5A ");
  EXPECT_TRUE(WaitQuery("SELECT count(*) FROM passagem WHERE matricula = '000100000001'", "1"));
  EXPECT_EQ(Query("SELECT ult_passagem || ' ' || ult_terminal || ' ' || posicao || ' ' || "
                  "credito2 || ' ' || ult_passagem_intervalo FROM pessoa "
                  "WHERE matricula = '000100000001'"),
            DateTime(when) + " 127.000.000.021 05 1 " + DateTime(when));
  EXPECT_TRUE(Contains(Out(), "Atualiza Smartcard\n")) << Out();
}

// The message query: with a message, and the request sent back when it asks for none.
TEST_F(ActionsTest, MessageQueryIsAnswered) {
  auto t = Connect("127.0.0.11");
  const std::string message = "RETIRAR CRACHA NA PORTARIA" + std::string(6, ' ');
  Bytes with = {'8', 1};
  with.insert(with.end(), message.begin(), message.end());
  EXPECT_EQ(Hex(Exchange(*t, sim::Build8("000100000040", true))), Hex(with));
  EXPECT_EQ(Hex(Exchange(*t, sim::Build8("000100000001", true))), "38 00 ");
  const Bytes echo = sim::Build8("000100000040", false);
  EXPECT_EQ(Hex(Exchange(*t, echo)), Hex(echo));
}

// A terminal that enters service is recorded on line; when it leaves, off line.
TEST_F(ActionsTest, OnlineStateIsRecordedWhenATerminalEntersServiceAndLeaves) {
  auto t = Connect("127.0.0.15");
  EXPECT_TRUE(WaitQuery("SELECT online FROM terminal WHERE end_ip = '127.000.000.015'", "1"))
      << Out();
  EXPECT_EQ(Query("SELECT online || marca || estado1 FROM entrada_estado"),
            "11" + std::string(29, '0'));
  t.reset();  // the terminal goes away
  EXPECT_TRUE(WaitQuery("SELECT online FROM terminal WHERE end_ip = '127.000.000.015'", "0"))
      << Out();
  EXPECT_EQ(Query("SELECT string_agg(online, '' ORDER BY id) FROM entrada_estado"), "10");
  EXPECT_TRUE(Contains(Out(), " ONLINE = 1\n")) << Out();
  EXPECT_TRUE(Wait(" ONLINE = 0\n")) << Out();
}

}  // namespace
}  // namespace vonel
