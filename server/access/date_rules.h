// Date rules of the access decision: validity, restriction period, message date and the
// anti-double-passage time. Pure functions of a date text and the passage time; a
// malformed or zero date gives the rule's negative outcome, never an error.
#pragma once

#include <string_view>

#include "server/access/access_record.h"
#include "server/protocol/message_layout.h"

namespace vonel {

// Validity rule on a DDMMYYhhmm validity end: 1 valid, 0 expired. The fields are
// compared year, month, day, hour, minute; the first field where the passage is later
// makes it 0, the first where it is earlier 1; all equal is 1. Logs the validity bytes,
// then one line per compared field.
int ValidityRule(std::string_view validity, const PassageTime& t);

// Restriction-period rule on start and end DDMMYY: 1 when the passage date lies inside
// the period (both ends included), 0 otherwise and when either end is 00/00/00.
int RestrictionPeriodRule(std::string_view start, std::string_view end, const PassageTime& t);

// Message-date rule on a DDMMYY text.
inline constexpr int kMessageToday = 0;
inline constexpr int kMessageOtherDay = 1;
inline constexpr int kMessageMalformed = 2;
inline constexpr int kMessageEveryDay = 3;  // "999999"
int MessageDateRule(std::string_view date, const PassageTime& t);

// Whether the person's message is shown, by the message-date rule's result and the
// message counter: every day (3) always, without touching the counter; today (0) or a
// malformed date (2) only while the counter is not 0, and then one unit is consumed;
// another day (1) never.
struct MessageDisplay {
  bool show = false;
  bool decrement = false;  // message_decrement
};
MessageDisplay DecideMessage(int message_date_result, int message_counter);

// Anti-double rule: 1 when the passage is at or after the time in RegisHA 60-69 plus
// `tempoantid` minutes, else 0.
int AntiDoubleRule(const RegisHA& regisha, int tempoantid, const PassageTime& t);

}  // namespace vonel
