// Uploaded passages (O) of a known person: the passage the terminal decided while off
// line is reconciled with the person's access record before it is stored. States of the
// terminal's action machine, entered when the consultation found the person.
//
//   RegOffCadastrado  a substitute card: its holder is consulted instead (once).
//                     "Reg off , E_S = %d". An entry on an interval terminal belongs to
//                     the interval credits                            -> RegOffIntervalo
//                     (interval_uploads.h). Otherwise the last terminal; a record not earlier
//                     than the last passage becomes the last passage (position unknown,
//                     meal and work-day bookkeeping, anti-double reference)
//                                                                     -> GravaTabelaOff;
//                     an earlier one only moves the work-day times, written with
//                     sqlat_tab_datahora when they changed            -> GravaRegOff
//   GravaTabelaOff    sqlat_tab_acesso_intj2: 0 or -1                  -> GravaRegOff;
//                     other results: again a second later; after more than 4 the record
//                     is stored without the update                    -> GravaRegOff
#pragma once

#include "server/terminal/terminal.h"

namespace vonel {

void RegOffCadastrado(Terminal& t);
void GravaTabelaOff(Terminal& t);

}  // namespace vonel
