// Uploaded entries (O) on interval terminals (type '2') of a known person: the entry the
// terminal decided off line spends one of the person's interval credits, or is charged,
// before it is stored. States of the terminal's action machine, entered from
// RegOffCadastrado (uploaded_records.h).
//
//   RegOffIntervalo          a person away or dismissed (status 2, 3)      -> GravaRegOff
//                            sqlins_credlog; not 0 (counted already)     -> GravaRegOff
//                            the entry brought into the record (interval_credits.h):
//                            "\n Novo Credito = %d", "Dev_credito = %d"
//                                                                        -> GravaTabelaOffIntervalo
//   GravaTabelaOffIntervalo  sqlat_tab_acesso2: 0 or -1; other results again a second
//                            later, more than 4: stored without the update -> the debtor
//                            record of a debt (GravaDevedor), then        -> GravaRegOff
#pragma once

#include "server/terminal/terminal.h"

namespace vonel {

void RegOffIntervalo(Terminal& t);
void GravaTabelaOffIntervalo(Terminal& t);

}  // namespace vonel
