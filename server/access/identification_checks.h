// The decision of an I request: the checks the request selects, into status1/status2
// (none when the status is not 0), and the decision code of the first row of the decision
// table that holds. Functions of the records and the lookups; the states that run them
// (ProcessaRegS_Ret, PreparaGravaLog) are in server/terminal/identification.h.
#pragma once

#include <string_view>

#include "server/access/access_lookups.h"
#include "server/access/access_record.h"
#include "server/access/transaction_record.h"
#include "server/log/operator_log.h"

namespace vonel {

// The checks of an I request for terminal `nt` (address `end_ip`) on the person's records:
// sets status1, status2, function_ok, meal_result, the message, and the access record's
// positions 23-24 and 25-27 as the checks say.
void RunIdentificationChecks(const AccessLookups& db, int nt, std::string_view end_ip,
                             TransactionRecord* tr, AccessRecord* access, const RegisHA& regisha,
                             LogSink& log);

// The decision code of the request as it stands (the first row of the decision table
// that holds), with the personal code unscrambled with `pin_offset`.
uint8_t DecideIdentification(const TransactionRecord& tr, const AccessRecord& access,
                             int pin_offset);

}  // namespace vonel
