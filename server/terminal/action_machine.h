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
//                     after a benefit answer: its W                      ResultadoBeneficio
//                     H after a G's updates                              RespostaPendencia
//                     anything else (an H nobody asked for): notice 30   AvisoAoCpbb
//   DesativaProcesso  the consultation timer's expiry: notice 14 (0xAB)  AvisoAoCpbb, then
//                                                                        the warm start
//   EstRepouso        clears action running and consultation active; an  (rest)
//                     action that waits is taken up next
//
// Dispatch (a terminal of type '5' is a benefit terminal, benefit_terminal.h):
//
//   V  consultation; found: status dispatch V, not found: list check (or the blocking
//      lists), failed: refusal answer. Type '5': the benefit list, the benefit
//      consultation; found: the credit-time limit, then the benefit answer; not found
//      and failed: the benefit answer
//   I  consultation; found: status dispatch I, not found: list check, failed: decision
//      without person data (PreparaGravaLog). Type '5': as V, every continuation the
//      benefit answer
//   O  stored directly or not released: passage record; else consultation, found:
//      reconciliation with the access record (an entry on an interval terminal: its
//      interval credit, interval_uploads.h), else: passage record. Type '5': a released
//      entry with the benefit list found spends a credit (RegOffBeneficio), any other is
//      stored as a benefit passage
//   K  code 31, stored directly, code 20 or not released: passage record; released (or
//      byte 19 = 1): consultation, found: the card's data (smart_card.h), not found or
//      failed: passage record. Byte 17 = 0x99: as O on a benefit terminal
//   F  the 24 inputs (inputs.h)          E  an emergency (alarms.h), no answer
//   G  a pending identification (pending_identification.h)
//   L  a card update report (smart_card.h)
//   7  a load acknowledgement (load_acknowledgement.h), no answer
//   8  the person's message (message_query.h)
//
// Not served yet: the actions T and y are logged "Acao %c descartada: %s" and dropped
// without an answer (the way an identifier without a row is dropped).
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
