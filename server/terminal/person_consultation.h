// The person consultation and what follows it: the steps of the access decision from the
// moment the action dispatcher has decoded a request until the rules run. All are states
// of the terminal's action machine (action_machine.h).
//
//   step               what it does                                   next
//   ConsultPerson      sqlcon_acesso8 into the person's records       found: on_found
//                      ("Consulta da matricula %s = %d")              -2: on_not_found
//                      -3: again; other: again, the fifth failure     more than 4 retries:
//                      in a row raises notice 28 (0x80), then the     on_failure, status 3
//                      warm start; when the notice cannot be written
//                      (the database is out) ConsultationGivenUp      ConsultationGivenUp
//   DispatchStatusI    by the status digit: the checks, the           ProcessaRegS_Ret,
//                      decision, or the substitute card's holder      PreparaGravaLog,
//                                                                     ConsultPerson
//   SubstituteHolderI  the holder's status; no checks                 PreparaGravaLog
//   DispatchStatusV    by the status digit (and the blocking-list     ProcessaRegCadastrado,
//                      mode): the rules, the refusal, the holder,     RefusalAnswer,
//                      the blocking lists                             ConsultPerson, SadCheck
//   SubstituteHolderV  the holder's status                            as DispatchStatusV
//   PersonNotFound     sqlcon_lista_negra; more than 4 retries        I: PreparaGravaLog,
//                      raise notice 29 (0x81)                         V: UnknownPersonAnswer
//
// The continuations on_found, on_not_found and on_failure of the terminal are set by the
// dispatcher (and again for a substitute card's holder).
#pragma once

#include "server/terminal/terminal.h"

namespace vonel {

void ConsultPerson(Terminal& t);
// A consultation given up whose notice could not be written: it ends as one whose retries
// are spent (status 3, on_failure: a V is answered with the refusal), so that the terminal
// is not left without an answer while the database is out.
void ConsultationGivenUp(Terminal& t);
void DispatchStatusI(Terminal& t);
void SubstituteHolderI(Terminal& t);
void DispatchStatusV(Terminal& t);
void SubstituteHolderV(Terminal& t);
void PersonNotFound(Terminal& t);

// From a step that found a substitute card (status 4): the credential becomes the
// holder's (positions 403-414), the continuations are set and the holder is consulted.
void ConsultSubstituteHolder(Terminal& t, StateRoutine found, StateRoutine not_found,
                             StateRoutine failed);

}  // namespace vonel
