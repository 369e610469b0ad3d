// The collector-status pass: every collector (each terminal connected, and the server
// itself) recorded as on line in the database, with the database's date and time. Run
// periodically by the supervisor thread SupervisionaCausu (the timer TimerStColetor,
// every 60 seconds), on the collector-status context, which is that thread's own.
//
//   1. The collector-status context is checked (a COMMIT) and reopened when the check
//      fails.
//   2. The database's date and time are read on it (sqlget_dh).
//   3. One collector record (event_records.h) per terminal whose connection entry is in
//      use ('1'), then one for the server itself at the supervisory address IPSCA ('2'),
//      each stored with sqlsit_coletor (cTipo: the record's kind); the pass stops at the
//      first failure, logged as the error line "erro em Status Coletor".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vonel {

// The pass over the terminals of the connection table. 0, or -1 when it stopped at a
// failure. Thread SupervisionaCausu only.
int32_t CollectorStatusPass(std::string_view ipsca);
// The same over the terminals given (their addresses, "000.000.000.000").
int32_t CollectorStatusPass(std::string_view ipsca, const std::vector<std::string>& terminals);

// The addresses of the terminals whose connection entry is in use (their thread runs).
std::vector<std::string> TerminalsInUse();

}  // namespace vonel
