// Debtor records: an entry released without credit is charged to the person. A state of
// the terminal's action machine shared by benefit and interval terminals.
//
//   GravaDevedor  the debtor record (credit_records.h) of the passage in hand stored with
//                 sqlbloco_col_dev_tcp, twice in a row each pass      -> the continuation
//                 more than 4 failed passes: the record is logged whole as an error line
//                 ("Devedor nao gravado"), the passage goes on to be stored and answered,
//                 then notice 31 with event 145 and the warm start    -> the continuation
//
// The debt never holds up the passage: what the terminal reports is stored whatever
// becomes of its debtor record.
#pragma once

#include "server/protocol/message_layout.h"
#include "server/terminal/terminal.h"

namespace vonel {

// Starts the debtor record of kind `kind` ('1', '3', '4'); the machine goes to `next`
// once it is stored (or given up).
void NoteDebt(Terminal& t, char kind, StateRoutine next);
void GravaDevedor(Terminal& t);

// The date and time of the passage in hand: the W of an on-line answer, else the request's
// (I) or the upload's own.
const PassageTime& PassageTimeOf(const TransactionRecord& tr);

}  // namespace vonel
