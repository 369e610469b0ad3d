/*
 * Date arithmetic for BCD passage times and DDMMYY(hhmm) text fields. Days are counted from
 * 1970-01-01 on the proleptic Gregorian calendar, and every difference, weekday and day shift goes
 * through DayNumber. BCD bytes are converted to values for arithmetic and printed nibble by nibble
 * for text. Two-digit years below 51 map to 20xx, the rest to 19xx.
 */
#include "server/access/calendar.h"

#include "server/access/record_fields.h"

namespace vonel {

namespace {

// Days from 1970-01-01 to year/month/day of the proleptic Gregorian calendar, for a
// month in 1..12 (any day: the day is added linearly).
int64_t DaysFromCivil(int64_t y, int m, int64_t d) {
  // Years are counted from March so that the leap day falls last. Trace of 1970-01-01: y=1969,
  // era=4, yoe=369, mp=10, doy=306, doe=135080, and 584388 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = (m + 9) % 12;
  const int64_t doy = (153 * mp + 2) / 5;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + (d - 1);
}

void CivilFromDays(int64_t z, int* year, int* month, int* day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Inverse of DaysFromCivil: it removes the leap days to find the year of the era, then the
  // March-based month and day.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<int>(yoe + era * 400 + (m <= 2));
  *month = m;
  *day = d;
}

int TwoDigitField(std::string_view text, size_t pos) {
  // A field past the end of the text reads 0, so a six-character date parsed as a date-time gets
  // hour and minute 0.
  if (pos >= text.size()) return 0;
  return DecimalValue(text.substr(pos, 2));
}

int Sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

int FullYear(int two_digit_year) {
  // Example: 50 gives 2050 and 51 gives 1951.
  return two_digit_year < 51 ? 2000 + two_digit_year : 1900 + two_digit_year;
}

CivilTime PassageCivil(const PassageTime& t) {
  return CivilTime{FullYear(BcdValue(t.year)), BcdValue(t.month), BcdValue(t.day), BcdValue(t.hour),
                   BcdValue(t.minute)};
}

namespace {
void AppendBcd(std::string* out, uint8_t b) {
  static const char kHex[] = "0123456789ABCDEF";
  *out += kHex[b >> 4];
  *out += kHex[b & 0x0F];
}
}  // namespace

std::string PassageDateText(const PassageTime& t) {
  std::string out;
  AppendBcd(&out, t.day);
  AppendBcd(&out, t.month);
  AppendBcd(&out, t.year);
  return out;
}

std::string PassageDateTimeText(const PassageTime& t) {
  std::string out = PassageDateText(t);
  AppendBcd(&out, t.hour);
  AppendBcd(&out, t.minute);
  return out;
}

int PassageMinuteOfDay(const PassageTime& t) { return BcdValue(t.hour) * 60 + BcdValue(t.minute); }

CivilTime ParseDateText(std::string_view text) {
  return CivilTime{FullYear(TwoDigitField(text, 4)), TwoDigitField(text, 2), TwoDigitField(text, 0),
                   0, 0};
}

CivilTime ParseDateTimeText(std::string_view text) {
  CivilTime c = ParseDateText(text);
  c.hour = TwoDigitField(text, 6);
  c.minute = TwoDigitField(text, 8);
  return c;
}

std::string DateText(const CivilTime& c) {
  return DecimalDigits(c.day, 2) + DecimalDigits(c.month, 2) + DecimalDigits(c.year % 100, 2);
}

std::string DateTimeText(const CivilTime& c) {
  return DateText(c) + DecimalDigits(c.hour, 2) + DecimalDigits(c.minute, 2);
}

int64_t DayNumber(const CivilTime& c) {
  // Carry the month into the year first, as mktime does.
  const int64_t m0 = c.month - 1;
  // Example: month 13 gives carry 1, that is January of the next year; month 0 gives carry -1,
  // that is December of the previous year.
  const int64_t carry = m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);  // floor(m0 / 12)
  return DaysFromCivil(c.year + carry, static_cast<int>(m0 - carry * 12 + 1), c.day);
}

int64_t MinuteNumber(const CivilTime& c) {
  return DayNumber(c) * 1440 + static_cast<int64_t>(c.hour) * 60 + c.minute;
}

int64_t DaysBetween(const CivilTime& a, const CivilTime& b) { return DayNumber(a) - DayNumber(b); }

int64_t MinutesBetween(const CivilTime& a, const CivilTime& b) {
  return MinuteNumber(a) - MinuteNumber(b);
}

CivilTime AddDays(const CivilTime& c, int days) {
  CivilTime out = c;
  CivilFromDays(DayNumber(c) + days, &out.year, &out.month, &out.day);
  return out;
}

int WeekdayOf(const CivilTime& c) {
  // 1970-01-01 was a Thursday (weekday 5).
  const int64_t z = DayNumber(c);
  // Adding 7 makes C++'s negative remainder non-negative. Day 0 gives (0+7+4)%7+1 = 5, and the
  // scale runs from 1 (Sunday) to 7.
  return static_cast<int>(((z % 7) + 7 + 4) % 7) + 1;
}

int CompareDates(const CivilTime& a, const CivilTime& b) {
  // The fields are compared as stored, without first normalizing out-of-range months or days.
  if (a.year != b.year) return Sign(a.year - b.year);
  if (a.month != b.month) return Sign(a.month - b.month);
  return Sign(a.day - b.day);
}

int CompareTimes(const CivilTime& a, const CivilTime& b) {
  if (int r = CompareDates(a, b); r != 0) return r;
  if (a.hour != b.hour) return Sign(a.hour - b.hour);
  return Sign(a.minute - b.minute);
}

int NotEarlier(std::string_view first, std::string_view second) {
  // Returns 1 when second is at or after first, to the minute.
  return CompareTimes(ParseDateTimeText(second), ParseDateTimeText(first)) >= 0 ? 1 : 0;
}

}  // namespace vonel
