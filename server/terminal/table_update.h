// The update of the person's access record after a released passage of a known person,
// before the passage is logged. States of the terminal's action machine.
//
//   AtualizaTabela  "Atualiza Tabela...": last passage, position, status of a kind-4
//                   card leaving to zone 0, the interval credit taken (or, for an entry
//                   without one, its debt: interval_credits.h), the last passage
//                   on an interval terminal, the message counter, the meal and work-day
//                   bookkeeping, last terminal, group used and plant, the anti-double
//                   reference                                            -> GravaTabela
//   GravaTabela     sqlat_tab_acesso_intj2 with the record's summary, cPosic and the
//                   RegisHA date-times:
//                   0   "Atualizou Matrícula...", the credit log of an entry on an
//                       interval terminal                                 -> GravaLog
//                       (an entry without credit: its debtor record first, GravaDevedor)
//                   -1  again a second later; the fifth -1: given up (0x87) -> GravaLog
//                   other (-3: the row is locked): again a second later; the fifth
//                       attempt: given up (0xCB)                          -> GravaLog
//   AvisaFalhaAtualizacao  after a given-up update, once the passage is logged and
//                   answered: notice 35 (or the terminal's failure_notice) with the event
//                   code, warm start
//
// The retries are spaced by the consultation timer (the machine waits, the thread goes
// on with its messages), so that a row another terminal or an operator holds for a
// moment is written once it is free, instead of five attempts failing within
// milliseconds. A given-up update does not lose the passage: it is logged and answered
// like any other before the notice and the warm start.
//
// The group used that is written back is the one the group rules found for this passage
// (positions 25-27); the terminal's default group only when no group rule ran.
//
// The date and time of the passage are those of the W reply, or the passage time of an
// I request. The edits are made once: a write that must be retried repeats only the write.
#pragma once

#include "server/terminal/terminal.h"

namespace vonel {

// Seconds between two attempts of the write-back.
inline constexpr int kUpdateRetrySeconds = 1;

void AtualizaTabela(Terminal& t);
void GravaTabela(Terminal& t);
void AvisaFalhaAtualizacao(Terminal& t);

}  // namespace vonel
