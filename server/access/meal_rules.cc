/*
 * Meal, rest and work-day rules for a passage. Meal bands are four bytes (start hour, start
 * minute, end hour, end minute), and a band whose start is later than its end crosses midnight.
 * MealRule and MealIntervalRule only read the records and return bit sets. MealBookkeeping takes
 * those bits from the caller and writes the last meal, the meal-taken flag and the work-day start
 * and end into the access record and RegisHA. Each meal window is identified by a date text plus
 * an hhmm text, so the start of a meal is stored at most once per window.
 */
#include "server/access/meal_rules.h"

#include "server/access/calendar.h"
#include "server/access/record_fields.h"
#include "server/access/time_bands.h"

namespace vonel {

namespace {

inline constexpr size_t kMealIntervalSize = 3;

// Minutes of the day: a band {22,0,6,0} starts at 1320 and ends at 360.
int BandStart(const uint8_t* band) { return band[0] * 60 + band[1]; }
int BandEnd(const uint8_t* band) { return band[2] * 60 + band[3]; }

std::string StartText(const uint8_t* band) {
  return DecimalDigits(band[0], 2) + DecimalDigits(band[1], 2);
}

// The crossing band's after-midnight part: the passage lies before the band's start.
bool AfterMidnight(const uint8_t* band, const PassageTime& t) {
  // For that band, a passage at 02:00 (120 < 1320) is in the after-midnight part, while one at
  // 23:00 is not.
  return BandStart(band) > BandEnd(band) && PassageMinuteOfDay(t) < BandStart(band);
}

// Minutes from the DDMMYYhhmm text at `pos` of RegisHA to the passage; a negative
// difference counts 0.
int64_t MinutesSince(const RegisHA& regisha, size_t pos, const CivilTime& now) {
  // A last-meal time in the future, or a clock that went back, gives 0 minutes, which counts as
  // too soon whenever the interval is positive.
  const int64_t m =
      MinutesBetween(now, ParseDateTimeText(FieldText(regisha, pos, kDateTimeTextSize)));
  return m < 0 ? 0 : m;
}

// The weekday of the passage: the request's, or the date's when the request had none.
int PassageWeekday(const PassageTime& t) {
  // A weekday outside 1..7, such as 0, is taken from the calendar date instead.
  return t.weekday >= 1 && t.weekday <= 7 ? t.weekday : WeekdayOf(PassageCivil(t));
}

// Writes `text` at `pos` and reports whether the field changed.
template <class Record>
bool Replace(Record* record, size_t pos, std::string_view text) {
  // An unchanged field is not rewritten, so MealBookkeeping only reports true when some text
  // really differs.
  if (FieldText(*record, pos, text.size()) == text) return false;
  SetField(record, pos, text);
  return true;
}

}  // namespace

bool MealDirectionSelected(char mode, uint8_t direction) {
  return (mode == '1' && direction == kEntry) || (mode == '2' && direction == kExit);
}

// Both keys are the same for a band within one day. For band 22:00-06:00 and a passage at 02:00,
// the keys are the previous day's date followed by 2200 and today's date followed by 0000. At
// 23:00 they are today's date followed by 2200 and tomorrow's date followed by 0000, so the two
// halves of one night share a key.
std::array<std::string, 2> MealWindowKeys(const uint8_t* band, const PassageTime& t) {
  const CivilTime today = PassageCivil(t);
  const std::string start = StartText(band);
  if (BandStart(band) <= BandEnd(band)) {
    return {DateText(today) + start, DateText(today) + start};
  }
  if (AfterMidnight(band, t)) {
    return {DateText(AddDays(today, -1)) + start, DateText(today) + "0000"};
  }
  return {DateText(today) + start, DateText(AddDays(today, 1)) + "0000"};
}

std::string MealKey(const uint8_t* band, const PassageTime& t) {
  const CivilTime today = PassageCivil(t);
  // The key stored for an after-midnight meal is today's date followed by 0000, which matches the
  // second window key of the same night.
  return DateText(today) + (AfterMidnight(band, t) ? std::string("0000") : StartText(band));
}

uint8_t MealRule(const AccessRecord& record, const RegisHA& regisha, char meal_direction_mode,
                 uint8_t direction, const PassageTime& t) {
  // No band for the weekday, a passage outside the band, or an interval of 0 or below gives 0 with
  // no bits at all.
  const uint8_t* band = WeekdayMealBand(record, t.weekday);
  if (band == nullptr) return 0;
  const int interval =
      DecimalValue(FieldText(record, access_pos::kMealInterval, kMealIntervalSize));
  if (!InsideBand(band, PassageMinuteOfDay(t)) || interval <= 0) return 0;

  uint8_t bits = kMealInsideBand;
  const bool selected = MealDirectionSelected(meal_direction_mode, direction);
  if (selected) bits |= kMealSelectedDirection;
  // For example, an interval of 60 with the last meal 40 minutes ago sets kMealTooSoon.
  if (MinutesSince(regisha, regisha_pos::kLastMeal, PassageCivil(t)) < interval) {
    bits |= kMealTooSoon;
  }
  // The meal-taken flag counts only for a passage in the direction that is not selected.
  if (FieldChar(record, access_pos::kMealTaken) == '1' && !selected) bits |= kMealTaken;
  const std::string_view stored = FieldText(record, access_pos::kLastMeal, kDateTimeTextSize);
  const auto keys = MealWindowKeys(band, t);
  // A stored key equal to either window key means this window's meal is already recorded.
  if (stored == keys[0] || stored == keys[1]) bits |= kMealSameWindow;
  return bits;
}

uint8_t MealIntervalRule(char meal_interval_check, const Regisnovo& regisnovo,
                         const RegisHA& regisha, uint8_t direction, const PassageTime& t) {
  // Both the caller's check and the regisnovo switch must be '1'. An exit then gives only
  // kIntervalRuleRan.
  if (meal_interval_check != '1' || FieldChar(regisnovo, regisnovo_pos::kMealIntervalRule) != '1') {
    return 0;
  }
  if (direction != kEntry) return kIntervalRuleRan;
  uint8_t bits = kIntervalEntry | kIntervalRuleRan;
  // The rest is measured from the last work-day end. The minimum is in minutes and the maximum in
  // hours: minimum 011 and maximum 002 mark the rest when 11 <= m < 120.
  const double m =
      static_cast<double>(MinutesSince(regisha, regisha_pos::kWorkdayEnd, PassageCivil(t)));
  const double min_minutes = DecimalNumber(FieldText(regisnovo, regisnovo_pos::kMinInterval, 3));
  const double max_minutes =
      DecimalNumber(FieldText(regisnovo, regisnovo_pos::kMaxInterval, 3)) * 60;
  if (min_minutes <= m && m < max_minutes) bits |= kIntervalRested;
  return bits;
}

bool MealBookkeeping(const MealBookkeepingInput& in, const Regisnovo& regisnovo,
                     const PassageTime& t, AccessRecord* record, RegisHA* regisha) {
  bool changed = false;
  const CivilTime now = PassageCivil(t);
  const std::string now_text = DateTimeText(now);

  // 1. The meal: a passage in the selected direction inside the meal band starts a meal
  // unless this window's meal is already stored; the other direction ends it.
  const uint8_t* band = WeekdayMealBand(*record, PassageWeekday(t));
  // Uses PassageWeekday, so a passage with weekday 0 still finds the band that MealRule would not
  // find.
  if ((in.meal_bits & kMealInsideBand) && band != nullptr) {
    if (in.meal_bits & kMealSelectedDirection) {
      const std::string_view stored = FieldText(*record, access_pos::kLastMeal, kDateTimeTextSize);
      const auto keys = MealWindowKeys(band, t);
      // A meal already stored for this window is not started again, so a repeated entry leaves the
      // last-meal times as they were.
      if (stored != keys[0] && stored != keys[1]) {
        changed |= Replace(record, access_pos::kLastMeal, MealKey(band, t));
        changed |= Replace(regisha, regisha_pos::kLastMeal, now_text);
        if (!(in.meal_bits & kMealTaken)) changed |= Replace(record, access_pos::kMealTaken, "1");
      }
    } else {
      changed |= Replace(record, access_pos::kMealTaken, "0");
      changed |= Replace(regisha, regisha_pos::kLastMealOther, now_text);
    }
  }

  // Entry plus rule-ran marks a work-day start, and rule-ran alone (an exit) marks a work-day end.
  // The workday_band_check switch lets direction alone trigger the same updates.
  const uint8_t interval = in.meal_interval_bits & (kIntervalEntry | kIntervalRuleRan);
  const bool band_check = in.workday_band_check == '1';

  // 2. Start of the work day: an entry after more than the work-day limit since the
  // last start begins a new work day.
  if (interval == (kIntervalEntry | kIntervalRuleRan) || (in.direction == kEntry && band_check)) {
    // The minutes since the stored start, with negative values taken as 0, are compared with this
    // three-digit limit.
    const double limit = DecimalNumber(FieldText(regisnovo, regisnovo_pos::kWorkdayLimit, 3));
    const CivilTime start =
        ParseDateTimeText(FieldText(*regisha, regisha_pos::kWorkdayStart, kDateTimeTextSize));
    const int64_t since = MinutesBetween(now, start);
    const bool later = CompareTimes(now, start) > 0;
    // For a record flagged older, the start also moves only when this passage is later than the
    // stored start.
    if (static_cast<double>(since < 0 ? 0 : since) > limit && (!in.older_record || later)) {
      changed |= Replace(regisha, regisha_pos::kWorkdayStart, now_text);
    }
  }

  // 3. End of the work day: every exit moves it.
  if (interval == kIntervalRuleRan || (in.direction == kExit && band_check)) {
    const CivilTime end =
        ParseDateTimeText(FieldText(*regisha, regisha_pos::kWorkdayEnd, kDateTimeTextSize));
    // An older record only moves the work-day end forward; otherwise every exit overwrites it.
    if (!in.older_record || CompareTimes(now, end) > 0) {
      changed |= Replace(regisha, regisha_pos::kWorkdayEnd, now_text);
    }
  }
  // True only when a field's text actually changed, because Replace skips equal texts.
  return changed;
}

}  // namespace vonel
