// Dates and times of the access rules: the passage time of a request, the date texts
// of the person's records (DDMMYY, DDMMYYhhmm), and the calendar arithmetic between them.
//
// Two-digit years below 51 are the years 2000-2050, the others 1951-1999, everywhere.
// Calendar arithmetic works on civil dates without daylight saving, so a day is always
// 1440 minutes; fields out of their range are carried the way the C library's mktime
// carries them (day 0 is the last day of the month before, month 13 is January of the
// next year), so a malformed or zero date still gives a date and never an error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/protocol/message_layout.h"

namespace vonel {

// A date and minute with the full year.
struct CivilTime {
  int year = 2000;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
};

// The year rule: 0..50 -> 2000..2050, 51..99 -> 1951..1999.
int FullYear(int two_digit_year);

// BCD byte -> binary: high nibble * 10 + low nibble.
inline int BcdValue(uint8_t bcd) { return (bcd >> 4) * 10 + (bcd & 0x0F); }

// The passage time as a civil time (the BCD bytes converted, the year rule applied).
CivilTime PassageCivil(const PassageTime& t);
// The passage date as DDMMYY (the BCD bytes' digits) and time as hhmm.
std::string PassageDateText(const PassageTime& t);
std::string PassageDateTimeText(const PassageTime& t);
// Minute of day of the passage: hour * 60 + minute.
int PassageMinuteOfDay(const PassageTime& t);

// Date texts: each two characters read as a decimal number (a short text reads the
// missing fields as 0). DDMMYY gives the time 00:00.
CivilTime ParseDateText(std::string_view ddmmyy);
CivilTime ParseDateTimeText(std::string_view ddmmyyhhmm);
// DDMMYYhhmm and DDMMYY of a civil time.
std::string DateTimeText(const CivilTime& c);
std::string DateText(const CivilTime& c);

// Days since 1970-01-01 of the date (time ignored), and minutes since then.
int64_t DayNumber(const CivilTime& c);
int64_t MinuteNumber(const CivilTime& c);
// a - b in whole days (dates only) and in minutes; both can be negative.
int64_t DaysBetween(const CivilTime& a, const CivilTime& b);
int64_t MinutesBetween(const CivilTime& a, const CivilTime& b);
// The date `days` later (earlier when negative), normalised; the time is kept.
CivilTime AddDays(const CivilTime& c, int days);
// Weekday of the date: 1 (Sunday) .. 7 (Saturday).
int WeekdayOf(const CivilTime& c);

// Field-by-field comparison in the order year, month, day, hour, minute: -1, 0 or 1.
int CompareTimes(const CivilTime& a, const CivilTime& b);
// The same on the dates only (year, month, day).
int CompareDates(const CivilTime& a, const CivilTime& b);

// Not-earlier comparison of two DDMMYYhhmm texts: 1 when `second` is equal to or later
// than `first`, else 0.
int NotEarlier(std::string_view first, std::string_view second);

}  // namespace vonel
