// The action machine: a terminal's actions (badge presentations, identifications,
// uploaded passages ...) from the moment the terminal thread hands one over until the
// machine rests again. This file holds the entry state with its dispatch table, the
// notices and the rest state; the exchange with the terminal is consultation_exchange.h,
// the reply analysis reply_analysis.h, the access record's update table_update.h, and the
// access decision's steps live in server/access/.
//
//   state             what it does                                        next
//   EstInicioAcao     link not 1: notice 14 (0xAC), warm start           AvisoAoCpbb
//                     empty buffer: "Buffer Vazio"                       EstRepouso
//                     decodes the action, looks the terminal up, sets
//                     the consultation's continuations (table below)     the row's first step
//   AvisoAoCpbb       writes the notice AvisaCpbb prepared (5 attempts)  its continuation, or
//                                                                        EstRepouso after 5
//   EstRepouso        clears action running and consultation active      (rest)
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
// Not served yet (logged with "Acao %c descartada: %s" and dropped without an answer, the
// way an identifier without a row is dropped): V and I on benefit terminals, uploaded O
// and K on benefit terminals, a K whose person was found (smart-card reconciliation), an
// O entry on an interval terminal whose person was found (interval credits), and the
// actions T, F, E, G, L, 7, 8 and y.
#pragma once

#include <cstdint>

#include "server/protocol/consultation_exchange.h"  // DadoRec, entered by the thread
#include "server/protocol/protocol_record.h"

namespace vonel {

void EstInicioAcao(int nt);
void AvisoAoCpbb(int nt);
void EstRepouso(int nt);

// Prepares a notice with code `code` and makes AvisoAoCpbb the action state; once the
// notice is written the machine goes to `next`. With the database clock the notice
// carries the database's date and time, otherwise the passage time of the W reply in the
// answer buffer (bytes 4-6 DD MM YY, 2-3 hh mm). Any state may call it.
void AvisaCpbb(uint8_t code, StateRoutine next, int nt, bool database_clock);

// Logs that an action of kind `id` is dropped because `why`, and rests.
void DropAction(int nt, uint8_t id, const char* why);

// A state: the person of an action whose follow-up is not served yet was consulted; the
// action is dropped.
void AcaoNaoAtendida(int nt);

}  // namespace vonel
