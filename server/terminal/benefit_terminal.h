// Benefit terminals (type '5'): a counted benefit such as meals, with the person's
// credits in a benefit table. A released entry spends one credit; an entry without credit
// is charged to the person (a debtor record of kind '1'). States of the terminal's action
// machine.
//
// On line (V, I):
//   ConsultaBeneficio       sqlcons_benef2 into the credit copy ("Retorno de consulta
//                           BENEFICIO = %d"): >= 1 found; -2 not in the table, -3 no credit
//                           (on an entry: the exhausted bit): not found; -4 again, more
//                           than 4 times: failed; other: again, more than 4 failures in a
//                           row: notice 28 (158), warm start      -> the continuations
//   LimiteCreditoBeneficio  V found: the credit-time limit of an entry (sqllim_tempo_cred2,
//                           0 sets the listed bit)                -> RespostaBeneficio
//   RespostaBeneficio       the 6-byte Y answer; the reply is awaited -> ResultadoBeneficio
//   ResultadoBeneficio      the W: a released entry logs the credit (sqlins_credlog) and
//                           spends one                            -> AtualizaCreditoBenef
//                           or, with none left, the debt ("DevedorBenefOn") -> GravaLogBenef;
//                           anything else                         -> GravaLogBenef;
//                           not a W: notice 30                    -> EstRepouso
//   AtualizaCreditoBenef    sqlat_tab_benef2 spends one credit in one statement:
//                           0                                     -> GravaLogBenef
//                             (access code 18 or 21: notice of that code, then GravaLog)
//                           -2 none left (another terminal took it): the debt -> GravaLogBenef
//                           -3 the row is locked: again; other: again, the fifth failure
//                           and more than 4 retries give it up: the passage is stored and
//                           answered, then notice 35 (154) and the warm start
//   GravaLogBenef           the passage record with the benefit table's name (L 60), stored
//                           with sqlbloco_col_dam00_tcp, twice a pass; more than 4 failed
//                           passes: logged whole, notice 31 (151, 153 uploaded), warm start;
//                           then Z                                -> EstRepouso
//
// Uploaded (O, K) with a released code, the benefit list found:
//   RegOffBeneficio         an exit                               -> GravaLogBenef
//                           an entry: sqlins_credlog; not 0 (already counted) -> GravaLogBenef
//                           0                                     -> ConsultaBeneficio
//                           found -> AtualizaTabelaOffBenef; not found -> the debt ->
//                           GravaLogBenef; failed -> GravaLogBenef
//   AtualizaTabelaOffBenef  as AtualizaCreditoBenef (given up: 155)
#pragma once

#include "server/terminal/terminal.h"

namespace vonel {

// The dispatcher's benefit list (sqlver_lista_b_tcp): its name and index, or "Beneficio"
// and "24" when the database names none. True when the database named one.
bool LookUpBenefitList(Terminal& t);

void ConsultaBeneficio(Terminal& t);
void LimiteCreditoBeneficio(Terminal& t);
void RespostaBeneficio(Terminal& t);
void ResultadoBeneficio(Terminal& t);
void AtualizaCreditoBenef(Terminal& t);
void GravaLogBenef(Terminal& t);
void RegOffBeneficio(Terminal& t);
void AtualizaTabelaOffBenef(Terminal& t);

}  // namespace vonel
