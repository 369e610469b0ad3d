/*
 * Two work-day checks that return 1 for a refused passage and 0 otherwise. WorkdayRestRule
 * measures the rest since the reference exit stored in the access record against a minimum rest.
 * It chooses the formula from the band's start and end, whether the band crosses midnight, and how
 * many days lie between. WorkdayBandRule applies only to exits after an overlong work day. It
 * looks for one of bands 2 to 7 of the weekday's set that holds the passage and stores it in a
 * BandMatch, the same structure WorkdayRestRule reads its band bounds from.
 */
#include "server/access/workday_rules.h"

#include "server/access/calendar.h"
#include "server/access/passage_direction.h"
#include "server/access/record_fields.h"
#include "server/log/operator_log.h"

namespace vonel {

namespace {

// Extra minutes granted when the given minute of day lies before the band's start plus
// tolerance A.
int64_t Extra(int64_t start_plus_a, int64_t minute_of_day) {
  // Example: S = 480 and A = 10 give 490; minute 470 earns 20 extra minutes, minute 500 earns
  // none.
  return minute_of_day < start_plus_a ? start_plus_a - minute_of_day : 0;
}

// The rows that compare the rest since the reference date-time: fail when g - x < R.
int RestSinceReference(int64_t g, int64_t x, int64_t rest) {
  // Example: reference 08:00, passage 20:00 the same day, so g = 720 and x = 10; 710 is not below
  // a rest of 660, so the passage is accepted.
  if (g - x < rest) {
    LogLine("Nao Deu");
    return 1;
  }
  LogLine("Jornada OK");
  return 0;
}

}  // namespace

int WorkdayRestRule(const AccessRecord& record, const BandMatch& match, const PassageTime& t) {
  if (FieldChar(record, access_pos::kWorkdayRule) != '1') return 0;
  const int64_t s = match.band_start;
  const int64_t e = match.band_end;
  // The minimum rest is three decimal digits and each tolerance is two.
  const int64_t rest = DecimalValue(FieldText(record, access_pos::kMinimumRest, 3));
  const int64_t a = DecimalValue(FieldText(record, access_pos::kToleranceA, 2));
  const int64_t b = DecimalValue(FieldText(record, access_pos::kToleranceB, 2));
  const CivilTime now = PassageCivil(t);
  const CivilTime last =
      ParseDateTimeText(FieldText(record, access_pos::kLastExit, kDateTimeTextSize));
  const int64_t tn = now.hour * 60 + now.minute;
  const int64_t tl = last.hour * 60 + last.minute;
  const int64_t d = DaysBetween(now, last);
  const int64_t g = MinutesBetween(now, last);
  // Both extras use the same S + A threshold: x_last from the reference time, x_now from the
  // passage.
  const int64_t x_last = Extra(s + a, tl);  // "as in the first row"
  const int64_t x_now = Extra(s + a, tn);

  // The band lies within one day. On the same day the rest is counted since the reference;
  // otherwise it is the time left until the band end. Example: E 1020, B 0, passage 09:00 (540, no
  // extra) leaves 480, which is below 530, so the passage fails.
  if (e >= s) {
    if (d < 1) return RestSinceReference(g, x_last, rest);
    LogLine("Primeira Marcação");
    if (e - b - tn - x_now < rest) {
      LogLine("Nao Deu");
      return 1;
    }
    return 0;
  }
  // The band crosses midnight.
  if (d == 0) {
    if (tn <= s || tl > s) return RestSinceReference(g, x_last, rest);
    return s - b - tn - x_now + 1440 < rest ? 1 : 0;
  }
  // Example: reference 22:30 the day before, passage 05:00: g = 390 and x_last = 0, so a rest of
  // 390 passes and 391 fails.
  if (d == 1) {
    if (tn < s) return RestSinceReference(g, x_last, rest);
    return s - b - tn - x_now + 1440 < rest ? 1 : 0;
  }
  // Two or more days apart. Example: E 360, passage 05:00 (300), B 0: 60 is below a rest of 61, so
  // the passage fails.
  if (tn > e) return s - b - tn - x_now + 1440 < rest ? 1 : 0;
  return e - b - tn < rest ? 1 : 0;
}

int WorkdayBandRule(char workday_band_check, const Regisnovo& regisnovo, const RegisHA& regisha,
                    const AccessRecord& record, uint8_t direction, const PassageTime& t,
                    BandMatch* match) {
  // Both the terminal's flag and the person's flag must be '1'.
  if (workday_band_check != '1' || FieldChar(regisnovo, regisnovo_pos::kWorkdayBandRule) != '1') {
    return 0;
  }
  // Entries always pass, as does a weekday with no band set.
  if (direction != kExit) return 0;
  const uint8_t* bands = WeekdayBandSet(record, t.weekday);
  if (bands == nullptr) return 0;
  const CivilTime now = PassageCivil(t);
  const CivilTime start =
      ParseDateTimeText(FieldText(regisha, regisha_pos::kWorkdayStart, kDateTimeTextSize));
  // A work-day start later than the passage counts as zero minutes.
  int64_t since = MinutesBetween(now, start);
  if (since < 0) since = 0;
  const double limit = DecimalNumber(FieldText(regisnovo, regisnovo_pos::kWorkdayLimit, 3));
  // Exactly the limit passes. Example: a start at 08:00 with a limit of 480 accepts an exit at
  // 16:00.
  if (static_cast<double>(since) <= limit) return 0;

  // Band 1 is the work band itself; an overlong work day may only end in bands 2..7.
  const int minute = PassageMinuteOfDay(t);
  // Starting at k = 1 skips band 1. Each band holds the bytes start hour, start minute, end hour,
  // end minute, and its 1-based number is k + 1; for example 17:00-19:00 gives 1020 to 1140 as
  // band 2.
  for (size_t k = 1; k < kBandsPerSet; ++k) {
    const uint8_t* band = bands + k * kBandSize;
    if (InsideBand(band, minute)) {
      match->band_start = band[0] * 60 + band[1];
      match->band_end = band[2] * 60 + band[3];
      match->band_number = static_cast<uint8_t>(k + 1);
      return 0;
    }
  }
  // No band holds the passage: the number is cleared, but band_start and band_end keep whatever
  // they held before.
  match->band_number = 0;
  return 1;
}

}  // namespace vonel
