// Operations of the catalogue against stand-in functions in a scratch database:
// commands and pending lists, terminal events, and template operations.
#include <gtest/gtest.h>

#include "server/db/catalogue_calls.h"
#include "server/db/catalogue_test_support.h"
#include "server/db/command_ops.h"
#include "server/db/event_ops.h"
#include "server/db/template_ops.h"

namespace vonel {
namespace {

using cattest::CatalogueDbTest;

// Every case records into the seen table created here, and each function defined below inserts its
// arguments into that table.
class CommandOpsTest : public CatalogueDbTest {
 protected:
  void SetUp() override {
    CatalogueDbTest::SetUp();
    CreateSeen();
  }
};

TEST_F(CommandOpsTest, PendingCommandRequests) {
  // retsql depends on nome: 'cmd' gives 0, 'nada' gives 1, anything else gives 7. nome always
  // comes back with "-lido" appended, which checks the in/out pass on every case.
  Define(calls::sqlolha_alarme_tcp, R"(
    retsql := CASE nome WHEN 'cmd' THEN 0 WHEN 'nada' THEN 1 ELSE 7 END;
    nome := nome || '-lido'; mensagem := 'COMANDO 19';)");
  struct Case {
    const char* nome;
    int32_t result;
    const char* mensagem;
    const char* line;
  };
  // "nada" and "outro" both return 1 with mensagem left empty. Only "outro" logs a status line,
  // because 1 is the silent value.
  const Case cases[] = {
      {"cmd", 0, "COMANDO 19", "Ocorreu COMANDO cmd-lido com mensagem COMANDO 19"},
      {"nada", 1, "", nullptr},
      {"outro", 1, "", "Status = 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nome);
    std::string nome = c.nome, mensagem;
    log_.Clear();
    EXPECT_EQ(olha_o_alarme(3, &nome, &mensagem), c.result);
    EXPECT_EQ(nome, std::string(c.nome) + "-lido");  // in/out
    EXPECT_EQ(mensagem, c.mensagem);
    if (c.line) {
      EXPECT_TRUE(log_.Has(c.line));
    }
    // Every run, whatever its result, logs the terminal 3 and index 1 it was given.
    EXPECT_TRUE(log_.Has("olha_o_alarme >>> Indice = 3, nInd = 1"));
  }
  // With a failing definition the operation returns kDbOtherError, context 1 is marked suspect and
  // the error count becomes 1.
  DefineFailing(calls::sqlolha_alarme_tcp);
  std::string nome = "x", mensagem;
  EXPECT_EQ(olha_o_alarme(3, &nome, &mensagem), kDbOtherError);
  EXPECT_EQ(pool_->state(1), ContextState::kSuspect);
  EXPECT_EQ(DbErrorCount.load(), 1u);
  Heal();

  // comdig passes through as the value. Anything above 2147483647 maps to 9, so the call with
  // 4000000000 shows that the unsigned value reaches the function intact.
  Define(calls::sqlolha_overwrite, R"(
    retsql := CASE WHEN comdig > 2147483647 THEN 9 ELSE comdig::integer END;
    mensagem := 'sobrescreve'; nome := 'n';)");
  EXPECT_EQ(olha_overwrite(3, &nome, 2, &mensagem), 2);
  EXPECT_EQ(mensagem, "sobrescreve");
  EXPECT_TRUE(log_.Has("Ocorreu COMANDO n com mensagem sobrescreve"));
  // A value of 0 takes the else branch: mensagem is not read, "Status = 0" is logged and 0 is
  // returned.
  EXPECT_EQ(olha_overwrite(3, &nome, 0, &mensagem), 0);
  EXPECT_TRUE(log_.Has("Status = 0"));
  EXPECT_EQ(olha_overwrite(3, &nome, 4000000000u, &mensagem), 9);  // uint bind, unsigned
}

TEST_F(CommandOpsTest, PendingListsComeBackWithTheirCount) {
  // retsql is length(nome) - 3, so "abcde" gives 2 items and "abc" gives 0. The 1500-character
  // list comes back cut to 1400 characters, and the NULL chorexp comes back empty.
  Define(calls::sqller_pendon003, R"(
    retsql := length(nome) - 3; clistans := repeat('N', 1500); clistaid := 'I';
    chorexp := NULL;)");
  Define(calls::sqller_pendon004,
         "retsql := 2; clistans := 'a'; clistaid := 'b'; clistacpo := 'c'; clistainfo := 'd';");
  // A negative retsql makes olha_list_limp return -1.
  Define(calls::sqller_pendon005,
         "retsql := -1; clistans := 'a'; clistaid := 'b'; clistaatu := 'c';");
  // The 24-character list holds two 12-character credentials, matching the count of 2. 'vazio'
  // gives 0, so olha_list_digital returns 1 with count 0.
  Define(calls::sqller_comldig2, R"(
    retsql := CASE WHEN nome = 'vazio' THEN 0 ELSE 2 END;
    clistamat := '123456789012000000000042';)");
  PendingLists lists;
  EXPECT_EQ(olha_pend_on(5, "abcde", &lists), 0);
  EXPECT_EQ(lists.count, 2);
  EXPECT_EQ(lists.lists[0], std::string(1400, 'N'));
  EXPECT_EQ(lists.lists[1], "I");
  EXPECT_EQ(lists.lists[2], "");  // NULL
  EXPECT_TRUE(log_.Has("olha_pend_on >> nt = 5, nInd = 1"));
  PendingLists none;
  EXPECT_EQ(olha_pend_on(5, "abc", &none), 1);  // RetSql 0: nothing pending
  EXPECT_EQ(none.count, 0);

  // Reuses the struct filled by olha_pend_on. The fourth slot is filled only by pend_off's
  // four-list call.
  EXPECT_EQ(olha_pend_off(5, "n", &lists), 0);
  EXPECT_EQ(lists.lists[3], "d");
  EXPECT_TRUE(log_.Has("Pend_on004 = 2"));
  EXPECT_TRUE(log_.Has("olha_pend_off >> nt = 5, nInd = 1"));
  EXPECT_EQ(olha_list_limp(5, "n", &lists), -1);

  PendingLists dig;
  EXPECT_EQ(olha_list_digital(5, "n", &dig), 0);
  EXPECT_EQ(dig.count, 2);
  EXPECT_EQ(dig.lists[0], "123456789012000000000042");
  EXPECT_EQ(olha_list_digital(5, "vazio", &dig), 1);
  EXPECT_EQ(dig.count, 0);
}

TEST_F(CommandOpsTest, PendingListUpdatesByKind) {
  // Each update call records its function name and inputs. Only calls with four inputs also append
  // "+" and nlivreaux, and every call returns 6.
  for (const CallSpec* call_spec : {&calls::sqlatu_pendon002_off, &calls::sqlatu2_pendon002,
                                    &calls::sqlatu_pendon002_lpz, &calls::sqlatu_pendon002_onoff}) {
    std::string aux = call_spec->InputCount() == 4 ? " || '+' || nlivreaux" : "";
    Define(*call_spec, std::string("INSERT INTO seen(args) VALUES ('") + call_spec->function +
                           ":' || ccarga || nlivre || cendip" + aux + "); retsql := 6;");
  }
  // Kinds 0 to 3 return 6. Kind 4 returns 0 and records nothing, which is why Seen lists exactly
  // four entries.
  for (int kind = 0; kind <= 4; ++kind) {
    EXPECT_EQ(atu_pendon002(2, kind, "1X", 3, "ip", 9), kind <= 3 ? 6 : 0) << kind;
  }
  EXPECT_EQ(Seen(),
            "sqlatu_pendon002_off:1X3ip/sqlatu2_pendon002:1X3ip/sqlatu_pendon002_lpz:1X3ip+9/"
            "sqlatu_pendon002_onoff:1X3ip+9");
  EXPECT_TRUE(log_.Has("nt = 2, nInd = 1"));

  // The notice, then the update, on one context.
  Define(calls::sqlavisa_cpbb_novell_tcp,
         "INSERT INTO seen(args) VALUES ('aviso:' || pt_aviso); nretsem := 0;");
  ClearSeen();
  EXPECT_EQ(sqlatu_pendon002_onoff(2, "av1", 10, "ip", 20), 6);
  EXPECT_EQ(sqlatu2_pendon002(2, "av2", "01", 11, "ip"), 6);
  // Each notice is recorded before its update. The onoff entry "010ip+20" is the fixed carga "0",
  // then 10, "ip" and 20.
  EXPECT_EQ(Seen(), "aviso:av1/sqlatu_pendon002_onoff:010ip+20/aviso:av2/sqlatu2_pendon002:0111ip");
  EXPECT_TRUE(log_.Has("Retorno = 6"));
  DefineFailing(calls::sqlatu2_pendon002);
  DbErrorCount = 1;
  EXPECT_EQ(sqlatu2_pendon002(2, "av2", "01", 11, "ip"), kDbOtherError);  // F
  EXPECT_EQ(pool_->state(1), ContextState::kFree);
  EXPECT_EQ(DbErrorCount.load(), 1u);
}

TEST_F(CommandOpsTest, OutcomeRecordingAndReload) {
  // Ret is -2 only for ctipo 'neg', which sqlatu_geral2 logs and turns into -1. Any other ctipo
  // gives 1, which becomes 0.
  Define(calls::sqlatu_geral2, R"(
    INSERT INTO seen(args) VALUES (cendip || pt_aviso || ctipo || cdataaf);
    ret := CASE WHEN ctipo = 'neg' THEN -2 ELSE 1 END;)");
  EXPECT_EQ(sqlatu_geral2(4, "ip", "av", "1", "010124"), 0);
  EXPECT_EQ(sqlatu_geral2(4, "ip", "av", "neg", "010124"), -1);
  EXPECT_TRUE(log_.Has("Retorno = -2"));
  EXPECT_EQ(Seen(), "ipav1010124/ipavneg010124");

  // retpen is 1 only for cendip 'r', the case in which the reload goes on to the forced update.
  Define(calls::sqlapl_recarga, R"(
    INSERT INTO seen(args) VALUES ('recarga'); retpen := CASE WHEN cendip = 'r' THEN 1 ELSE 0 END;)");
  Define(calls::sqlavisa_cpbb_novell_tcp, "INSERT INTO seen(args) VALUES ('aviso'); nretsem := 0;");
  // The forced update returns -1 when cdataaf is 'neg'. The recorded type shows the reload's type
  // cut to "01010".
  Define(calls::sqlatu_forcdat07, R"(
    INSERT INTO seen(args) VALUES ('forca:' || ctipo || cdataaf);
    ret := CASE WHEN cdataaf = 'neg' THEN -1 ELSE 0 END;)");
  Define(calls::sqlapl_dig002, "INSERT INTO seen(args) VALUES ('dig'); ret := 0;");
  struct Case {
    const char* ip;
    const char* data;
    uint32_t flags;
    int32_t result;
    const char* calls;
  };
  // "x" gives reload 0, so the forced update is skipped. Flags 2 adds the template call. In the
  // last case the forced update's -1 makes the result -1, yet the template call still runs because
  // the database status stayed ok.
  const Case cases[] = {
      {"r", "d", 0, 0, "recarga/aviso/forca:01010d"},
      {"x", "d", 0, 0, "recarga/aviso"},
      {"x", "d", 2, 0, "recarga/aviso/dig"},
      {"r", "neg", 3, -1, "recarga/aviso/forca:01010neg/dig"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls);
    ClearSeen();
    EXPECT_EQ(olha_o_alarme_recarga(4, c.ip, "av", c.data, c.flags), c.result);
    EXPECT_EQ(Seen(), c.calls);
  }
  ClearSeen();
  // atualiz_forcada passes its tipo unchanged, so "11111" is recorded in full, before the notice.
  EXPECT_EQ(atualiz_forcada(4, "ip", "11111", "d", "av"), 0);
  EXPECT_EQ(Seen(), "forca:11111d/aviso");
  EXPECT_EQ(atualiz_forcada(4, "ip", "11111", "neg", "av"), -1);
  // A failing forced update returns kDbOtherError, logs an error naming the call, and leaves
  // context 1 suspect.
  DefineFailing(calls::sqlatu_forcdat07);
  EXPECT_EQ(atualiz_forcada(4, "ip", "11111", "d", "av"), kDbOtherError);
  EXPECT_TRUE(log_.Has(">>> ERRO em sqlatu_forcdat07"));
  EXPECT_EQ(pool_->state(1), ContextState::kSuspect);
  Heal();
  // With ip "r" the reload value is 1, so the reload goes on to sqlatu_forcdat07, which is still
  // defined as failing, and the operation returns kDbOtherError.
  EXPECT_EQ(olha_o_alarme_recarga(4, "r", "av", "d", 0), kDbOtherError);
  EXPECT_TRUE(log_.Has(">>> ERRO em sqlatu2_pendon002 e sqlavisa_cpbb_novell"));
  EXPECT_EQ(pool_->state(1), ContextState::kFree);  // F
}

TEST_F(CommandOpsTest, TerminalEvents) {
  // The returned text echoes pt_alm. A null text pointer is also accepted, and the result is still
  // 0.
  Define(calls::sqlalarme_nodar_tcp, "nretorno := 0; mensagem := 'alarme ' || pt_alm;");
  std::string text;
  EXPECT_EQ(ins_alarme_nodar(1, "porta", &text), 0);
  EXPECT_EQ(text, "alarme porta");
  EXPECT_EQ(ins_alarme_nodar(1, "porta", nullptr), 0);

  // Input states: mode 1 and the collector status run on the status context.
  ASSERT_EQ(pool_->OpenSession(Account::kSecond, 0), 1);
  // Records mode, input length and current_user, so Seen shows which account ran each call.
  Define(calls::sqlentrada_nodar, R"(
    INSERT INTO seen(args) VALUES (nmodo || ':' || length(pt_ent) || ':' || current_user);
    nretorno := 0;)");
  Define(calls::sqlsit_coletor, R"(
    INSERT INTO seen(args) VALUES (ctipo || pt_sit || ':' || current_user); nretorno := 3;)");
  std::string input(120, 'e');
  // Both modes record mode 2 and length 100 for the 120-character input. Mode 0 runs as the main
  // user after borrowing index 1; mode 1 runs as the second user and logs no borrow.
  EXPECT_EQ(ins_sit_entradas(1, input, 0), 0);
  EXPECT_TRUE(log_.Has("Em ins_sit_entradas, retorno nInd = 1"));
  log_.Clear();
  EXPECT_EQ(ins_sit_entradas(1, input, 1), 0);
  EXPECT_FALSE(log_.Has("Em ins_sit_entradas, retorno nInd = 1"));  // nothing borrowed
  // The collector status returns the function's 3 and runs as the second user.
  EXPECT_EQ(sqlsit_coletor("COLET", "s"), 3);
  const auto& env = pgtest::RequirePgEnv();
  EXPECT_EQ(Seen(),
            "2:100:" + env.main_user + "/2:100:" + env.second_user + "/COLETs:" + env.second_user);

  // resvalores is NULL only for identificador 'nulo'. In that case le_atu_smart returns 0 and
  // leaves the struct empty.
  Define(calls::sqller_atusmart2, R"(
    nretorno := 3; nserial := 'S1'; rescampos := 'C'; resvalores := CASE identificador
      WHEN 'nulo' THEN NULL ELSE 'V' END;)");
  SmartUpdate update;
  EXPECT_EQ(le_atu_smart(1, "cartao", &update), 3);
  EXPECT_EQ(update.serial + update.campos + update.valores, "S1CV");
  SmartUpdate untouched;
  EXPECT_EQ(le_atu_smart(1, "nulo", &untouched), 0);
  EXPECT_EQ(untouched.serial, "");

  // Only the call with two inputs appends nlivre, which is why only sqlsm_atualizado records
  // "r25".
  for (const CallSpec* call_spec :
       {&calls::sqlins_expireatusmart, &calls::sqlsm_atualizado, &calls::sqlins_limpatusmart}) {
    std::string livre = call_spec->InputCount() == 2 ? " || nlivre" : "";
    Define(*call_spec, std::string("INSERT INTO seen(args) VALUES ('") + call_spec->function +
                           ":' || creg" + livre + "); ret := 0;");
  }
  ClearSeen();
  EXPECT_EQ(grava_limpatu(1, SmartStore::kExpired, "r1", 5), 0);
  EXPECT_EQ(grava_limpatu(1, SmartStore::kUpdated, "r2", 5), 0);
  EXPECT_EQ(grava_limpatu(1, SmartStore::kCleaned, "r3", 5), 0);
  EXPECT_EQ(Seen(), "sqlins_expireatusmart:r1/sqlsm_atualizado:r25/sqlins_limpatusmart:r3");

  // retorno is nfaixa * 10 + ntipo, so the inputs 4 and 2 giving 42 confirm their bind order.
  Define(calls::sqlat_dados_smart, "retorno := nfaixa * 10 + ntipo;");
  EXPECT_EQ(at_cont_smartc(1, "r", "d", 4, 2), 42);

  // The outputs echo the inputs. A NULL residentif for 'nulo' makes sqller_atupendon2 return 0
  // instead of 8.
  Define(calls::sqller_atupendon2, R"(
    nretorno := 8; cidentif := cidbusca; rescampos := cnserial; resvalores := cendip;
    residentif := CASE WHEN cidbusca = 'nulo' THEN NULL ELSE 'R' END;)");
  PendingIdentification ident;
  EXPECT_EQ(sqller_atupendon2(1, "id", "ns", "ip", &ident), 8);
  EXPECT_EQ(ident.identif + ident.campos + ident.valores + ident.identifs, "idnsipR");
  EXPECT_EQ(sqller_atupendon2(1, "nulo", "ns", "ip", &ident), 0);

  // Records all eight fields in order. 4294967295, the largest uint32, comes back unchanged, while
  // "evento" is recorded cut to "event".
  Define(calls::sqlins_pendon007, R"(
    INSERT INTO seen(args) VALUES (concat_ws(',', cresp, cnserial, cendip, nlivre, nlivreoff,
      cdatacod, cdatafim, cevento)); retsql := 0;)");
  ClearSeen();
  PendingAnswer answer{"01", "NS", "ip", 4294967295u, 7, "dc", "df", "evento"};
  EXPECT_EQ(sqlins_pendon007(1, answer), 0);
  EXPECT_EQ(Seen(), "01,NS,ip,4294967295,7,dc,df,event");

  // The 40-character message comes back as 32 characters. For 'zero' the result is 0 and mensagem
  // keeps its earlier value.
  Define(calls::sqlproc_matmens, R"(
    ret := CASE WHEN cmatric = 'zero' THEN 0 ELSE 2 END; cmensagem := repeat('m', 40);)");
  std::string mensagem = "antes";
  EXPECT_EQ(proc_mat_mens(1, "p", &mensagem), 2);
  EXPECT_EQ(mensagem, std::string(32, 'm'));
  mensagem = "antes";
  EXPECT_EQ(proc_mat_mens(1, "zero", &mensagem), 0);
  EXPECT_EQ(mensagem, "antes");
}

TEST_F(CommandOpsTest, TemplateUploadsByFamily) {
  // Each family's call records every input in block order, returns 1 and prefixes cnivel with 'N',
  // so the level "1" comes back as "N1".
  for (const CallSpec* call_spec :
       {&calls::sqlatualiza_handkey_digital, &calls::sqlatualiza_veri_digital_tcp,
        &calls::sqlatualiza_geomok_digital3, &calls::sqlatualiza_sagem_digital,
        &calls::sqlatualiza_kvr1_digital}) {
    // Every input of the call, in block order, as the stand-in saw it.
    std::string args;
    for (size_t i = 0; i < call_spec->count; ++i) {
      std::string name(call_spec->binds[i].name);
      // Bind names are lowercased to match the parameter names in the defined bodies, since
      // PostgreSQL folds unquoted identifiers to lower case.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      args += (args.empty() ? "" : ", ") + name;
    }
    Define(*call_spec, "INSERT INTO seen(args) VALUES (concat_ws(',', " + args +
                           ")); nretorno := 1; cnivel := 'N' || cnivel;");
  }
  TemplateUpload up;
  up.matricula = "123456789012";
  up.templates = {"t1", "t2", "t3", "t4", "t5", "t6"};
  up.tipo_templ = 2;
  up.num_dedo = "07";
  // Family 1 sends only the matricula, the first template and the level. The other families send
  // four or five templates plus tipo 2, finger "07" and the level, with t5 and t6 placed after the
  // level for families 2 and 3.
  const char* expected[] = {
      "123456789012,t1,1",
      "123456789012,t1,t2,t3,t4,2,07,1,t5",
      "123456789012,t1,t2,t3,t4,2,07,1,t5,t6",
      "123456789012,t1,t2,t3,t4,2,07,1",
      "123456789012,t1,t2,t3,t4,t5,2,07,1",
  };
  for (int family = 1; family <= 5; ++family) {
    SCOPED_TRACE(family);
    ClearSeen();
    std::string nivel = "1";
    EXPECT_EQ(cad_digital_tab(1, family, up, &nivel), 1);
    EXPECT_EQ(nivel, "N1");
    EXPECT_EQ(Seen(), expected[family - 1]);
  }
  std::string nivel = "1";
  // Family 6 matches no call and returns -1.
  EXPECT_EQ(cad_digital_tab(1, 6, up, &nivel), -1);

  // The level takes the first character of cniv, '3'. A NULL cniv in the second call leaves level
  // at '3'.
  Define(calls::sqlident_niv_template_tcp, "retorno := 1; cniv := '3xy';");
  Define(calls::sqlident_veri_niv_template_tcp, "retorno := 2; cniv := NULL;");
  char level = '0';
  EXPECT_EQ(ident_nivel_templ(1, false, "m", &level), 1);
  EXPECT_EQ(level, '3');
  EXPECT_EQ(ident_nivel_templ(1, true, "m", &level), 2);
  EXPECT_EQ(level, '3');

  // cstatus '2' gives -1, which sqlload_listadig returns as -1. The value 4 for other statuses
  // returns 0.
  Define(calls::sqlload_listadig2, "ret := CASE WHEN cstatus = '2' THEN -1 ELSE 4 END;");
  Define(calls::sqlfim_ldig, "ret := 0;");
  EXPECT_EQ(sqlload_listadig(1, "m", "ip", "0"), 0);
  EXPECT_EQ(sqlload_listadig(1, "m", "ip", "2"), -1);
  EXPECT_TRUE(log_.Has("sqlload_listadig >> nt = 1, nInd = 1"));
  EXPECT_EQ(sqlfim_Ldig(1, "ip", "3"), 0);
  EXPECT_TRUE(log_.Has("sqlfim_Ldig  >> nt = 1, nInd = 1"));

  // The automatic lists are prepared on the template context, without borrowing.
  Define(calls::p_gerdigital2, "INSERT INTO seen(args) VALUES (current_user);");
  // Before fixed context 2 is opened the call logs an error and returns -1. After it is opened
  // with the second account, the call returns 0 and runs as that user.
  EXPECT_EQ(p_gerdigital2(), -1);  // the template context is not open yet
  EXPECT_TRUE(log_.Has(">>> ERRO em p_gerdigital2"));
  ASSERT_EQ(pool_->OpenSession(Account::kSecond, 2), 1);
  ClearSeen();
  EXPECT_EQ(p_gerdigital2(), 0);
  EXPECT_EQ(Seen(), pgtest::RequirePgEnv().second_user);
}

}  // namespace
}  // namespace vonel
