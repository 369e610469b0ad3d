// The borrower routine shared by the operations, seen through real operations on a
// scratch database: what a database error does for each mark, what success does to
// DbErrorCount, the results when no context is free, and failing fast.
#include "server/db/operation.h"

#include <gtest/gtest.h>

#include <functional>

#include "server/db/catalogue_calls.h"
#include "server/db/catalogue_test_support.h"
#include "server/db/command_ops.h"
#include "server/db/event_ops.h"
#include "server/db/person_ops.h"
#include "server/db/template_ops.h"
#include "server/db/terminal_ops.h"

namespace vonel {
namespace {

using cattest::CatalogueDbTest;

// The tests share the catalogue fixture's pool_, log_, Define helpers and Heal, and context 1 is
// the one the operations borrow.
class OperationTest : public CatalogueDbTest {};

// kError and kDateError make the redefined call raise a database error code. kLostConnection
// leaves the call working and instead kills the backend of session 1, so the call fails on a lost
// connection.
enum class Failure { kError, kDateError, kLostConnection };

// Each case breaks one call, runs the operation built on it, and checks the result, DbErrorCount,
// the state of context 1 and the error lines. For example, "C" starts the count at 1 and expects 1
// and result 0, meaning counting was skipped and on_error is kZero.
TEST_F(OperationTest, DatabaseErrorFollowsTheMarks) {
  struct Case {
    const char* name;
    const CallSpec& fails;
    Failure failure;
    uint32_t count_before;
    std::function<int32_t()> run;
    int32_t result;
    uint32_t count_after;
    ContextState state;
    const char* error_line;
  };
  std::string text;
  const Case cases[] = {
      {"standard", calls::sqlcon_lista_negra, Failure::kError, 0,
       [&] { return cons_lista_branca(0, "123456789012", &text); }, -1, 1, ContextState::kSuspect,
       "Erro na funcao sqlcon_lista_negra"},
      {"C: count kept, error result 0", calls::sqlgrava_cp_novell_tcp, Failure::kError, 1,
       [] { return grava_cp_novell(0, "010.001.020.005", "x"); }, 0, 1, ContextState::kSuspect,
       "Erro na funcao sqlgrava_cp_novell_tcp"},
      {"F: Free, status returned", calls::sqlatu_geral2, Failure::kError, 1,
       [] { return sqlatu_geral2(0, "010.001.020.005", "aviso", "00001", "010124"); },
       kDbOtherError, 1, ContextState::kFree, "Erro na funcao sqlatu_geral2"},
      {"status returned, counted", calls::sqlavisa_cpbb_novell_tcp, Failure::kError, 0,
       [] { return avisa_cpbb_novell(0, "aviso"); }, kDbOtherError, 1, ContextState::kSuspect,
       " >>> ERRO DURANTE A EXECUCAO de sqlavisa_cpbb_novell_tcp"},
      {"E C R", calls::sqlproc_matmens, Failure::kError, 1,
       [&] { return proc_mat_mens(0, "123456789012", &text); }, -1, 1, ContextState::kSuspect,
       "Erro na funcao sqlver_matmens "},
      {"date error passes unchanged", calls::sqlentrada_nodar, Failure::kDateError, 1,
       [] { return ins_sit_entradas(0, "entradas", 0); }, kDbDateError, 1, ContextState::kFree,
       " >>> ERRO sqlentrada_nodar : = ORA--1843"},
      {"other input error counts", calls::sqlentrada_nodar, Failure::kError, 0,
       [] { return ins_sit_entradas(0, "entradas", 0); }, -1, 1, ContextState::kFree,
       " >>> ERRO sqlentrada_nodar : = ORA--20000"},
      {"lost session on an input counts", calls::sqlentrada_nodar, Failure::kLostConnection, 0,
       [] { return ins_sit_entradas(0, "entradas", 0); }, -1, 1, ContextState::kFree,
       " >>> ERRO sqlentrada_nodar : = ORA--3113"},
      {"lost session, standard", calls::sqlcon_lista_negra, Failure::kLostConnection, 0,
       [&] { return cons_lista_branca(0, "123456789012", &text); }, -1, 1, ContextState::kSuspect,
       "Erro na funcao sqlcon_lista_negra"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.failure == Failure::kLostConnection) {
      Define(c.fails, "");
      ASSERT_TRUE(pgtest::TerminateBackend(pool_->session(1).backend_pid()));
    } else {
      DefineFailing(c.fails, c.failure == Failure::kDateError ? "22008" : "XX001");
    }
    log_.Clear();
    // Seeded per case: a start of 1 tells an uncounted failure (stays 1) apart from a counted one
    // (2) and a reset (0). A start of 2 would make the operations without E fail fast.
    DbErrorCount = c.count_before;
    EXPECT_EQ(c.run(), c.result);
    EXPECT_EQ(DbErrorCount.load(), c.count_after);
    EXPECT_EQ(pool_->state(1), c.state);
    std::vector<std::string> lines = log_.lines();
    // LogOperationError writes two lines, the operation's error line and then the database
    // message, so they are the last two in the log.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], c.error_line);
    EXPECT_FALSE(lines.back().empty());  // the database's message follows
    EXPECT_TRUE(log_.HasEvent(kEventDbError, std::string(c.error_line) + " ."));
    DbErrorCount = 0;
    // Operations with on_error kDataErrorAsIs give the context back Free even when its connection
    // was lost, so it is marked Suspect here before Heal.
    if (pool_->state(1) == ContextState::kFree && c.failure == Failure::kLostConnection) {
      pool_->ReleaseContext(1, ContextState::kSuspect);  // let the supervisor reopen it
    }
    Heal();
    // Every case must leave context 1 Free, or the next case would find no context and measure the
    // no-context result instead.
    ASSERT_EQ(pool_->state(1), ContextState::kFree);
  }
}

// The count starts at 1: below the fail-fast level of 2, so all three calls run, and non-zero, so
// a reset is visible. The two R operations leave it at 1, and only cons_lista_branca brings it to
// 0.
TEST_F(OperationTest, SuccessResetsTheCountUnlessMarkedR) {
  Define(calls::sqlcon_lista_negra, "retorno := 3; mensagem := 'ok';");
  // The body returns its input plus one, so 41 in and 42 out shows both the input bound and the
  // output read.
  Define(calls::sqlver_funcmat, "nretorno := ncodfuncao + 1;");
  Define(calls::sqlins_pendon007, "retsql := 5;");
  std::string text;
  DbErrorCount = 1;
  EXPECT_EQ(ver_fncmat(0, "123456789012", 41), 42);
  EXPECT_EQ(DbErrorCount.load(), 1u);  // R
  PendingAnswer answer;
  answer.resp = "00";
  EXPECT_EQ(sqlins_pendon007(0, answer), 5);
  EXPECT_EQ(DbErrorCount.load(), 1u);  // R
  EXPECT_EQ(cons_lista_branca(0, "123456789012", &text), 3);
  EXPECT_EQ(DbErrorCount.load(), 0u);
  EXPECT_EQ(pool_->state(1), ContextState::kFree);
}

TEST_F(OperationTest, NoFreeContextGivesEachOperationsResult) {
  // Taking context 1 for terminal 0 leaves no context free, so every operation below goes down the
  // no-context path of BorrowContext.
  ASSERT_EQ(pool_->TakeContext(0), 1);  // the only context is lent to someone else
  std::string text, nome = "010.001.020.005";
  PendingLists lists;
  TerminalInfo info;
  info.terminal_type = 'x';
  // Filled with 9s so that the zeros expected afterwards prove get_dh wrote its fallback.
  uint8_t dh[7] = {9, 9, 9, 9, 9, 9, 9};
  struct Case {
    const char* name;
    std::function<int32_t()> run;
    int32_t result;
  };
  const Case cases[] = {
      {"cons_terminal", [&] { return cons_terminal(0, nome, "000000", &info); }, -1},
      {"grava_cp_novell", [&] { return grava_cp_novell(0, nome, "x"); }, 0},
      {"ver_feriado", [&] { return ver_feriado(0, "010124", "00001"); }, 0},
      {"sqlcons_contplanta", [&] { return sqlcons_contplanta(0, "1", "p", &text); }, 0},
      {"olha_o_alarme", [&] { return olha_o_alarme(0, &nome, &text); }, 1},
      {"olha_pend_on", [&] { return olha_pend_on(0, nome, &lists); }, 1},
      {"atu_pendon002", [&] { return atu_pendon002(0, 1, "01", 3, nome, 0); }, 1},
      {"sqlfim_Ldig", [&] { return sqlfim_Ldig(0, nome, "0"); }, 1},
      {"avisa_cpbb_novell", [&] { return avisa_cpbb_novell(0, "aviso"); }, -1},
      {"sqlatu_geral2", [&] { return sqlatu_geral2(0, nome, "a", "1", "d"); }, -1},
      {"get_dh", [&] { return get_dh(0, dh); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    EXPECT_EQ(c.run(), c.result);
    EXPECT_TRUE(log_.Has(std::string("sem contexto livre em ") + c.name + ", nt = 0"));
    // Context 1 stays Busy because no operation got a context to give back. The count stays 0
    // because a missing context is not a database error.
    EXPECT_EQ(pool_->state(1), ContextState::kBusy);
    EXPECT_EQ(DbErrorCount.load(), 0u);
  }
  EXPECT_EQ(info.terminal_type, '1');  // the lookup's defaults
  // get_dh falls back on the last collector date (none read yet: zeros).
  EXPECT_EQ(std::vector<uint8_t>(dh, dh + 7), std::vector<uint8_t>(7, 0));
  EXPECT_TRUE(log_.Has("Em OBTEM_DH, retorno nInd = -1"));
  pool_->ReleaseContext(1, ContextState::kFree);
}

TEST_F(OperationTest, TwoFailuresMakeCallsFailFastExceptMarkedE) {
  DefineFailing(calls::sqlcon_lista_negra);
  DefineFailing(calls::sqlavisa_cpbb_novell_tcp);
  Define(calls::sqlver_funcmat, "nretorno := 7;");
  std::string text;
  // A count of 2 is the fail-fast level: operations without E return -1 before borrowing, so
  // nothing is logged and the context stays Free.
  DbErrorCount = 2;
  EXPECT_EQ(cons_lista_branca(0, "123456789012", &text), -1);
  EXPECT_EQ(avisa_cpbb_novell(0, "aviso"), -1);
  EXPECT_EQ(log_.lines().size(), 0u);  // nothing ran, nothing logged
  EXPECT_EQ(pool_->state(1), ContextState::kFree);
  EXPECT_EQ(ver_fncmat(0, "123456789012", 1), 7);  // E: no check on entry
  // Still 2: ver_fncmat is also marked R, as the success test shows, so its success does not reset
  // the count.
  EXPECT_EQ(DbErrorCount.load(), 2u);
}

TEST_F(OperationTest, ResultsThatDoNotFitTheCallAreDatabaseErrors) {
  // A function of the right name with a missing output column.
  DropFunction("sqlcon_lista_negra");
  // The function takes only cmatric and returns only retorno, fewer columns than the call binds.
  // The mismatch is handled as a database error, giving -1 and a count of 1.
  db_->Exec(
      "CREATE FUNCTION sqlcon_lista_negra(OUT retorno integer, cmatric text) "
      "LANGUAGE sql AS $$ SELECT 1 $$");
  std::string text;
  EXPECT_EQ(cons_lista_branca(0, "123456789012", &text), -1);
  EXPECT_TRUE(log_.Has("sqlcon_lista_negra: numero de colunas diferente dos binds"));
  EXPECT_EQ(DbErrorCount.load(), 1u);
  Heal();
  // A NULL function value keeps the preset: for a pending command, "nothing pending".
  Define(calls::sqlolha_alarme_tcp, "retsql := NULL; mensagem := 'm';");
  std::string nome = "010.001.020.005";
  EXPECT_EQ(olha_o_alarme(0, &nome, &text), 1);
  EXPECT_TRUE(log_.Has("olha_o_alarme >>> Indice = 0, nInd = 1"));
}

}  // namespace
}  // namespace vonel
