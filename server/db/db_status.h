// Result codes of database calls. A call reports 0 on success; a failed one reports a
// negative status and the first 70 characters of the database's message. The statuses
// follow the codes that callers already know: a lost or refused connection is -3113, a
// date or time data error is -1843 (inside the -1899..-1800 range that callers treat as
// a data error), anything else is -20000. 1403 means "no more rows".
#pragma once

#include <cstdint>
#include <string>

namespace vonel {

inline constexpr int32_t kDbOk = 0;
inline constexpr int32_t kDbLostConnection = -3113;
inline constexpr int32_t kDbDateError = -1843;
inline constexpr int32_t kDbOtherError = -20000;
inline constexpr int32_t kDbNoMoreRows = 1403;
inline constexpr size_t kDbMessageWidth = 70;

// The results the catalogue's operations share (each operation's own are in its header):
// the call could not run (no free context, a database error), the record is not there, the
// row is held by another session (try again later).
inline constexpr int32_t kResultFailed = -1;
inline constexpr int32_t kResultNotFound = -2;
inline constexpr int32_t kResultLocked = -3;

struct DbStatus {
  int32_t code = kDbOk;
  std::string message;  // at most kDbMessageWidth characters
  bool ok() const { return code >= 0; }
};

}  // namespace vonel
