// Decoding of the passage actions into the terminal's TransactionRecord: the first step
// of EstInicioAcao for V, I, K and O. Each takes the received payload (offset 0 = the
// identifier), decodes it with the message catalogue and sets the request's fields of the
// record (matrícula and its received copy, flags, passage time, items, the access column
// and, for K and O, the terminal's decision mapped through the AccessCodeTable). The
// answer buffer, the terminal's fields and the retry counters are the caller's.
//
// Result: kMessageOk, or the decoder's negative result (the record is then left as it
// was). Pure functions.
#pragma once

#include <cstdint>
#include <span>

#include "server/access/transaction_record.h"

namespace vonel {

// The action part of the record back to its defaults, for a new request: the command
// side, the retry counters and the consultation failure count are kept.
void ResetRequest(TransactionRecord* tr);

int32_t TakeConsultation(std::span<const uint8_t> payload, TransactionRecord* tr);        // V
int32_t TakeIdentification(std::span<const uint8_t> payload, TransactionRecord* tr);      // I
int32_t TakeOfflineTransaction(std::span<const uint8_t> payload, TransactionRecord* tr);  // K
int32_t TakeOfflineRecord(std::span<const uint8_t> payload, TransactionRecord* tr);       // O

}  // namespace vonel
