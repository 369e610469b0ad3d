// The passage log: every passage a terminal reports ends as one PassageRecord
// (server/access/passage_record.h) stored in the database, and the terminal gets its
// answer once it is stored. States of the terminal's action machine.
//
//   GravaLog     the passage of an I request or a W result: the record stored with
//                sqlbloco_col_dam00_tcp (two attempts a pass; more than 4 failed passes:
//                the record logged whole as an error line "Passagem nao gravada", notice
//                31, event 131, warm start), then J for an I request, Z otherwise
//                                                                  -> PtxStringConsulta
//   GravaRegOff  an uploaded O or K: stored with sqlbloco_col_dam03_tcp when the
//                terminal stores directly, else sqlbloco_col_dam00_tcp (the same
//                attempts; event 132), then Z                      -> PtxStringConsulta
//
// After either answer the machine rests; after the answer to a passage whose access record
// could not be written back, notice 35 and the warm start follow (AvisaFalhaAtualizacao).
#pragma once

#include <cstdint>
#include <span>

#include "server/access/transaction_record.h"
#include "server/terminal/terminal.h"

namespace vonel {

// The answer once the passage is stored: J (decision code, and the message when there is
// one) for an I request, Z otherwise. Returns the length written into `out`.
int32_t BuildPassageAnswer(const TransactionRecord& tr, std::span<uint8_t> out);

void GravaLog(Terminal& t);
void GravaRegOff(Terminal& t);

}  // namespace vonel
