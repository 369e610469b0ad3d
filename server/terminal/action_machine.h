// The action machine: a terminal's actions (badge presentations, identifications,
// uploaded passages ...) from the moment the terminal thread hands one over until the
// machine rests again. This file holds the entry state with its dispatch table, the
// analysis of the terminal's reply to an answer, the time-out and the rest state. The
// exchange with the terminal is exchange.h; the steps of the access decision are
// person_consultation.h, blocking_steps.h, consultation_answers.h, identification.h; the
// access record's update table_update.h; the passage log passage_log.h.
//
//   state             what it does                                        next
//   EstInicioAcao     link not 1 (nor 2): notice 14 (0xAC), warm start   AvisoAoCpbb
//                     no action waiting: "Buffer Vazio"                  EstRepouso
//                     decodes the action, looks the terminal up, sets
//                     the consultation's continuations (table below)     the row's first step
//   PrepRecAcaoNodar  the reply is awaited for 60 s                      PrxDadosCod ...
//   AnaliseAcaoNodar  W: the terminal's decision mapped to an access     AtualizaTabela or
//                     code ("Transacao %d")                              GravaLog
//                     } with the duress templates found: Y and the       PtxStringConsulta
//                     413-byte block, and the reply is awaited again
//                     H (a G's updates: not served yet)                  EstRepouso
//                     anything else: notice 30                           AvisoAoCpbb
//   DesativaProcesso  the consultation timer's expiry: notice 14 (0xAB)  AvisoAoCpbb, then
//                                                                        the warm start
//   EstRepouso        clears action running and consultation active; an  (rest)
//                     action that waits is taken up next
//
// Dispatch (ordinary terminals; a terminal of type '5' is a benefit terminal):
//
//   V  consultation; found: status dispatch V, not found: list check (or the blocking
//      lists), failed: refusal answer
//   I  consultation; found: status dispatch I, not found: list check, failed: decision
//      without person data (PreparaGravaLog)
//   O  stored directly or not released: passage record; else consultation, found:
//      reconciliation with the access record, else: passage record
//   K  code 31, stored directly, code 20 or not released: passage record; released (or
//      byte 19 = 1): consultation, not found or failed: passage record
//
// Not served yet: V and I on benefit terminals and the actions T, F, E, G, L, 7, 8 and y
// are logged "Acao %c descartada: %s" and dropped without an answer (the way an
// identifier without a row is dropped). Uploads whose own handling is not served yet (O
// and K on benefit terminals, a K whose person was found, an O entry on an interval
// terminal) are stored as off-line passages and acknowledged: nothing a terminal uploads
// is lost.
#pragma once

#include <cstdint>

#include "server/terminal/exchange.h"
#include "server/terminal/terminal.h"

namespace vonel {

void EstInicioAcao(Terminal& t);
void PrepRecAcaoNodar(Terminal& t);
void AnaliseAcaoNodar(Terminal& t);
void DesativaProcesso(Terminal& t);
void EstRepouso(Terminal& t);

// Logs that an action of kind `id` is dropped because `why`.
void DropAction(Terminal& t, uint8_t id, const char* why);

// A state: an upload whose own handling is not served yet is stored as an off-line
// passage and acknowledged (GravaRegOff).
void StoreUnservedUpload(Terminal& t);

}  // namespace vonel
