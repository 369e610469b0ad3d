// The text records of terminal events, as the database functions take them, and the date
// check of the identifier of a pending identification. Pure functions; every field is cut
// or padded to its width, so a record always has its length.
//
// Alarm record (33 characters, an emergency E):
//   0-14 terminal, 15-16 alarm code (55-58 for emergency inputs 1-4, 59 for any other),
//   17 '1', 18-27 DDMMYYhhmm of the message, 28 the low hex digit of message byte 1,
//   29-32 blanks
// Input record (87 characters, the 24 inputs F, or the terminal's on-line state):
//   0-14 terminal, 15-26 date and time (12 characters), 27 '0' or the on-line state,
//   28-56 first state text, 57 '0' or '1' (an on-line-state record), 58-86 second text
// Collector record (50 characters, the periodic collector status):
//   0-14 address, 15-18 "0000", 19-33 the supervisory address (IPSCA), 34 '1' a terminal
//   or '2' the server itself, 35-46 the database's date and time, 47 '1', 48-49 "00"
// Smart-card update record (53 characters, an L report):
//   0-13 card identifier, 14-23 the number in 10 decimal digits, 24-29 date, 30-33 time,
//   34-48 terminal, 49-52 "0000"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/protocol/message_reports.h"

namespace vonel {

inline constexpr size_t kAlarmRecordSize = 33;
inline constexpr size_t kInputRecordSize = 87;
inline constexpr size_t kCollectorRecordSize = 50;
inline constexpr size_t kSmartUpdateRecordSize = 53;
inline constexpr size_t kStateTextSize = 29;

// The alarm code of an emergency's kind byte (message byte 6, BCD): 1..4 give 55..58,
// anything else 59.
uint8_t AlarmCode(uint8_t kind_byte);
std::string BuildAlarmRecord(std::string_view end_ip, const Emergency& e);

// The two state texts of an F message: the inputs (24 binary digits of the short form, 24
// octal digits of the long one), then bit 4 of the extra byte, then, with item 0xC0, its
// bits 4 and 5 and "00", else "0000"; the second set, bit 0 of the extra byte, then item
// 0xC0's bits 0 and 1 and "00", else "0000".
std::string FirstStateText(const InputStates& s);
std::string SecondStateText(const InputStates& s);
std::string BuildInputRecord(std::string_view end_ip, const InputStates& s);

// The terminal entered service ('1') or left it ('0') at `datetime` (DDMMYYhhmmss).
std::string BuildOnlineStateRecord(std::string_view end_ip, std::string_view datetime, char state);

inline constexpr char kCollectorTerminal = '1';
inline constexpr char kCollectorServer = '2';
std::string BuildCollectorRecord(std::string_view address, std::string_view ipsca, char kind,
                                 std::string_view datetime);

std::string BuildSmartUpdateRecord(std::string_view end_ip, const CardUpdateReport& report);

// The identifier of a pending identification read as a date and time DDMMYYhhmmss: its
// first 12 characters digits, month 1-12, the day inside the month (February 29 only in
// the leap years of 2000 + the two-digit year), hour 0-23, minutes and seconds 0-59.
bool IdentifierDateValid(std::string_view identifier);
// With the check on (VALDH), an identifier that is not such a date becomes
// "01010100000000"; otherwise it is kept.
std::string CheckedIdentifier(std::string_view identifier, bool check);

}  // namespace vonel
