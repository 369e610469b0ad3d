// The reference database under its two login roles, on copies of the test template:
//
//   RightsTest          what each role may do: run its part of the server's catalogue and
//                       read what the scanner's cursors name; the operators' role, queue
//                       commands and read their outcome; nothing else
//   ReferenceDbTest     every operation of the server's catalogue, run by the server's own
//                       code on its real accounts, ends without a database error; a person
//                       whose record cannot be built is that person's error; the access-
//                       record write-back waits for a row another session holds
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "server/access/access_record.h"
#include "server/access/terminal_info.h"
#include "server/db/access_query.h"
#include "server/db/benefit_ops.h"
#include "server/db/catalogue_calls.h"
#include "server/db/catalogue_test_support.h"
#include "server/db/command_ops.h"
#include "server/db/event_ops.h"
#include "server/db/pending_scan.h"
#include "server/db/person_ops.h"
#include "server/db/record_block_ops.h"
#include "server/db/template_ops.h"
#include "server/db/terminal_ops.h"
#include "tests/support/pg_fixture.h"

namespace vonel {
namespace {

using namespace std::string_literals;
using pgtest::PgConn;
using pgtest::PgError;
using pgtest::RequirePgEnv;
using pgtest::ScratchDb;

// The SQLSTATE a statement fails with, or "ok".
std::string Outcome(PGconn* conn, const std::string& sql) {
  try {
    pgtest::Exec(conn, sql);
    return "ok";
  } catch (const PgError& error) {
    return error.sqlstate();
  }
}

PgConn ConnectAs(const ScratchDb& db, const std::string& role) {
  const auto& env = RequirePgEnv();
  return role == env.main_user ? pgtest::Connect(db.uri(), env.main_user, env.main_password)
                               : pgtest::Connect(db.uri(), env.second_user, env.second_password);
}

// The functions the server calls on the fixed contexts (second account); the main account
// calls every function of the catalogue but the last two.
const std::set<std::string> kSecondAccount = {"sqlident_conex", "sqlget_dh", "sqlentrada_nodar",
                                              "sqlsit_coletor", "p_gerdigital2"};
const std::set<std::string> kSecondAccountOnly = {"sqlsit_coletor", "p_gerdigital2"};

// What one role tried, as the attack on a table a login could make: each is refused.
TEST(RightsTest, NeitherRoleWritesTheLogsThePeopleTheSettingsOrASequence) {
  ScratchDb db;
  const auto& env = RequirePgEnv();
  const char* statements[] = {
      "DELETE FROM passagem",
      "UPDATE passagem SET cod_acesso = 1",
      "INSERT INTO passagem (origem, registro) VALUES ('dam00', 'x')",
      "TRUNCATE passagem",
      "DELETE FROM pessoa WHERE matricula = '000100000001'",
      "UPDATE pessoa SET status = '0'",
      "INSERT INTO pessoa (matricula, nome, grupo) VALUES ('000100000077', 'X', '001')",
      "SELECT count(*) FROM pessoa",
      "UPDATE parametro SET valor = '0' WHERE chave = 'SENHA_DESLOCAMENTO'",
      "DELETE FROM parametro",
      "INSERT INTO parametro (chave, valor) VALUES ('X', '1')",
      "SELECT setval('passagem_id_seq', 1)",
      "SELECT nextval('passagem_id_seq')",
      "ALTER SEQUENCE passagem_id_seq RESTART",
      "ALTER TABLE passagem ADD CHECK (false)",
      "CREATE TABLE passagem2 (id integer)",
      "CREATE FUNCTION sqlget_dh(x integer) RETURNS integer LANGUAGE sql AS 'SELECT 1'",
      // the helpers behind the catalogue are not callable either
      "SELECT aux_grava_passagem('dam00', 'x', 1)",
      "SELECT aux_grava_resumo(repeat('0', 81), '', NULL)",
  };
  for (const std::string& role : {env.main_user, env.second_user}) {
    PgConn conn = ConnectAs(db, role);
    for (const char* sql : statements) {
      EXPECT_EQ(Outcome(conn.get(), sql), "42501") << role << ": " << sql;
    }
  }
  EXPECT_EQ(db.QueryValue("SELECT count(*) FROM passagem"), "0"s);
  EXPECT_EQ(db.QueryValue("SELECT valor FROM parametro WHERE chave = 'SENHA_DESLOCAMENTO'"), "17"s);
}

TEST(RightsTest, OnlyTheSecondAccountReadsWhatTheScannerCursorsName) {
  ScratchDb db;
  const auto& env = RequirePgEnv();
  PgConn causu = ConnectAs(db, env.second_user);
  PgConn nodar = ConnectAs(db, env.main_user);
  for (const char* cursor : kPendingCursors) {
    EXPECT_EQ(Outcome(causu.get(), cursor), "ok") << cursor;
    EXPECT_EQ(Outcome(nodar.get(), cursor), "42501") << cursor;
  }
  // Only the columns the cursors name.
  EXPECT_EQ(Outcome(causu.get(), "SELECT parametro FROM cp_nb"), "42501");
  EXPECT_EQ(Outcome(causu.get(), "SELECT pendentes FROM dig002"), "42501");
  EXPECT_EQ(Outcome(causu.get(), "SELECT end_ip FROM pend_on003"), "42501");
  EXPECT_EQ(Outcome(causu.get(), "UPDATE cp_nb SET st = '0'"), "42501");
}

// Each account may run exactly the functions of the server's catalogue it calls them
// under, each running as the owner with a fixed search_path; the owner cannot log in.
TEST(RightsTest, EachAccountRunsItsPartOfTheCatalogueAsTheOwner) {
  ScratchDb db;
  const auto& env = RequirePgEnv();
  PgConn admin = pgtest::Connect(env.admin + " dbname=" + db.name());
  auto value = [&](const std::string& sql) { return pgtest::QueryValue(admin.get(), sql); };
  std::set<std::string> catalogue = {"sqlident_conex"};
  for (const CallSpec* call_spec : calls::kAll) catalogue.insert(call_spec->function);
  for (const std::string& name : catalogue) {
    SCOPED_TRACE(name);
    const std::string proc = "(SELECT oid FROM pg_proc WHERE proname = '" + name +
                             "' AND pronamespace = 'public'::regnamespace)";
    const bool main = !kSecondAccountOnly.count(name);
    const bool second = kSecondAccount.count(name) > 0;
    EXPECT_EQ(
        value("SELECT has_function_privilege('" + env.main_user + "', " + proc + ", 'EXECUTE')"),
        main ? "t"s : "f"s);
    EXPECT_EQ(
        value("SELECT has_function_privilege('" + env.second_user + "', " + proc + ", 'EXECUTE')"),
        second ? "t"s : "f"s);
    EXPECT_EQ(value("SELECT prosecdef AND 'search_path=public, pg_temp' = ANY(proconfig)"
                    " AND proowner::regrole::text = '\"VONEL_DONO\"' FROM pg_proc"
                    " WHERE oid = " +
                    proc),
              "t"s);
  }
  // Nothing else of the schema can be run by either account.
  std::string list;
  for (const std::string& name : catalogue) list += (list.empty() ? "'" : ", '") + name + "'";
  EXPECT_EQ(value("SELECT string_agg(proname, ', ') FROM pg_proc"
                  " WHERE pronamespace = 'public'::regnamespace AND proname NOT IN (" +
                  list + ") AND (has_function_privilege('" + env.main_user +
                  "', oid, 'EXECUTE') OR has_function_privilege('" + env.second_user +
                  "', oid, 'EXECUTE'))"),
            std::nullopt);
  EXPECT_EQ(value("SELECT count(*) FROM pg_class WHERE relnamespace = "
                  "'public'::regnamespace AND relowner <> '\"VONEL_DONO\"'::regrole"),
            "0"s);
  EXPECT_EQ(value("SELECT rolcanlogin FROM pg_roles WHERE rolname = 'VONEL_DONO'"), "f"s);
}

// The operators' role queues commands and reads them and the server's notices, through its
// function and views only; the server's accounts cannot take that way.
TEST(RightsTest, OperatorsQueueCommandsAndReadTheirOutcomeOnly) {
  ScratchDb db;
  const auto& env = RequirePgEnv();
  PgConn operador = pgtest::Connect(env.admin + " dbname=" + db.name());
  pgtest::Exec(operador.get(), "SET ROLE \"VONEL_OPERADOR\"");
  EXPECT_EQ(Outcome(operador.get(), "SELECT enfileira_comando('127.0.0.11', 1)"), "ok");
  EXPECT_EQ(pgtest::QueryValue(operador.get(), "SELECT situacao FROM comando_situacao"),
            "pendente"s);
  EXPECT_EQ(Outcome(operador.get(), "SELECT * FROM aviso_servidor"), "ok");
  const char* refused[] = {
      "INSERT INTO cp_nb (end_ip, comando) VALUES ('127.000.000.011', '01')",
      "UPDATE cp_nb SET st = '0'",
      "SELECT * FROM cp_nb",
      "SELECT * FROM cp_bn",
      "SELECT * FROM pessoa",
      "SELECT * FROM sqlolha_alarme_tcp('127.000.000.011')",
      "SELECT aux_end_ip('1.2.3.4')",
  };
  for (const char* sql : refused) EXPECT_EQ(Outcome(operador.get(), sql), "42501") << sql;
  for (const std::string& role : {env.main_user, env.second_user}) {
    PgConn conn = ConnectAs(db, role);
    EXPECT_EQ(Outcome(conn.get(), "SELECT enfileira_comando('127.0.0.11', 1)"), "42501") << role;
    EXPECT_EQ(Outcome(conn.get(), "SELECT * FROM comando_situacao"), "42501") << role;
  }
  EXPECT_EQ(db.QueryValue("SELECT count(*) FROM cp_nb"), "1"s);
  EXPECT_EQ(db.QueryValue("SELECT rolcanlogin FROM pg_roles WHERE rolname = 'VONEL_OPERADOR'"),
            "f"s);
}

// The server's operations on the reference database, through a pool whose terminal
// contexts log on as the main account and whose fixed contexts as the second one.
class ReferenceDbTest : public cattest::CatalogueDbTest {
 protected:
  ReferenceDbTest() : CatalogueDbTest(2) {}
  void SetUp() override {
    CatalogueDbTest::SetUp();
    ASSERT_GT(pool_->AttachTerminal(1), 1);  // the second context, for the template query
    for (int fixed = 0; fixed < 3; ++fixed)
      ASSERT_EQ(pool_->OpenSession(Account::kSecond, fixed), 1);
    log_.Clear();
  }
  // The error events reported so far (each database error is one).
  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    for (const auto& e : log_.events()) {
      if (e.level == kLevelError) errors.push_back(e.text);
    }
    return errors;
  }
};

// A summary of the access record for the write-back (81 characters), as the server builds
// it: status, position, passage date and time DDMMYY hhmm, terminal.
std::string Summary(const std::string& matricula, char status, const std::string& position,
                    const std::string& when, const std::string& terminal) {
  return matricula + status + position + "001" + when + terminal + "0" + "0000000000" + "00" +
         std::string(12, '0') + std::string(10, ' ') + "001";
}

TEST_F(ReferenceDbTest, EveryOperationOfTheCatalogueRunsUnderItsAccount) {
  db_->Exec("INSERT INTO cp_nb (end_ip, comando) VALUES ('127.000.000.011', '01')");
  db_->Exec(
      "INSERT INTO pend_on003 (end_ip, ns, identificador, hor_exp) VALUES "
      "('127.000.000.011', 1, '20121231235959', 24)");
  const std::string ana = "000100000001";
  const std::string now = "1712260930";
  const std::string passage = ana + now + "99" + "01" + "0" + "127.000.000.011" + "00" + "1";
  const std::string block = std::string(1, static_cast<char>(passage.size())) + passage;
  AccessRecord record;
  Regisnovo regisnovo;
  RegisHA regisha;
  TerminalInfo info;
  uint8_t band[28];
  uint8_t bcd[7];
  std::string text, text2;
  char level = 0;
  PendingLists lists;
  SmartUpdate smart;
  PendingIdentification ident;
  TemplateAreas areas;
  std::string position;
  uint8_t coercion = 1;
  TemplateUpload upload;
  upload.matricula = "000100000026";
  upload.templates[0] = std::string(18, 'A');
  upload.num_dedo = "1";
  std::string nivel = "01";
  PendingAnswer answer{"0", "0000000300",     "127.000.000.011", 10,
                       20,  "31121312000000", "000000",          "16"};
  const std::string notice =
      "127.000.000.011"
      "28"
      "1" +
      now + ana + std::string(8, ' ');

  struct Op {
    const char* name;
    std::function<int32_t()> run;
  };
  const std::vector<Op> ops = {
      {"cons_terminal", [&] { return cons_terminal(0, "127.000.000.011", "171226", &info); }},
      {"cons_tab_acesso",
       [&] {
         AccessQuery q{ana, 3, '3', &position, &coercion};
         return cons_tab_acesso(0, q, &record, &regisnovo, &regisha);
       }},
      {"ver_feriado", [&] { return ver_feriado(0, "251226", "001"); }},
      {"ver_grp_set", [&] { return ver_grp_set(0, "127.000.000.011", "001", band); }},
      {"cons_lista_branca", [&] { return cons_lista_branca(0, ana, &text); }},
      {"cons_sad_bloq", [&] { return cons_sad_bloq(0, "0001", "4"); }},
      {"cons_sad_excecoes", [&] { return cons_sad_excecoes(0, ana); }},
      {"cons_tipo_bloq", [&] { return cons_tipo_bloq(0, "0", "1"); }},
      {"cons_tipo_excecoes", [&] { return cons_tipo_excecoes(0, ana); }},
      {"ver_fncmat", [&] { return ver_fncmat(0, "000100000021", 1); }},
      {"proc_mat_veic",
       [&] { return proc_mat_veic(0, "000100000020", "0A1B2C3D4E5F", &text, &text2); }},
      {"at_credlog", [&] { return at_credlog(0, ana, "2026121709300A", 0); }},
      {"lim_min_tempo", [&] { return lim_min_tempo(0, ana, now, 0); }},
      {"sqlver_matnodar_tcp",
       [&] {
         return sqlver_matnodar_tcp(0, "000100000036", "127.000.000.011", "21", band, &text);
       }},
      {"sqlcons_contplanta", [&] { return sqlcons_contplanta(0, "000100000032", "001", &text); }},
      {"at_tab_acesso_intj",
       [&] {
         return at_tab_acesso_intj(0, Summary(ana, '0', "03", now, "127.000.000.011"), position,
                                   std::string(48, '0') + "010106000000");
       }},
      {"at_tab_acesso",
       [&] { return at_tab_acesso(0, Summary(ana, '0', "03", now, "127.000.000.011"), ""); }},
      {"at_tab_datahora",
       [&] { return at_tab_datahora(0, ana + std::string(48, '0') + "010106000000"); }},
      {"grava_cp_novell",
       [&] { return grava_cp_novell(0, "127.000.000.011", "0010" + std::string(15, ' ')); }},
      {"avisa_cpbb_novell", [&] { return avisa_cpbb_novell(0, notice); }},
      {"ler_info_bloq", [&] { return ler_info_bloq(0, "SAD", &text); }},
      {"get_dh", [&] { return get_dh(0, bcd); }},
      {"get_dh (status context)", [&] { return get_dh_on(FixedContext::kStatus, bcd); }},
      {"ver_fusohor", [&] { return ver_fusohor(0, "127.000.000.011", &text); }},
      {"sqlnivel_geomoksag",
       [&] { return sqlnivel_geomoksag(0, "127.000.000.012", "00", "00", &text); }},
      {"olha_o_alarme",
       [&] {
         text = "127.000.000.011";
         return olha_o_alarme(0, &text, &text2);
       }},
      {"olha_overwrite",
       [&] {
         text = "127.000.000.011";
         return olha_overwrite(0, &text, 1, &text2);
       }},
      {"olha_pend_on", [&] { return olha_pend_on(0, "127.000.000.011", &lists); }},
      {"olha_pend_off", [&] { return olha_pend_off(0, "127.000.000.011", &lists); }},
      {"olha_list_limp", [&] { return olha_list_limp(0, "127.000.000.011", &lists); }},
      {"olha_list_digital", [&] { return olha_list_digital(0, "127.000.000.012", &lists); }},
      {"atu_pendon002 (0)", [&] { return atu_pendon002(0, 0, "0", 10, "127.000.000.011", 0); }},
      {"atu_pendon002 (1)", [&] { return atu_pendon002(0, 1, "0", 10, "127.000.000.011", 0); }},
      {"atu_pendon002 (2)", [&] { return atu_pendon002(0, 2, "0", 10, "127.000.000.011", 1); }},
      {"atu_pendon002 (3)", [&] { return atu_pendon002(0, 3, "0", 10, "127.000.000.011", 1); }},
      {"sqlatu_geral2",
       [&] { return sqlatu_geral2(0, "127.000.000.016", notice, "3", "010101000000"); }},
      {"olha_o_alarme (reload)",
       [&] { return olha_o_alarme_recarga(0, "127.000.000.016", notice, "010101000000", 2); }},
      {"atualiz_forcada",
       [&] { return atualiz_forcada(0, "127.000.000.016", "01010", "010101000000", notice); }},
      {"sqlatu_pendon002_onoff",
       [&] { return sqlatu_pendon002_onoff(0, notice, 10, "127.000.000.011", 20); }},
      {"sqlatu2_pendon002",
       [&] { return sqlatu2_pendon002(0, notice, "0", 10, "127.000.000.011"); }},
      {"ins_alarme_nodar",
       [&] {
         return ins_alarme_nodar(0,
                                 "127.000.000.011"
                                 "57"
                                 "1" +
                                     now + "3",
                                 &text);
       }},
      {"ins_sit_entradas (terminal)",
       [&] {
         return ins_sit_entradas(0,
                                 "127.000.000.011"
                                 "171226093000"
                                 "0" +
                                     std::string(29, '0') + "0" + std::string(29, '1'),
                                 2);
       }},
      {"ins_sit_entradas (status context)",
       [&] {
         return ins_sit_entradas(0,
                                 "127.000.000.011"
                                 "171226093000"
                                 "1" +
                                     std::string(29, '0') + "1" + std::string(29, '0'),
                                 1);
       }},
      {"sqlsit_coletor",
       [] {
         return sqlsit_coletor("1",
                               "127.000.000.011"
                               "0000"
                               "000.000.000.000"
                               "1"
                               "171226093000"
                               "1"
                               "00");
       }},
      {"le_atu_smart", [&] { return le_atu_smart(0, "31121312000000", &smart); }},
      {"grava_limpatu",
       [&] {
         return grava_limpatu(0, SmartStore::kUpdated,
                              "31121312000000"
                              "0000000300"
                              "171226"
                              "0930"
                              "127.000.000.011"
                              "0000",
                              5);
       }},
      {"at_cont_smartc",
       [&] {
         return at_cont_smartc(0,
                               ana +
                                   "03"
                                   "000" +
                                   now +
                                   "127.000.000.011"
                                   "00"
                                   "00" +
                                   std::string(10, ' ') +
                                   "0"
                                   "001",
                               "", 0, 1);
       }},
      {"sqller_atupendon2",
       [&] { return sqller_atupendon2(0, "31121312000000", "0", "127.000.000.011", &ident); }},
      {"sqlins_pendon007", [&] { return sqlins_pendon007(0, answer); }},
      {"sqlatu_atupendon",
       [&] {
         return sqlatu_atupendon(0, {"00", "0000000500", "127.000.000.021", 10, "15061512300000",
                                     "171226093000", "16"});
       }},
      {"proc_mat_mens", [&] { return proc_mat_mens(0, "000100000040", &text); }},
      {"lista_beneficio", [&] { return lista_beneficio(0, "127.000.000.014", &text, &text2); }},
      {"cons_tab_acesso_benef", [&] { return cons_tab_acesso_benef(0, "24", ana, &text, &text2); }},
      {"at_tab_acesso_benef", [&] { return at_tab_acesso_benef(0, "24", ana + "19", ""); }},
      {"grava_off_auto", [&] { return grava_off_auto(0, passage, 1, true); }},
      {"grava_off_auto_benef", [&] { return grava_off_auto_benef(0, passage, 1); }},
      {"grava_devedor",
       [&] {
         return grava_devedor(0, ana + now +
                                     "99"
                                     "127.000.000.014"
                                     "Beneficio      "
                                     "1");
       }},
      {"grava_bloco_col", [&] { return grava_bloco_col(0, 0, block); }},
      {"grava_bloco_pend_smart",
       [&] {
         const std::string rec =
             "0000000300"
             "31121312000000"
             "22" +
             std::string(56, 'N');
         return grava_bloco_pend_smart(0, std::string(1, static_cast<char>(rec.size())) + rec, 1,
                                       "127.000.000.011");
       }},
      {"grava_bloco_backup_smart",
       [&] {
         const std::string rec = ana +
                                 "171226"
                                 "AABBCC"
                                 "01"
                                 "0"
                                 "127.000.000.020"
                                 "FF"
                                 "00"
                                 "010203"
                                 "05" +
                                 std::string(15, ' ');
         return grava_bloco_backup_smart(0, std::string(1, static_cast<char>(rec.size())) + rec);
       }},
      {"cad_digital_tab", [&] { return cad_digital_tab(0, 1, upload, &nivel); }},
      {"ident_nivel_templ", [&] { return ident_nivel_templ(0, false, "000100000026", &level); }},
      {"procura_template",
       [&] { return procura_template(0, "000100000025", '3', 3, true, &areas); }},
      {"cons_template",
       [&] { return cons_template(0, "000100000025", '3', 3, false, &areas, &text); }},
      {"sqlload_listadig",
       [&] { return sqlload_listadig(0, "000100000025", "127.000.000.012", "0"); }},
      {"sqlfim_Ldig", [&] { return sqlfim_Ldig(0, "127.000.000.012", "0"); }},
      {"p_gerdigital2", [] { return p_gerdigital2(); }},
  };
  for (const Op& op : ops) {
    SCOPED_TRACE(op.name);
    log_.Clear();
    const int32_t result = op.run();
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    EXPECT_NE(result, -1);
    EXPECT_EQ(DbErrorCount.load(), 0u);
  }
  // The scanner, on the pending context.
  db_->Exec(
      "INSERT INTO cp_nb (end_ip, comando) VALUES ('127.000.000.015', '01');"
      "INSERT INTO pend_on005 (end_ip, ns, identificador, atu) VALUES "
      "('127.000.000.015', 2, '20121231235959', '3')");
  auto work = std::make_unique<PendingWork>();
  work->lecpnbpend(*pool_);
  EXPECT_EQ(work->indicator(), 2);
  EXPECT_EQ(work->Mask("127.000.000.015", 1), 0x09);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// An operation of several calls whose later call fails leaves nothing of the earlier ones:
// the notice written first is not there to be written again when the server retries.
TEST_F(ReferenceDbTest, OperationsOfSeveralCallsAreAllOrNothing) {
  const std::string notice =
      "127.000.000.011"
      "19"
      "8" +
      std::string(30, '5');
  DefineFailing(calls::sqlatu2_pendon002);
  DefineFailing(calls::sqlatu_pendon002_onoff);
  DefineFailing(calls::sqlapl_dig002);
  db_->Exec("UPDATE terminal SET recarga = '1' WHERE end_ip = '127.000.000.016'");
  EXPECT_LT(sqlatu2_pendon002(0, notice, "0", 10, "127.000.000.011"), 0);
  EXPECT_LT(sqlatu_pendon002_onoff(0, notice, 10, "127.000.000.011", 20), 0);
  EXPECT_LT(olha_o_alarme_recarga(0, "127.000.000.016", notice, "010101000000", 2), 0);
  EXPECT_EQ(db_->QueryValue("SELECT count(*) FROM cp_bn"), "0"s);
  EXPECT_EQ(db_->QueryValue("SELECT recarga || (SELECT count(*) FROM atu_forcada) FROM terminal"
                            " WHERE end_ip = '127.000.000.016'"),
            "10"s);
  EXPECT_EQ(pool_->state(1), ContextState::kFree);  // F: given back free
}

// A person whose record cannot be built (here, rows written past the constraints) gets -1
// from the consultation: that person's error, counted by the terminal's retries, not a
// database error that would count towards the server's fail-fast state.
TEST_F(ReferenceDbTest, ARecordThatCannotBeBuiltIsThatPersonsErrorOnly) {
  db_->Exec(
      "ALTER TABLE pessoa DROP CONSTRAINT pessoa_refeicao_chave_check;"
      "UPDATE pessoa SET refeicao_chave = 'ÇÇÇÇÇÇÇÇÇÇ' WHERE matricula = '000100000002'");
  AccessRecord record;
  Regisnovo regisnovo;
  RegisHA regisha;
  std::string position = "x";
  uint8_t coercion = 0;
  for (int presentation = 0; presentation < 3; ++presentation) {
    AccessQuery q{"000100000002", 0, '3', &position, &coercion};
    EXPECT_EQ(cons_tab_acesso(0, q, &record, &regisnovo, &regisha), -1);
    EXPECT_EQ(DbErrorCount.load(), 0u);
    EXPECT_EQ(pool_->state(1), ContextState::kFree);
  }
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  EXPECT_EQ(position, "x");  // nothing copied
  AccessQuery q{"000100000001", 0, '3', &position, &coercion};
  EXPECT_EQ(cons_tab_acesso(0, q, &record, &regisnovo, &regisha), 1);
}

// An operator's session holds Ana's row for a second (and blocks her in it) while a
// terminal writes her passage back: the write-back waits, then succeeds, and the status
// the operator set survives it.
TEST_F(ReferenceDbTest, WriteBackWaitsForARowHeldAMomentAndKeepsTheOperatorsChange) {
  // The operator works as the superuser, through the socket (a later dbname wins).
  PgConn session = pgtest::Connect(RequirePgEnv().admin + " dbname=" + db_->name());
  pgtest::Exec(session.get(),
               "BEGIN; UPDATE pessoa SET status = '1' WHERE matricula = '000100000001'");
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    pgtest::Exec(session.get(), "COMMIT");
  });
  const auto start = std::chrono::steady_clock::now();
  const int32_t r =
      at_tab_acesso_intj(0, Summary("000100000001", '0', "03", "1712260930", "127.000.000.011"), "",
                         std::string(48, '0') + "010106000000");
  const auto waited = std::chrono::steady_clock::now() - start;
  release.join();
  EXPECT_EQ(r, 0);
  EXPECT_GE(waited, std::chrono::milliseconds(900));
  EXPECT_EQ(db_->QueryValue("SELECT status || posicao || ult_terminal || ult_passagem FROM pessoa"
                            " WHERE matricula = '000100000001'"),
            "103127.000.000.0112026-12-17 09:30:00"s);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// One badge used at eight terminals at once: every write-back waits its turn and succeeds,
// and the last passage stored is the latest one, whatever the order they arrive in.
TEST(WriteBackTest, PassagesOfOneBadgeAtSeveralTerminalsAllWriteBack) {
  ScratchDb db;
  const auto& env = RequirePgEnv();
  constexpr int kTerminals = 8;
  std::vector<int32_t> results(kTerminals, 99);
  std::vector<std::thread> threads;
  for (int i = 0; i < kTerminals; ++i) {
    threads.emplace_back([&, i] {
      PgConn conn = pgtest::Connect(db.uri(), env.main_user, env.main_password);
      // Minutes 09:37 .. 09:30, terminals .011 .. .018, the latest first.
      const std::string minute = std::to_string(37 - i);
      const std::string terminal = "127.000.000.0" + std::to_string(11 + i);
      const std::string summary =
          Summary("000100000001", '0', "0" + std::to_string(i), "17122609" + minute, terminal);
      for (int k = 0; k < 20; ++k) {
        results[i] = std::stoi(
            pgtest::QueryValue(conn.get(), "SELECT retorno FROM sqlat_tab_acesso_intj2('" +
                                               summary + "', '', NULL)")
                .value_or("99"));
        if (results[i] != 0) break;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(results, std::vector<int32_t>(kTerminals, 0));
  EXPECT_EQ(db.QueryValue("SELECT posicao || ult_terminal || ult_passagem FROM pessoa"
                          " WHERE matricula = '000100000001'"),
            "00127.000.000.0112026-12-17 09:37:00"s);
}

// The last benefit credit of one person spent by eight terminals at once (their sessions
// held back together by a lock on her row, then let go): exactly one spends it, the others
// are told none is left (-2, the server then charges the person); the credit log of the
// table holds one change.
TEST(BenefitCreditTest, LastCreditSpentAtOnceIsSpentExactlyOnce) {
  ScratchDb db;
  const auto& env = RequirePgEnv();
  const std::string ursula = "000100000023";  // one credit left in table 24
  PgConn hold = pgtest::Connect(env.admin + " dbname=" + db.name());
  pgtest::Exec(hold.get(), "BEGIN; SELECT 1 FROM beneficio_credito WHERE matricula = '" + ursula +
                               "' FOR UPDATE");
  constexpr int kTerminals = 8;
  std::vector<int32_t> results(kTerminals, 99);
  std::vector<std::thread> threads;
  std::atomic<int> connected{0};
  for (int i = 0; i < kTerminals; ++i) {
    threads.emplace_back([&, i] {
      PgConn conn = pgtest::Connect(db.uri(), env.main_user, env.main_password);
      connected.fetch_add(1);
      results[i] = std::stoi(pgtest::QueryValue(conn.get(),
                                                "SELECT retorno FROM "
                                                "sqlat_tab_benef2('24', '" +
                                                    ursula + "00', 'REFEITORIO')")
                                 .value_or("99"));
    });
  }
  while (connected.load() < kTerminals) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // all are waiting on the row
  pgtest::Exec(hold.get(), "COMMIT");
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::count(results.begin(), results.end(), 0), 1);
  EXPECT_EQ(std::count(results.begin(), results.end(), -2), kTerminals - 1);
  EXPECT_EQ(
      db.QueryValue("SELECT creditos FROM beneficio_credito WHERE matricula = '" + ursula + "'"),
      "0"s);
  EXPECT_EQ(db.QueryValue("SELECT count(*) || ' ' || min(creditos_antes) || ' ' || min(creditos) "
                          "FROM beneficio_log WHERE matricula = '" +
                          ursula + "'"),
            "1 1 0"s);
}

}  // namespace
}  // namespace vonel
