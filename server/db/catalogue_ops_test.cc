// Operations of the catalogue against stand-in functions in a scratch database: the
// values that go in (cut to their widths), the outputs that come back, NULL outputs,
// and each operation's result handling. Terminals, persons, benefits, record blocks.
#include <gtest/gtest.h>

#include <functional>

#include "server/db/benefit_ops.h"
#include "server/db/catalogue_calls.h"
#include "server/db/catalogue_test_support.h"
#include "server/db/person_ops.h"
#include "server/db/record_block_ops.h"
#include "server/db/terminal_ops.h"

namespace vonel {
namespace {

using cattest::CatalogueDbTest;

class CatalogueOpsTest : public CatalogueDbTest {
 protected:
  void SetUp() override {
    CatalogueDbTest::SetUp();
    // Runs after the base SetUp because the scratch database that receives the table only exists
    // once that SetUp has run.
    CreateSeen();
  }
};

// Flattens the compared TerminalInfo fields into one 18-character string: 1 type, 3 group, 1
// family, 3 plant, 6 flags, 2 setting_a and 2 setting_b. A whole expected row can then be compared
// at once.
std::string Fields(const TerminalInfo& t) {
  std::string s;
  s += t.terminal_type;
  s.append(t.default_group, 3);
  s += t.template_family;
  s.append(t.plant, 3);
  s += {t.store_directly,      t.meal_direction_mode, t.meal_direction_mode2,
        t.meal_interval_check, t.workday_band_check,  t.further_flag};
  s.append(t.setting_a, 2);
  s.append(t.setting_b, 2);
  return s;
}

TEST_F(CatalogueOpsTest, TerminalLookupSplitsTheTextOrGivesDefaults) {
  Define(calls::sqlcons_term_fer_tcp418, R"(
    INSERT INTO seen(args) VALUES (cend_ip || '|' || cdatafer);
    retorno := 1; cbuf := '3ABC4PLT12345xyzwQ';
    IF cdatafer = 'FERIAD' THEN retorno := 2;
    ELSIF cdatafer = 'NULO00' THEN cbuf := NULL;
    ELSIF cdatafer = 'ZERO00' THEN retorno := 0;
    ELSIF cdatafer = 'CURTO0' THEN cbuf := '5DEF6';
    END IF;)");
  struct Case {
    const char* data;
    int32_t result;
    const char* fields;  // type group family plant 5 flags further setting_a setting_b
    uint8_t holiday;
  };
  // In the first row, "3ABC4PLT12345xyzwQ" splits as type 3, group ABC, family 4, plant PLT, flags
  // 1 to 5 and further flag Q. The four characters xyzw show up in no compared field. Results NULL
  // and 0 both give -1 with the all-default row; the short buffer keeps result 1 and fills the
  // rest with '0'.
  const Case cases[] = {
      {"010124", 1, "3ABC4PLT12345Q0000", 0},
      {"FERIAD", 2, "3ABC4PLT12345Q0000", 1},
      {"NULO00", -1, "100000000000000000", 0},
      {"ZERO00", -1, "100000000000000000", 0},
      {"CURTO0", 1,
       "5DEF6000000000"
       "0000",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    TerminalInfo info;
    // These are set to values that differ from every expected row, so each row proves the
    // operation overwrites them, including resetting holiday to 0.
    info.holiday = 1;
    info.terminal_type = '~';
    EXPECT_EQ(cons_terminal(0, "010.001.020.005-and-more", c.data, &info), c.result);
    EXPECT_EQ(Fields(info), c.fields);
    EXPECT_EQ(info.holiday, c.holiday);
  }
  EXPECT_TRUE(log_.Has("cons_terminal: cBuf curto \"5DEF6\", nt = 0"));
  // The 20 kept characters of the IP, the '|' and the 6-character date make up the 27 compared
  // characters.
  EXPECT_EQ(Seen().substr(0, 27), "010.001.020.005-and-|010124");  // cEnd_Ip cut to 20
}

TEST_F(CatalogueOpsTest, NoticesHeldRequestsAndBlockingInformation) {
  // Notices starting with "ruim" get a negative semaphore result and map to -1; other notices get
  // 3, which comes back as 0.
  Define(calls::sqlavisa_cpbb_novell_tcp, R"(
    INSERT INTO seen(args) VALUES (pt_aviso);
    nretsem := CASE WHEN pt_aviso LIKE 'ruim%' THEN -5 ELSE 3 END;)");
  Define(calls::sqlgrava_cp_novell_tcp, "retorno := length(registro) + length(cend_ip);");
  Define(calls::sqlle_info_bloq, R"(
    retorno := 1; registro := CASE cnomebloq WHEN 'SAD' THEN '0312345678901' END;)");
  Define(calls::sqlfuso_horario_tcp2, R"(
    nretorno := 4; cdata := CASE WHEN cend_ip = 'sem' THEN NULL ELSE '010124 1200' END;)");
  Define(calls::sqlnivel_geomoksag, R"(
    retorno := CASE WHEN cbb = 'NE' THEN -1 ELSE 2 END;
    cbio := CASE WHEN cnodar = 'N' THEN NULL ELSE cbb || cnodar END;)");

  std::string notice(60, 'n');
  EXPECT_EQ(avisa_cpbb_novell(0, notice), 0);
  EXPECT_EQ(Seen(), std::string(50, 'n'));  // pt_aviso cut to 50
  EXPECT_EQ(avisa_cpbb_novell(0, "ruim"), -1);
  EXPECT_EQ(grava_cp_novell(0, std::string(30, 'e'), std::string(45, 'r')), 60);

  std::string registro = "antes";
  EXPECT_EQ(ler_info_bloq(0, "SAD", &registro), 1);
  EXPECT_EQ(registro, "0312345678");  // cut to 10
  registro = "antes";
  EXPECT_EQ(ler_info_bloq(0, "TIPO", &registro), 1);
  EXPECT_EQ(registro, "antes");  // NULL is never copied

  std::string data = "antes";
  EXPECT_EQ(ver_fusohor(0, "sem", &data), -1);
  EXPECT_EQ(data, "antes");
  EXPECT_EQ(ver_fusohor(0, "010.001.020.005", &data), 4);
  EXPECT_EQ(data, "010124 1200");

  std::string bio = "x";
  EXPECT_EQ(sqlnivel_geomoksag(0, "010.001.020.005", "00", "N", &bio), 2);
  EXPECT_EQ(bio, "00");  // NULL level: the default
  EXPECT_EQ(sqlnivel_geomoksag(0, "010.001.020.005", "04", "1", &bio), 2);
  EXPECT_EQ(bio, "041");
  bio = "x";
  // A -1 result leaves the output as it was.
  EXPECT_EQ(sqlnivel_geomoksag(0, "010.001.020.005", "NE", "1", &bio), -1);
  EXPECT_EQ(bio, "x");
  EXPECT_TRUE(log_.Has("nt = 0, nInd = 1"));
}

TEST_F(CatalogueOpsTest, DatabaseClockAsPackedBcd) {
  // Fourteen digits DDMMYYYYhhmmss are packed two per byte, so "31122024235958" becomes the 7
  // bytes 0x31 0x12 0x20 0x24 0x23 0x59 0x58.
  Define(calls::sqlget_dh, "data := '31122024235958';");
  uint8_t dh[7] = {};
  EXPECT_EQ(get_dh(0, dh), 0);
  EXPECT_EQ(std::vector<uint8_t>(dh, dh + 7),
            (std::vector<uint8_t>{0x31, 0x12, 0x20, 0x24, 0x23, 0x59, 0x58}));
  EXPECT_TRUE(log_.Has("Em OBTEM_DH, retorno nInd = 1"));

  // Read on the collector-status context, it is also what get_dh gives when no context
  // is free.
  ASSERT_EQ(pool_->OpenSession(Account::kSecond, 0), 1);
  Define(calls::sqlget_dh, "data := '01022025080910';");
  uint8_t fixed[7] = {};
  EXPECT_EQ(get_dh_on(FixedContext::kStatus, fixed), 0);
  // Taking terminal 0's home context leaves get_dh with no free context. It must then read through
  // the status context, which is why its bytes equal the fixed ones.
  ASSERT_EQ(pool_->TakeContext(0), 1);
  EXPECT_EQ(get_dh(0, dh), 0);
  EXPECT_EQ(std::vector<uint8_t>(dh, dh + 7), std::vector<uint8_t>(fixed, fixed + 7));
  EXPECT_EQ(dh[0], 0x01);
  // Context 1 is handed back as free so that the later get_dh calls use it again.
  pool_->ReleaseContext(1, ContextState::kFree);

  // A NULL date, a date of only 10 digits and one with non-digits are each rejected with -1 and
  // leave the caller's bytes untouched.
  for (const char* bad : {"NULL", "'3112202423'", "'311220242359xx'"}) {
    SCOPED_TRACE(bad);
    Define(calls::sqlget_dh, std::string("data := ") + bad + ";");
    uint8_t keep[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(get_dh(0, keep), -1);
    EXPECT_EQ(keep[6], 7);  // a bad date is not used
  }
  // A raised error gives -1 on both paths. Only the terminal path's log line carries the "nt = 0"
  // suffix.
  Define(calls::sqlget_dh, "RAISE EXCEPTION 'x';");
  EXPECT_EQ(get_dh_on(FixedContext::kStatus, fixed), -1);
  EXPECT_TRUE(log_.Has(" >>> ERRO em sqlget_dh"));
  EXPECT_EQ(get_dh(0, dh), -1);
  EXPECT_TRUE(log_.Has(" >>> ERRO em sqlget_dh nt = 0"));
}

// Each row redefines one stand-in and runs its operation.
struct OutputCase {
  const char* name;
  // Held by reference, so each row names one of the catalogue's own call specs without copying it.
  const CallSpec& call_spec;
  const char* body;
  std::function<void()> check;
};

TEST_F(CatalogueOpsTest, PersonRulesHandTheirOutputsOver) {
  uint8_t band[28];
  std::string text, flag;
  // Compares only the leading bytes given, so a case checks the written part and the first
  // untouched byte.
  auto bands_are = [&](std::vector<uint8_t> first) {
    EXPECT_EQ(std::vector<uint8_t>(band, band + first.size()), first);
  };
  // The rows cover these mappings. The band text "0800120013001800" becomes hour/minute byte pairs
  // 8,0 12,0 13,0 18,0, followed by a 0. A -1 result stays -1 and anything lower becomes -2. NULL
  // outputs or a zero result turn into 0 or -1. Inputs and outputs are cut, as in the 20-character
  // registration giving length 13 and 30 date characters giving 2*10 + 25 = 45.
  const OutputCase cases[] = {
      {"group bands", calls::sqlgrp_set_fx_tcp, "retorno := 3; cfaixa := '0800120013001800';",
       [&] {
         EXPECT_EQ(ver_grp_set(0, "ip", "001", band), 3);
         bands_are({8, 0, 12, 0, 13, 0, 18, 0, 0});
       }},
      {"group -1", calls::sqlgrp_set_fx_tcp, "retorno := -1; cfaixa := '99';",
       [&] { EXPECT_EQ(ver_grp_set(0, "ip", "001", band), -1); }},
      {"group below -1", calls::sqlgrp_set_fx_tcp, "retorno := -7; cfaixa := '99';",
       [&] { EXPECT_EQ(ver_grp_set(0, "ip", "001", band), -2); }},
      {"group NULL bands", calls::sqlgrp_set_fx_tcp, "retorno := 3; cfaixa := NULL;",
       [&] { EXPECT_EQ(ver_grp_set(0, "ip", "001", band), -1); }},
      {"vehicle", calls::sqlver_matvei2, "ret := 5; cvalidade := '311224235959'; cbloqvei := '12';",
       [&] {
         EXPECT_EQ(proc_mat_veic(0, "m", "ABC1234", &text, &flag), 5);
         EXPECT_EQ(text, "3112242359");
         EXPECT_EQ(flag, "1");
       }},
      {"vehicle NULL", calls::sqlver_matvei2, "ret := 5; cvalidade := NULL; cbloqvei := '1';",
       [&] { EXPECT_EQ(proc_mat_veic(0, "m", "ABC1234", &text, &flag), 0); }},
      {"vehicle 0", calls::sqlver_matvei2, "ret := 0; cvalidade := 'x'; cbloqvei := '1';",
       [&] { EXPECT_EQ(proc_mat_veic(0, "m", "ABC1234", &text, &flag), 0); }},
      {"plant", calls::sqlcons_contplanta, "retorno := 2; cdatahorav := '010124 0800';",
       [&] {
         EXPECT_EQ(sqlcons_contplanta(0, "m", "p", &text), 2);
         EXPECT_EQ(text, "010124 0800");
       }},
      {"plant NULL", calls::sqlcons_contplanta, "retorno := 2; cdatahorav := NULL;",
       [&] { EXPECT_EQ(sqlcons_contplanta(0, "m", "p", &text), 0); }},
      {"plant negative", calls::sqlcons_contplanta, "retorno := -3; cdatahorav := 'novo';",
       [&] {
         text = "antes";
         EXPECT_EQ(sqlcons_contplanta(0, "m", "p", &text), -3);
         EXPECT_EQ(text, "antes");
       }},
      {"list check widths", calls::sqlcon_lista_negra,
       "retorno := length(cmatric); mensagem := repeat('x', 300);",
       [&] {
         EXPECT_EQ(cons_lista_branca(0, std::string(20, '7'), &text), 13);
         EXPECT_EQ(text, std::string(200, 'x'));
       }},
      {"holiday", calls::sqlproc_fer2, "ret := CASE WHEN creg = '251224' THEN 1 ELSE 0 END;",
       [&] { EXPECT_EQ(ver_feriado(0, "251224", "PLT"), 1); }},
      {"function", calls::sqlver_funcmat, "nretorno := ncodfuncao;",
       [&] { EXPECT_EQ(ver_fncmat(0, "m", -3), -3); }},
      {"credit limit", calls::sqllim_tempo_cred2, "nretorno := ntipo * 10 + length(cdataref);",
       [&] { EXPECT_EQ(lim_min_tempo(0, "m", std::string(30, 'd'), 2), 45); }},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.name);
    Define(c.call_spec, c.body);
    // Filling with 0xEE before each row makes any byte the operation writes, including zeros,
    // visible to bands_are.
    std::fill(band, band + 28, 0xEE);
    c.check();
  }
}

TEST_F(CatalogueOpsTest, ProbedTablesAreUsedOnlyWhenTheyExist) {
  // Only CREDLOG is reported as existing, and each probed table name is recorded, so Seen shows
  // which probe ran before the insert.
  Define(calls::sqlexiste_tabela, R"(
    INSERT INTO seen(args) VALUES (ctabela);
    nretorno := CASE WHEN ctabela = 'CREDLOG' THEN 1 ELSE 0 END;)");
  Define(calls::sqlins_credlog, R"(
    INSERT INTO seen(args) VALUES (cmatric || '|' || cdataref || '|' || ntipo); nretorno := 9;)");
  Define(calls::sqlver_matnodar_tcp, "nretorno := 4; cfaixa := '0730'; claces := 'ABCDE';");
  EXPECT_EQ(at_credlog(0, "123456789012345", "010124", 3), 9);
  // The probe comes first, then the insert with the 15-character registration cut to 13.
  EXPECT_EQ(Seen(), "CREDLOG/1234567890123|010124|3");
  ClearSeen();
  // Only band[0] is 0xEE and the rest start at 0, so band[0] alone shows whether the band was
  // written.
  uint8_t band[28] = {0xEE};
  std::string laces = "antes";
  // With MATNODAR reported missing, the operation returns 0 and writes neither output.
  EXPECT_EQ(sqlver_matnodar_tcp(0, "m", "ip", "2", band, &laces), 0);  // no MATNODAR
  EXPECT_EQ(laces, "antes");
  EXPECT_EQ(band[0], 0xEE);
  Define(calls::sqlexiste_tabela, "nretorno := 1;");
  EXPECT_EQ(sqlver_matnodar_tcp(0, "m", "ip", "2", band, &laces), 4);
  // "ABCDE" is cut to 4 characters, and "0730" gives only the pair 7,30 before the zeros.
  EXPECT_EQ(laces, "ABCD");
  EXPECT_EQ(band[0], 7);
  EXPECT_EQ(band[1], 30);
  EXPECT_EQ(band[2], 0);  // a short band text: the rest is 0, and it is logged
  EXPECT_TRUE(log_.Has("sqlver_matnodar_tcp: faixa invalida \"0730\", nt = 0"));
}

TEST_F(CatalogueOpsTest, AccessRecordUpdatesSendTheirRecords) {
  Define(calls::sqlat_tab_acesso2,
         "INSERT INTO seen(args) VALUES (length(cregistro) || cposic); retorno := 1;");
  Define(calls::sqlat_tab_acesso_intj2,
         "INSERT INTO seen(args) VALUES (cposic || length(cregistro_dthora)); retorno := 2;");
  Define(calls::sqlat_tab_datahora,
         "INSERT INTO seen(args) VALUES (length(cregistro_dthora)); retorno := 3;");
  Define(calls::sqlat_tab_benef2,
         "INSERT INTO seen(args) VALUES (cindice || length(cregistro)); retorno := 4;");
  std::string rec(120, 'r');
  EXPECT_EQ(at_tab_acesso(0, rec, "P1"), 1);
  EXPECT_EQ(at_tab_acesso_intj(0, rec, "P2", rec), 2);
  EXPECT_EQ(at_tab_datahora(0, rec), 3);
  EXPECT_EQ(at_tab_acesso_benef(0, "123456", rec, "P"), 4);
  EXPECT_EQ(Seen(), "90P1/P275/90/12345100");
}

// Statements are prepared once per connection: after the session was lost and the
// supervisor opened a new one, the same operation prepares its statement again.
TEST_F(CatalogueOpsTest, OperationsWorkAgainOnAReopenedSession) {
  std::string message;
  ASSERT_EQ(cons_lista_branca(0, "000100000099", &message), 0);
  // Ending the server session behind context 1 makes the next call fail and marks that context
  // Suspect.
  ASSERT_TRUE(pgtest::TerminateBackend(pool_->context(1).session_id.load()));
  EXPECT_EQ(cons_lista_branca(0, "000100000099", &message), -1);
  EXPECT_EQ(pool_->state(1), ContextState::kSuspect);
  // The supervisor pass reopens the context. The next call must then prepare its statement on the
  // new connection.
  Heal();
  ASSERT_EQ(pool_->state(1), ContextState::kFree);
  message.clear();
  EXPECT_EQ(cons_lista_branca(0, "000100000099", &message), 0);
  EXPECT_EQ(message, "VISITANTE AUTORIZADO");
  EXPECT_EQ(DbErrorCount.load(), 0u);
}

TEST_F(CatalogueOpsTest, BenefitListAndCredits) {
  std::string lista = "antes", indice = "antes", creditos = "99", posic = "antes";
  Define(calls::sqlver_lista_b_tcp, "retorno := 7; clst := 'Almoco'; cind := '24';");
  EXPECT_EQ(lista_beneficio(0, "ip", &lista, &indice), 7);
  EXPECT_EQ(lista, "Almoco");
  EXPECT_EQ(indice, "24");
  EXPECT_TRUE(log_.Has("\n Nome da lista encontrada = Almoco, TAMANHO = 6"));
  // A NULL index gives 0 and leaves both outputs as they were, even though a list name came back.
  Define(calls::sqlver_lista_b_tcp, "retorno := 7; clst := 'Outra'; cind := NULL;");
  EXPECT_EQ(lista_beneficio(0, "ip", &lista, &indice), 0);
  EXPECT_EQ(lista, "Almoco");
  DefineFailing(calls::sqlver_lista_b_tcp);
  // A failing call is also reported as 0; only the error counter tells it apart from a NULL
  // output.
  EXPECT_EQ(lista_beneficio(0, "ip", &lista, &indice), 0);  // error result 0
  EXPECT_EQ(DbErrorCount.load(), 1u);
  Heal();

  struct Case {
    const char* body;
    int32_t result;
    const char* creditos;
    const char* posic;
    uint32_t count_after;  // from 1: reset only when both outputs came
  };
  // Result 0 is reported as 1, and the credits "12345" are cut to 2 characters. A NULL credits or
  // position output gives -2 and leaves the counter at 1, and a NULL position leaves posic
  // unchanged.
  const Case cases[] = {
      {"retorno := 0; ccreditos := '12345'; cposic := 'sala';", 1, "12", "sala", 0},
      {"retorno := 5; ccreditos := '34'; cposic := 'hall';", 5, "34", "hall", 0},
      {"retorno := 5; ccreditos := NULL; cposic := 'hall';", -2, "09", "hall", 1},
      {"retorno := 5; ccreditos := '34'; cposic := NULL;", -2, "04", "antes", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Define(calls::sqlcons_benef2, c.body);
    creditos = "99";
    posic = "antes";
    // The counter is set to 1 before each call so that the row shows whether the operation reset
    // it.
    DbErrorCount = 1;
    EXPECT_EQ(cons_tab_acesso_benef(0, "24", "m", &creditos, &posic), c.result);
    EXPECT_EQ(creditos, c.creditos);
    EXPECT_EQ(posic, c.posic);
    EXPECT_EQ(DbErrorCount.load(), c.count_after);
  }
}

// Builds a record block in which each record is preceded by one byte holding its length.
std::string Block(std::initializer_list<std::string> records) {
  std::string block;
  for (const std::string& r : records) {
    block += static_cast<char>(r.size());
    block += r;
  }
  return block;
}

TEST_F(CatalogueOpsTest, RecordBlocksAreStoredAndCommittedAsOne) {
  for (const CallSpec* call_spec :
       {&calls::sqlbloco_col_dam00_tcp, &calls::sqlbloco_col_dam01_tcp,
        &calls::sqlbloco_col_dam02_tcp, &calls::sqlbloco_col_dam03_tcp}) {
    // The function name, minus its 13-character "sqlbloco_col_" prefix, the type input and the
    // record length are recorded. A record equal to FALHA raises instead, to show the block is
    // rolled back.
    Define(*call_spec, std::string("IF creg = 'FALHA' THEN RAISE EXCEPTION 'falha'; END IF;"
                                   "INSERT INTO seen(args) VALUES ('") +
                           (call_spec->function + 13) +
                           ":' || ntipo || ':' || length(creg)); ret := 0;");
  }
  const std::string a45(45, 'a'), b60(60, 'b'), c99(99, 'c');
  struct Case {
    int type;
    std::string block;
    int32_t result;
    const char* stored;
  };
  // Type 0 goes to dam00, types 23, 31 and 32 to dam01, 36 to dam02 and 99 to dam03. The recorded
  // type follows the record length here: 45 gives 1, 60 gives 2, and other lengths give 3.
  const Case cases[] = {
      // A record is cut to the 97 characters of the longest passage record.
      {0, Block({a45, b60, c99}), 0, "dam00_tcp:1:45/dam00_tcp:2:60/dam00_tcp:3:97"},
      {23, Block({a45}), 0, "dam01_tcp:1:45"},
      {31, Block({a45}), 0, "dam01_tcp:1:45"},
      {32, Block({a45}), 0, "dam01_tcp:1:45"},
      {36, Block({"x"}), 0, "dam02_tcp:3:1"},
      {99, Block({b60}), 0, "dam03_tcp:2:60"},
      {5, Block({a45, b60}), 0, ""},            // skipped, still committed
      {0, Block({a45, "FALHA", b60}), -1, ""},  // all or nothing
      {0,
       Block({"abc"}) + "\x05"
                        "de",
       0, "dam00_tcp:3:3"},  // cut last record dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ClearSeen();
    DbErrorCount = 0;
    EXPECT_EQ(grava_bloco_col(0, c.type, c.block), c.result);
    EXPECT_EQ(Seen(), c.stored);
    // Heals any context left Suspect by the failing row so the next row starts on a free context.
    Heal();
  }
  EXPECT_TRUE(log_.Has("Tam = 45"));
  EXPECT_TRUE(log_.Has("DAM = " + b60));
  EXPECT_TRUE(
      log_.Has("grava_bloco_col: registro incompleto no fim do bloco (2 de 5 bytes), nt = 0"));
  EXPECT_TRUE(log_.Has("Erro na funcao sqlbloco_col_dam_tcp"));

  Define(calls::sqlbloco_pend_smart_tcp2,
         "INSERT INTO seen(args) VALUES (creg || ntip || cendip); ret := 0;");
  Define(calls::sqlbloco_backup_smart_tcp2, "INSERT INTO seen(args) VALUES (creg); ret := 0;");
  ClearSeen();
  // Each record is stored with the type 7 and the IP, giving "p1" + "7" + IP per record.
  EXPECT_EQ(grava_bloco_pend_smart(0, Block({"p1", "p2"}), 7, "010.001.020.005"), 0);
  EXPECT_EQ(grava_bloco_backup_smart(0, Block({"k1"})), 0);
  EXPECT_EQ(Seen(), "p17010.001.020.005/p27010.001.020.005/k1");
  EXPECT_TRUE(log_.Has("backup = k1"));
  EXPECT_TRUE(log_.Has("TAm reg back = 2"));
}

TEST_F(CatalogueOpsTest, SingleStoresCommitAndReturnZero) {
  for (const CallSpec* call_spec : {&calls::sqlbloco_col_dam00_tcp, &calls::sqlbloco_col_dam03_tcp,
                                    &calls::sqlbloco_col_dev_tcp}) {
    // The type is recorded only for calls that take two inputs; the dev call takes only the
    // record.
    std::string tipo = call_spec->InputCount() == 2 ? " || ntipo" : "";
    Define(*call_spec, std::string("INSERT INTO seen(args) VALUES ('") +
                           (call_spec->function + 13) + ":' || length(creg)" + tipo +
                           "); ret := -4;");
  }
  std::string rec(100, 'r');
  EXPECT_EQ(grava_off_auto(0, rec, 1, true), 0);
  EXPECT_EQ(grava_off_auto(0, rec, 2, false), 0);
  EXPECT_EQ(grava_off_auto_benef(0, rec, 3), 0);
  EXPECT_EQ(grava_devedor(0, rec), 0);
  // Auto-stored records go to dam03 when the flag is true and to dam00 otherwise, cut to 97 with
  // types 1 and 2. The benefit and debtor records are cut to 70.
  EXPECT_EQ(Seen(), "dam03_tcp:971/dam00_tcp:972/dam00_tcp:703/dev_tcp:70");
  DefineFailing(calls::sqlbloco_col_dam03_tcp);
  // Only a raised error turns into -1.
  EXPECT_EQ(grava_off_auto(0, rec, 1, true), -1);
  EXPECT_TRUE(log_.Has("Erro na funcao sqlbloco_col_dam003_tcp"));
}

}  // namespace
}  // namespace vonel
