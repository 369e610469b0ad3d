// The credits of interval terminals (type '2') once a passage has happened: six daily
// intervals in the person's access record (positions 357-392), each with a 2-digit credit
// count, and the credit mode at position 499 ('0'..'3'). Pure functions on the record.
//
// On line, after a released entry (the table update): a credit the consultation found
// (credit_pending) is consumed. Otherwise, in any mode but '3', the passage's interval
// gives the credit, or the debt: kind '4' when no interval holds the passage, '3' when
// its interval has no credit left.
//
// An uploaded entry (O): when it is newer than the last passage it becomes the last
// passage (position unknown, the terminal); in modes '1' and '2' its interval gives one
// credit, or a debt is noted as above; the last passage on an interval terminal (393-402)
// takes its time when that field is empty or older.
#pragma once

#include <cstdint>
#include <string_view>

#include "server/access/access_record.h"
#include "server/protocol/message_layout.h"

namespace vonel {

struct IntervalCredit {
  enum class Kind : uint8_t { kNothing, kConsumed, kDebt };
  Kind kind = Kind::kNothing;
  int index = -1;      // the interval 0..5, -1 when none holds the passage
  int credits = 0;     // the interval's credits afterwards
  char debt_kind = 0;  // '3' or '4' for a debt
};

// The released on-line entry: consumes the credit or names the debt.
IntervalCredit ReleasedIntervalEntry(AccessRecord* record, const PassageTime& t,
                                     bool credit_pending, int pending_index);

struct UploadedInterval {
  bool newer = false;  // the record became the last passage
  IntervalCredit credit;
};
UploadedInterval UploadedIntervalEntry(AccessRecord* record, const PassageTime& t,
                                       std::string_view end_ip);

}  // namespace vonel
