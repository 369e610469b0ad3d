/*
 * Decides the date rules from fixed-position digit texts and the BCD passage time. ValidityRule
 * compares field by field with the year widened by FullYear. RestrictionPeriodRule and
 * AntiDoubleRule parse into CivilTime and compare dates or minute numbers. MessageDateRule
 * classifies a DDMMYY text, and DecideMessage turns that class and the message counter into show
 * and decrement flags. The message functions are meant to run in that order, and the counter
 * itself is left for the caller to lower.
 */
#include "server/access/date_rules.h"

#include "server/access/calendar.h"
#include "server/access/record_fields.h"
#include "server/log/operator_log.h"

namespace vonel {

namespace {

// A position at or past the text's end reads as 0, so a short validity text acts as zeros in its
// missing fields.
int Field(std::string_view text, size_t pos) {
  return pos < text.size() ? DecimalValue(text.substr(pos, 2)) : 0;
}

// A date of 00/00/00 marks a period that is not set.
bool ZeroDate(std::string_view text) {
  return Field(text, 0) == 0 && Field(text, 2) == 0 && Field(text, 4) == 0;
}

}  // namespace

int ValidityRule(std::string_view validity, const PassageTime& t) {
  // Two-digit values as stored, in the text's order: day, month, year, hour, minute.
  const int rec_day = Field(validity, 0), rec_month = Field(validity, 2),
            rec_year = Field(validity, 4), rec_hour = Field(validity, 6),
            rec_minute = Field(validity, 8);
  LogLine("Data_rec = %2d %2d %2d %2d %2d ", rec_day, rec_month, rec_year, rec_hour, rec_minute);
  LogLine("em data_val :");

  // Compared in the order year, month, day, hour, minute; the years by the year rule.
  const int rec[5] = {rec_year, rec_month, rec_day, rec_hour, rec_minute};
  const int atu[5] = {BcdValue(t.year), BcdValue(t.month), BcdValue(t.day), BcdValue(t.hour),
                      BcdValue(t.minute)};
  for (int i = 0; i < 5; ++i) {
    LogLine("valor I = %d, data_atu = %02d, data_rec = %02d", i, atu[i], rec[i]);
    // Only the year goes through FullYear: stored 50 becomes 2050 and beats a passage in 99
    // (1999). Stored 51 is 1951, earlier than 00 (2000). Equal through the minute returns 1, so
    // the validity minute itself is still valid.
    const int a = i == 0 ? FullYear(atu[i]) : atu[i];
    const int r = i == 0 ? FullYear(rec[i]) : rec[i];
    if (a > r) return 0;
    if (a < r) return 1;
  }
  return 1;
}

int RestrictionPeriodRule(std::string_view start, std::string_view end, const PassageTime& t) {
  // A 00/00/00 end is rejected before parsing, so an unset period is never in force.
  if (ZeroDate(start) || ZeroDate(end)) return 0;
  const CivilTime from = ParseDateText(start);
  const CivilTime to = ParseDateText(end);
  const CivilTime now = PassageCivil(t);
  // Only the dates are compared, so 23:59 on the end day is inside. A reversed period can never
  // hold, because the passage would have to be both at or after the later start and at or before
  // the earlier end.
  if (CompareDates(now, from) < 0) return 0;
  return CompareDates(now, to) <= 0 ? 1 : 0;
}

int MessageDateRule(std::string_view date, const PassageTime& t) {
  // This test comes before the length check, so any text starting with "999999" counts as every
  // day.
  if (date.substr(0, 6) == "999999") return kMessageEveryDay;
  if (date.size() < 6) return kMessageMalformed;
  const std::string_view day = date.substr(0, 2), month = date.substr(2, 2),
                         year = date.substr(4, 2);
  // Compared as text, as the fields are stored.
  if (day < "01" || day > "31" || month < "01" || month > "12" || year < "00" || year > "99") {
    return kMessageMalformed;
  }
  return date.substr(0, 6) == PassageDateText(t) ? kMessageToday : kMessageOtherDay;
}

MessageDisplay DecideMessage(int message_date_result, int message_counter) {
  switch (message_date_result) {
    case kMessageEveryDay:
      return {true, false};
    case kMessageToday:
    case kMessageMalformed:
      // Both today and a malformed date show and request one decrement, but only while the counter
      // is not 0.
      if (message_counter != 0) return {true, true};
      return {};
    default:
      return {};
  }
}

int AntiDoubleRule(const RegisHA& regisha, int tempoantid, const PassageTime& t) {
  const CivilTime last =
      ParseDateTimeText(FieldText(regisha, regisha_pos::kAntiDouble, kDateTimeTextSize));
  // Stored 15/06/24 12:00 plus 5 minutes means 12:04 gives 0 and 12:05 gives 1. MinuteNumber lets
  // the sum cross midnight.
  return MinuteNumber(PassageCivil(t)) >= MinuteNumber(last) + tempoantid ? 1 : 0;
}

}  // namespace vonel
