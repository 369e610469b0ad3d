// Pending identifications (G): a terminal asks for the field updates waiting for a card or
// an identifier; the server answers with them (then the terminal reports their outcome in
// H) or with "SEMPENDENCIA". States of the terminal's action machine.
//
//   PendenciaOnline     sqller_atupendon2 with the identifier (checked as a date when VALDH
//                       is on), the serial number and the terminal:
//                       found: "CAMPOS = %s", "VALORES = %s", "IDENTIF = %s"; the update
//                       answer (card_updates.h; an entry the terminal could not take is
//                       refused with a line), "Atualizacao pendencia online ..Num Serial %s";
//                       the reply H is awaited                  -> RespostaPendencia
//                       nothing pending, nothing deliverable, or the read failing more
//                       than 4 times                            -> SemPendencia
//                       a failed read: again
//   SemPendencia        G, the serial number, "SEMPENDENCIA"; "Atualizacao SEM pendencia
//                       online ..Num Serial %s"                 -> EstRepouso
//   RespostaPendencia   "Tentativa atualizacao pendon001"; sqlatu_atupendon with the H's
//                       result and free count, event 19 (the request's flag byte set) or 16:
//                       0 "Atualizacao pendon001 ok"            -> EstRepouso
//                       -1: again, the fifth: notice 35 (135), warm start
//                       other: again; more than 4: notice 35 (204), warm start
#pragma once

#include <cstdint>
#include <span>

#include "server/terminal/terminal.h"

namespace vonel {

// The dispatcher's part: the request taken apart into the terminal's CardPending.
// False when the message is too short.
bool TakeCardPending(Terminal& t, std::span<const uint8_t> payload);

void PendenciaOnline(Terminal& t);
void SemPendencia(Terminal& t);
void RespostaPendencia(Terminal& t);

}  // namespace vonel
