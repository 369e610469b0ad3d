// On-line consultations end to end: the real server on a scratch copy of the reference
// database with its demo site, simulated terminals at the demo terminals' addresses.
// A person presents a badge (V), the server answers Y, the terminal reports what it did
// (W) and the server stores the passage and acknowledges it (Z); identifications (I) are
// decided by the server and answered with J; uploaded passages (O, K) are stored and
// acknowledged.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pg_fixture.h"
#include "tests/support/server_fixture.h"
#include "tools/nodar-sim/nodar_sim.h"
#include "tools/nodar-sim/passages.h"

namespace vonel {
namespace {

using sim::Bytes;
using sim::Frame;
using sim::Terminal;

bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

int Count(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

// Lines in this order, not necessarily next to each other.
bool InOrder(const std::string& out, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& line : lines) {
    at = out.find(line, at);
    if (at == std::string::npos) return false;
    at += line.size();
  }
  return true;
}

std::string Hex(const Bytes& b) {
  std::string out;
  char h[4];
  for (uint8_t x : b) {
    snprintf(h, sizeof h, "%02X ", x);
    out += h;
  }
  return out;
}

// The passage time the tests use: now, so that the demo data (dated from the load time)
// hold; the seconds do not matter.
sim::Passage Now() { return sim::Passage::Now(); }

std::string DateTime(const sim::Passage& p) {
  char text[32];
  snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:00", p.year, p.month, p.day, p.hour,
           p.minute);
  return text;
}

class ConsultationTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> args = {}) {
    server_ = std::make_unique<testproc::VonelServer>(
        db_.uri(), std::vector<std::string>{"TEMPOSEMAF=0"}, args);
  }
  std::string Out() { return server_->process().output(); }
  bool Wait(const std::string& text, int timeout_ms = 5000) {
    return server_->WaitForOutput(text, timeout_ms);
  }
  // A terminal in service at a demo terminal's address (127.0.0.11 .. 20).
  std::unique_ptr<Terminal> Connect(const std::string& local) {
    sim::Options o;
    o.port = server_->port();
    o.local = local;
    auto t = std::make_unique<Terminal>(o);
    std::string why;
    EXPECT_TRUE(t->StartUp(5000, &why)) << why;
    EXPECT_TRUE(Wait("fim ok de inicializacao nt= ")) << Out();
    return t;
  }
  // Sends `payload` and returns the next data frame's payload (empty on time-out).
  Bytes Exchange(Terminal& t, const Bytes& payload) {
    EXPECT_TRUE(t.SendData(payload));
    Frame f;
    if (!t.ReadData(&f, 5000)) return {};
    return f.data;
  }
  std::string Query(const std::string& sql) { return db_.QueryValue(sql).value_or("(null)"); }
  // Waits until a query gives `value` (the database write may follow the answer).
  bool WaitQuery(const std::string& sql, const std::string& value, int timeout_ms = 5000) {
    return testproc::WaitFor([&] { return Query(sql) == value; }, timeout_ms);
  }

  void TearDown() override {
    if (HasFailure() && server_) std::cout << "---- server output:\n" << Out();
  }

  pgtest::ScratchDb db_;
  std::unique_ptr<testproc::VonelServer> server_;
};

TEST_F(ConsultationTest, KnownBadgeGetsItsRulesThePassageUpdatesTheRecordAndIsLogged) {
  Start();
  auto t = Connect("127.0.0.11");
  const sim::Passage when = Now();
  sim::ConsultationOptions v;
  v.pin = true;
  // Ana: active, group 001 (24 hours), no validity end: validity and group bits, position
  // unknown (no position control), her PIN 000001, trailing byte 0.
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildV("000100000001", when, v))), "59 30 00 99 01 00 00 01 00 ");
  // Her PIN never reaches the log in clear: the dump of the answer hides it.
  ASSERT_TRUE(Wait(" 59 30 00 99 01 ** ** ** 00\n")) << Out();
  EXPECT_FALSE(Contains(Out(), " 59 30 00 99 01 00 00 01 00")) << Out();

  // The terminal releases her (decision 16, column 0: access code 1) at zone 3.
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildW(16, 0, false, when, 3))), "5A ");
  ASSERT_TRUE(Wait("EstRepouso\n")) << Out();
  EXPECT_TRUE(InOrder(Out(), {"EstInicioAcao\n",
                              "IDENTIFICADOR = 56\n",
                              "\nTipo do terminal = 3\n",
                              "Consulta da matricula 000100000001 = 1\n",
                              "ProcessaRegCadastrado\n",
                              "processa_reg_cadastrado......Num Reg 1\n",
                              "PtxStringConsulta\n",
                              "WaitTx\n",
                              "PrepRecAcaoNodar\n",
                              "PrxDadosCod\n",
                              "WaitMsgRx\n",
                              "DadoRec\n",
                              " 57 10 ",
                              "AnaliseAcaoNodar\n",
                              "Transacao 1\n",
                              "analise_acao_nodar...\n",
                              "Atualiza Tabela...\n",
                              "Atualizou Matrícula...\n",
                              "GravaLog\n",
                              "nt = 0, Antes de Gravalog, Numbytes = 45\n",
                              "matricula = 000100000001\n",
                              "PtxStringConsulta\n",
                              "EstRepouso\n"}))
      << Out();

  const std::string ana = " FROM pessoa WHERE matricula = '000100000001'";
  EXPECT_EQ(Query("SELECT ult_passagem" + ana), DateTime(when));
  EXPECT_EQ(Query("SELECT ult_terminal" + ana), "127.000.000.011");
  EXPECT_EQ(Query("SELECT posicao" + ana), "03");
  EXPECT_EQ(Query("SELECT grupo_usado || planta_usada" + ana), "001001");
  EXPECT_EQ(Query("SELECT origem || ' ' || cod_acesso || ' ' || sentido || ' ' || end_ip || ' ' "
                  "|| marca || ' ' || dt_passagem FROM passagem WHERE matricula = '000100000001'"),
            "dam00 1 0 127.000.000.011 1 " + DateTime(when));
}

// Ana Souza presents her badge at every terminal of the demo site in turn and is let
// through: each terminal gets her rule bits, each passage is stored once with the
// terminal's address, its time and its arrival time, and her record follows her. The
// benefit terminal answers with her credits instead, and spends one.
TEST_F(ConsultationTest, KnownBadgeAtEveryDemoTerminal) {
  Start();
  // Noon today: inside the second interval (11:00-14:00) of her group, so that the
  // interval terminal finds the passage inside an interval whatever the hour of the run.
  sim::Passage when = Now();
  when.hour = 12;
  when.minute = 0;
  const std::string ana = "000100000001";
  const std::string passages = "SELECT count(*) FROM passagem WHERE matricula = '" + ana + "'";
  int stored = 0;
  for (int last = 11; last <= 20; ++last) {
    const std::string local = "127.0.0." + std::to_string(last);
    const std::string end_ip = "127.000.000.0" + std::to_string(last);
    SCOPED_TRACE(end_ip);
    auto t = Connect(local);
    if (last == 14) {
      // 20 credits in benefit table 24: the 6-byte benefit answer; one credit is spent.
      EXPECT_EQ(Hex(Exchange(*t, sim::BuildV(ana, when, {}))), "59 30 80 00 00 90 ");
      EXPECT_EQ(Hex(Exchange(*t, sim::BuildW(16, 0, false, when, 1))), "5A ");
      ++stored;
      ASSERT_TRUE(WaitQuery(passages, std::to_string(stored))) << Out();
      EXPECT_EQ(Query("SELECT ident_extra FROM passagem WHERE end_ip = '" + end_ip + "'"),
                "Beneficio");
      EXPECT_EQ(Query("SELECT creditos FROM beneficio_credito WHERE matricula = '" + ana + "'"),
                "19");
      continue;
    }
    // Every rule holds (validity and group bits), position unknown, no PIN asked, her
    // category 0 in the trailing byte; biometric terminals send no template unasked.
    EXPECT_EQ(Hex(Exchange(*t, sim::BuildV(ana, when, {}))), "59 30 00 99 00 00 ");
    EXPECT_EQ(Hex(Exchange(*t, sim::BuildW(16, 0, false, when, 1))), "5A ");
    ++stored;
    ASSERT_TRUE(WaitQuery(passages, std::to_string(stored))) << Out();
    EXPECT_EQ(Query("SELECT origem || ' ' || cod_acesso || ' ' || sentido || ' ' || marca || ' ' "
                    "|| dt_passagem || ' ' || (dt_chegada IS NOT NULL) FROM passagem "
                    "WHERE end_ip = '" +
                    end_ip + "'"),
              "dam00 1 0 1 " + DateTime(when) + " true");
    EXPECT_TRUE(
        WaitQuery("SELECT ult_terminal FROM pessoa WHERE matricula = '" + ana + "'", end_ip))
        << Out();
  }
  EXPECT_EQ(Query(passages), "10");
}

// A passage result whose coordinates block holds bytes that are not text (a degree sign
// in the terminal's own character set, a zero byte) is stored all the same.
TEST_F(ConsultationTest, PassageResultWithCoordinatesThatAreNotTextIsStored) {
  Start();
  auto t = Connect("127.0.0.11");
  const sim::Passage when = Now();
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildV("000100000001", when, {}))), "59 30 00 99 00 00 ");
  Bytes w = sim::BuildW(16, 0, false, when, 1);
  const std::string coordinates =
      "23\xB0"
      "55050S046\xB0"
      "633";
  w.insert(w.end(), coordinates.begin(), coordinates.end());
  w.push_back(0x00);
  w.push_back(0x07);
  ASSERT_EQ(w.size(), 28u);
  EXPECT_EQ(Hex(Exchange(*t, w)), "5A ");
  EXPECT_TRUE(
      WaitQuery("SELECT cod_acesso || ' ' || length(registro) FROM passagem "
                "WHERE matricula = '000100000001'",
                "1 82"))
      << Out();
}

// A passage that cannot be stored however often it is tried is given up with notice 31;
// the whole record goes to the log as an error line, so that it can be entered by hand
// whatever the state of the database by then (here the failed call left the terminal's
// context suspect, and the notice finds no context either).
TEST_F(ConsultationTest, PassageThatCannotBeStoredIsLoggedWhole) {
  db_.Exec(
      "CREATE OR REPLACE FUNCTION sqlbloco_col_dam00_tcp(OUT ret integer, creg text, "
      "ntipo integer) LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'disco cheio'; END $$");
  Start();
  auto t = Connect("127.0.0.11");
  const sim::Passage when = Now();
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildV("000100000098", when, {}))), "59 32 00 99 00 ");
  ASSERT_TRUE(t->SendData(sim::BuildW(4, 0, false, when, 1)));
  char date[16];
  snprintf(date, sizeof date, "%02d%02d%02d%02d%02d", when.day, when.month, when.year % 100,
           when.hour, when.minute);
  const std::string record =
      std::string("000100000098") + date + "9922" + "0" + "127.000.000.011" + "00" + "1";
  EXPECT_TRUE(Wait("Passagem nao gravada, nt = 0: " + record + "\n")) << Out();
  ASSERT_TRUE(Wait("AvisoAoCpbb\n")) << Out();
  EXPECT_TRUE(InOrder(Out(), {"Passagem nao gravada", "AvisaCpbb\n", "AvisoAoCpbb\n"})) << Out();
  EXPECT_TRUE(Contains(server_->events(), "Passagem nao gravada, nt = 0: " + record))
      << server_->events();
}

// The person's record cannot be written back after a released passage (the database
// refuses it every time): the passage is stored and acknowledged all the same, and only then
// is the failure reported (notice 35) and the terminal warm-started.
TEST_F(ConsultationTest, RecordThatCannotBeUpdatedDoesNotLoseThePassage) {
  db_.Exec(
      "CREATE OR REPLACE FUNCTION sqlat_tab_acesso_intj2(OUT retorno integer, cregistro text, "
      "cposic text, cregistro_dthora text) LANGUAGE plpgsql AS $$ BEGIN retorno := -1; END $$");
  // The write-back is tried five times a second apart: 100 ms each here.
  Start({"--link-second-ms=100"});
  auto t = Connect("127.0.0.11");
  const sim::Passage when = Now();
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildV("000100000001", when, {}))), "59 30 00 99 00 00 ");
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildW(16, 0, false, when, 1))), "5A ");
  EXPECT_TRUE(t->WaitClosed(5000));
  ASSERT_TRUE(Wait("Ocorreu warm start no nodar 127.000.000.011 cod warm=87h ")) << Out();
  EXPECT_EQ(
      Count(Out(), "Atualizacao da matricula 000100000001 adiada (-1), nova tentativa em 1 s"), 4);
  EXPECT_TRUE(
      InOrder(Out(), {"Atualiza Tabela...\n", "Tabela nao atualizada, matricula 000100000001",
                      "GravaLog\n", "AvisaCpbb\n", "AvisoAoCpbb\n",
                      "Ocorreu warm start no nodar 127.000.000.011 cod warm=87h "}))
      << Out();
  EXPECT_EQ(Query("SELECT count(*) || ' ' || min(cod_acesso) FROM passagem "
                  "WHERE matricula = '000100000001'"),
            "1 1");
  EXPECT_EQ(Query("SELECT count(*) FROM cp_bn WHERE end_ip = '127.000.000.011' AND codigo = '35'"),
            "1");
}

TEST_F(ConsultationTest, RefusedPassageIsLoggedWithTheTerminalsCodeAndLeavesTheRecord) {
  Start();
  auto t = Connect("127.0.0.11");
  const sim::Passage when = Now();
  // Diego's validity ended 30 days ago: the validity bit is clear.
  const Bytes y = Exchange(*t, sim::BuildV("000100000004", when, {}));
  EXPECT_EQ(Hex(y), "59 10 00 99 00 00 ");
  const uint8_t decision = sim::TerminalDecision(sim::DecodeAnswer(y, '0'));
  EXPECT_EQ(decision, 17);
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildW(decision, 0, false, when, 1))), "5A ");
  EXPECT_TRUE(Wait("Transacao 15, Num Reg 1\n")) << Out();
  EXPECT_EQ(Query("SELECT cod_acesso FROM passagem WHERE matricula = '000100000004'"), "15");
  EXPECT_EQ(Query("SELECT ult_passagem FROM pessoa WHERE matricula = '000100000004'"), "(null)");
  EXPECT_FALSE(Contains(Out(), "Atualiza Tabela..."));

  // Nina has a free pass: her status 6 sits in the low bits of status1 (the answer's
  // bytes are the server's formula); the simulated terminal lets her through.
  const Bytes nina = Exchange(*t, sim::BuildV("000100000016", when, {}));
  EXPECT_EQ(Hex(nina).substr(0, 6), "59 36 ");
  EXPECT_EQ(sim::TerminalDecision(sim::DecodeAnswer(nina, '0')), 16);
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildW(16, 0, false, when, 1))), "5A ");

  // A decision the table does not know (code 2) is stored as 30 and not released.
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildV("000100000001", when, {}))), "59 30 00 99 00 00 ");
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildW(2, 0, false, when, 1))), "5A ");
  EXPECT_TRUE(Wait("Transacao 255\nTransacao 30, Num Reg 1\n")) << Out();
  EXPECT_EQ(Query("SELECT cod_acesso FROM passagem WHERE matricula = '000100000001'"), "30");
}

TEST_F(ConsultationTest, BiometricTerminalSendsTemplatesAndTheDuressBlockOnRequest) {
  Start();
  auto t = Connect("127.0.0.12");  // template family 4 (omok)
  const sim::Passage when = Now();
  sim::ConsultationOptions v;
  v.templates = true;
  v.biometric = true;
  // Wagner has titular, alternate and duress templates: both 413-byte blocks, the level
  // (2 for this family) and the duress bit in the trailing byte.
  const Bytes y = Exchange(*t, sim::BuildV("000100000025", when, v));
  const sim::Answer a = sim::DecodeAnswer(y, '4');
  EXPECT_EQ(sim::DescribeAnswer(a),
            "Y situacao 0, status1 30, status2 00, posicao 99, flags 0C, templates 413+413 bytes, "
            "nivel 2, final 08");
  EXPECT_EQ(y.size(), 5u + 413 + 413 + 2);
  // The terminal asks for the duress block: Y and 413 bytes, then the exchange goes on.
  const Bytes repeat = Exchange(*t, {'}'});
  ASSERT_EQ(repeat.size(), 414u);
  EXPECT_EQ(repeat[0], 'Y');
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildW(16, 0, false, when, 1))), "5A ");
  EXPECT_TRUE(WaitQuery("SELECT cod_acesso FROM passagem WHERE matricula = '000100000025'", "1"));
}

TEST_F(ConsultationTest, SubstituteCardPassesAsItsHolder) {
  Start();
  auto t = Connect("127.0.0.11");
  const sim::Passage when = Now();
  sim::ConsultationOptions v;
  v.pin = true;
  // The valid substitute card of Hugo Prado (away): his rules and his PIN.
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildV("000150000009", when, v))), "59 30 00 99 01 00 00 08 00 ");
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildW(16, 0, false, when, 1))), "5A ");
  // Hugo's record takes the passage; the log keeps the card that was presented.
  EXPECT_TRUE(WaitQuery("SELECT matricula FROM passagem", "000150000009"));
  EXPECT_EQ(Query("SELECT ult_passagem FROM pessoa WHERE matricula = '000100000008'"),
            DateTime(when));
  // The expired one is checked as itself: its validity fails.
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildV("000150000010", when, {}))), "59 10 00 99 00 00 ");
}

TEST_F(ConsultationTest, UnknownBadgeGetsTheShortAnswer) {
  Start();
  auto t = Connect("127.0.0.11");
  const sim::Passage when = Now();
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildV("000100000098", when, {}))), "59 32 00 99 00 ");
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildW(4, 0, false, when, 1))), "5A ");
  // With a PIN wanted, three zero bytes stand in for it; a listed credential is situation
  // 0 with the list bit.
  sim::ConsultationOptions v;
  v.pin = true;
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildV("000100000099", when, v))), "59 38 00 99 01 00 00 00 ");
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildW(16, 0, false, when, 1))), "5A ");
  EXPECT_TRUE(
      WaitQuery("SELECT count(*) FROM passagem WHERE matricula IN "
                "('000100000098', '000100000099')",
                "2"));
  EXPECT_EQ(Query("SELECT string_agg(cod_acesso::text, ',' ORDER BY id) FROM passagem"), "22,1");
  EXPECT_FALSE(Contains(Out(), "Atualiza Tabela..."));  // nobody's record to update
}

TEST_F(ConsultationTest, IdentificationIsDecidedByTheServerAndAnsweredWithJ) {
  Start();
  auto t = Connect("127.0.0.11");
  const sim::Passage when = Now();
  sim::IdentificationOptions i;
  i.checks = 0x1C;  // validity, groups, time band
  i.zone = 2;
  i.checks |= 0x40;  // the passage sets the person's position from the terminal's zone
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildI("000100000001", when, i))), "4A 10 00 ");
  ASSERT_TRUE(Wait("EstRepouso\n")) << Out();
  EXPECT_TRUE(
      InOrder(Out(), {"IDENTIFICADOR = 49\n", "Consulta da matricula 000100000001 = 1\n",
                      "ProcessaRegS_Ret...Num Reg 1\n", "PreparaGravaLog\n", "Nodar numero: 0\n",
                      "Codigo de Acesso 1\n", "Atualiza Tabela...\n", "GravaLog\n"}))
      << Out();
  EXPECT_EQ(Query("SELECT posicao FROM pessoa WHERE matricula = '000100000001'"), "02");
  EXPECT_EQ(Query("SELECT ult_passagem FROM pessoa WHERE matricula = '000100000001'"),
            DateTime(when));

  // Expired validity: decision 17 (access code 15), not released.
  i.checks = 0x04;
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildI("000100000004", when, i))), "4A 11 00 ");
  // A message shown every day comes with the decision.
  i.checks = 0x1C;
  const Bytes j = Exchange(*t, sim::BuildI("000100000018", when, i));
  EXPECT_EQ(sim::DescribeAnswer(sim::DecodeAnswer(j, '0')),
            "J decisao 16, mensagem \"BEM-VINDA, PAULA                \"");
  // The PIN is checked against the unscrambled personal code.
  i.pin = "000001";
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildI("000100000001", when, i))), "4A 10 00 ");
  i.pin = "123456";
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildI("000100000001", when, i))), "4A 0C 00 ");
  // The typed PIN is hidden in the dump of the request.
  EXPECT_TRUE(Contains(Out(), " ** ** **")) << Out();
  EXPECT_FALSE(Contains(Out(), " 12 34 56")) << Out();
  // Unknown: decision 4; unknown but listed: 16.
  i.pin.clear();
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildI("000100000098", when, i))), "4A 04 00 ");
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildI("000100000099", when, i))), "4A 10 00 ");
  EXPECT_TRUE(WaitQuery("SELECT string_agg(cod_acesso::text, ',' ORDER BY id) FROM passagem",
                        "1,15,1,1,45,22,1"))
      << Out();
}

TEST_F(ConsultationTest, UploadedPassagesAreStoredAndAcknowledged) {
  Start();
  auto gate = Connect("127.0.0.11");
  const sim::Passage when = Now();
  // A released O of a known person: her record takes the passage, then it is stored.
  EXPECT_EQ(Hex(Exchange(*gate, sim::BuildO("000100000001", 16, 0, true, when, 0x42))), "5A ");
  EXPECT_TRUE(Wait("Reg off , E_S = 1\n")) << Out();
  EXPECT_TRUE(WaitQuery("SELECT ult_passagem FROM pessoa WHERE matricula = '000100000001'",
                        DateTime(when)));
  EXPECT_EQ(Query("SELECT origem || ' ' || cod_acesso || ' ' || sentido || ' ' || aux || ' ' || "
                  "marca FROM passagem WHERE matricula = '000100000001'"),
            "dam00 1 1 42 1");
  // A K that was not released is stored as it is.
  EXPECT_EQ(Hex(Exchange(*gate, sim::BuildK("000100000002", 4, 0, false, when, 0x07, false))),
            "5A ");
  EXPECT_TRUE(
      WaitQuery("SELECT origem || ' ' || cod_acesso || ' ' || aux FROM passagem "
                "WHERE matricula = '000100000002'",
                "dam00 22 07"));

  // The collector stores uploaded records directly.
  auto collector = Connect("127.0.0.20");
  EXPECT_EQ(Hex(Exchange(*collector, sim::BuildO("000100000005", 16, 0, false, when, 0))), "5A ");
  EXPECT_TRUE(
      WaitQuery("SELECT origem || ' ' || marca FROM passagem "
                "WHERE matricula = '000100000005'",
                "dam03 0"));
  EXPECT_EQ(Query("SELECT ult_passagem FROM pessoa WHERE matricula = '000100000005'"), "(null)");
}

// Two uploads in one TCP write: both are stored, once each, and both acknowledged.
TEST_F(ConsultationTest, TwoUploadsInOneWriteAreBothStoredOnceAndAnswered) {
  Start();
  auto t = Connect("127.0.0.11");
  const sim::Passage when = Now();
  std::vector<uint8_t> both =
      sim::BuildFrame(7, sim::BuildK("000100000002", 4, 0, false, when, 0x07, false));
  const std::vector<uint8_t> second =
      sim::BuildFrame(7, sim::BuildK("000100000003", 4, 0, false, when, 0x08, false));
  both.insert(both.end(), second.begin(), second.end());
  ASSERT_TRUE(t->SendRaw(both));
  sim::Frame a, b;
  ASSERT_TRUE(t->ReadData(&a, 5000)) << Out();
  ASSERT_TRUE(t->ReadData(&b, 5000)) << Out();
  EXPECT_EQ(Hex(a.data) + Hex(b.data), "5A 5A ");
  EXPECT_TRUE(
      WaitQuery("SELECT string_agg(matricula || ' ' || aux, ', ' ORDER BY matricula) "
                "FROM passagem",
                "000100000002 07, 000100000003 08"))
      << Query("SELECT string_agg(registro, ' | ') FROM passagem");
}

// An action that comes between the Y and the W waits for the consultation's end: the W is
// stored with its own credential and the person's record takes the passage; then the
// waiting action is handled.
TEST_F(ConsultationTest, ActionBetweenYAndWWaitsAndTheRecordIsUpdated) {
  Start();
  auto t = Connect("127.0.0.11");
  const sim::Passage when = Now();
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildV("000100000001", when, {}))), "59 30 00 99 00 00 ");
  // F (the 24 inputs): it waits, then is stored and acknowledged after the passage.
  ASSERT_TRUE(t->SendData({'F', 0, 0, 0, 0, 0, 0, 0x04, 0x06, 0x24, 0x10, 0, 0, 0}));
  EXPECT_TRUE(Wait("Sobrepos\n")) << Out();
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildW(16, 0, false, when, 4))), "5A ");
  EXPECT_TRUE(
      WaitQuery("SELECT ult_passagem || ' ' || posicao FROM pessoa "
                "WHERE matricula = '000100000001'",
                DateTime(when) + " 04"));
  EXPECT_EQ(Query("SELECT matricula FROM passagem"), "000100000001");
  sim::Frame z;
  ASSERT_TRUE(t->ReadData(&z, 5000)) << Out();
  EXPECT_EQ(Hex(z.data), "5A ");
  EXPECT_TRUE(WaitQuery("SELECT count(*) FROM entrada_estado WHERE marca = '0'", "1")) << Out();
  EXPECT_TRUE(InOrder(Out(), {"Sobrepos\n", "Atualizou Matrícula...\n", "GravaLog\n",
                              "ContinuaConsulta\n", "Recebeu situacao das 24 entradas"}))
      << Out();
}

// An operator holds Ana's row for a second while her passage result arrives: the
// write-back waits for the row instead of failing, her passage reaches the record, and the
// operator's change to the row survives it.
TEST_F(ConsultationTest, WriteBackUnderARowHeldForASecondSucceedsAndKeepsTheHoldersChange) {
  Start();
  auto t = Connect("127.0.0.11");
  const sim::Passage when = Now();
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildV("000100000001", when, {}))), "59 30 00 99 00 00 ");
  pgtest::PgConn op = pgtest::Connect(pgtest::RequirePgEnv().admin + " dbname=" + db_.name());
  pgtest::Exec(op.get(), "BEGIN; UPDATE pessoa SET status = '1' WHERE matricula = '000100000001'");
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    pgtest::Exec(op.get(), "COMMIT");
  });
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildW(16, 0, false, when, 5))), "5A ");
  release.join();
  EXPECT_EQ(Query("SELECT status || ' ' || posicao || ' ' || ult_passagem FROM pessoa "
                  "WHERE matricula = '000100000001'"),
            "1 05 " + DateTime(when));
  EXPECT_EQ(Query("SELECT count(*) FROM passagem WHERE matricula = '000100000001'"), "1");
  EXPECT_TRUE(Contains(Out(), "Atualizou Matrícula...\n")) << Out();
  EXPECT_FALSE(Contains(Out(), "adiada")) << Out();
  EXPECT_FALSE(Contains(Out(), "warm start")) << Out();
}

TEST_F(ConsultationTest, NoPassageResultWithinSixtySecondsWritesNotice14AndWarmStarts) {
  Start({"--link-second-ms=20"});  // 60 seconds last 1.2 s
  auto t = Connect("127.0.0.11");
  EXPECT_EQ(Hex(Exchange(*t, sim::BuildV("000100000001", Now(), {}))), "59 30 00 99 00 00 ");
  EXPECT_TRUE(t->WaitClosed(10000));
  EXPECT_TRUE(Wait("Ocorreu warm start no nodar 127.000.000.011 cod warm=ABh")) << Out();
  EXPECT_TRUE(Wait("Estou aqui em warm_start !!!!!!!!!!\n")) << Out();
  EXPECT_TRUE(InOrder(Out(), {"WaitMsgRx\n", "desativa processo nt=0\n", "AvisaCpbb\n",
                              "AvisoAoCpbb\n", "Estou aqui em warm_start !!!!!!!!!!\n"}))
      << Out();
  EXPECT_EQ(Query("SELECT codigo || tipo || ' ' || matricula FROM cp_bn"), "141 000100000001");
  EXPECT_EQ(Query("SELECT count(*) FROM passagem"), "0");
}

TEST_F(ConsultationTest, ActionsWithoutServiceAreDroppedAndTheTerminalGoesOn) {
  Start();
  auto gate = Connect("127.0.0.11");
  // A template request (not served yet) and an action without a layout: logged and
  // dropped, no answer.
  ASSERT_TRUE(gate->SendData({'y', 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x03}));
  EXPECT_TRUE(Wait("Acao y descartada: tratamento nao disponivel\n")) << Out();
  ASSERT_TRUE(gate->SendData({'?'}));
  EXPECT_TRUE(Wait("IDENTIFICADOR = 3F\n")) << Out();
  sim::Frame none;
  EXPECT_FALSE(gate->ReadData(&none, 300)) << Hex(none.data);
  // An unexpected reply to a Y answer raises notice 30 and the machine rests.
  EXPECT_EQ(Hex(Exchange(*gate, sim::BuildV("000100000001", Now(), {}))), "59 30 00 99 00 00 ");
  ASSERT_TRUE(gate->SendData({'}'}));
  EXPECT_TRUE(WaitQuery("SELECT codigo FROM cp_bn", "30")) << Out();
  // The terminal is still served.
  EXPECT_EQ(Hex(Exchange(*gate, sim::BuildV("000100000098", Now(), {}))), "59 32 00 99 00 ");
}

}  // namespace
}  // namespace vonel
