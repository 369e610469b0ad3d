/*
 * Turns bands of four binary bytes into minutes of the day and tests a passage's minute against
 * them. DayBandRule and IntervalRule walk fixed-size arrays in order and stop at the first band
 * that holds the passage. The weekday helpers only compute where a weekday's bands sit in the
 * record.
 */
#include "server/access/time_bands.h"

#include "server/access/calendar.h"

namespace vonel {

namespace {
// 07:00 is stored as {7, 0} and gives 420.
int BandStart(const uint8_t* band) { return band[0] * 60 + band[1]; }
int BandEnd(const uint8_t* band) { return band[2] * 60 + band[3]; }
}  // namespace

bool Inside(int start, int end, int t) {
  if (start == end) return false;
  if (start < end) return start <= t && t <= end;
  return t >= start || t <= end;
}

bool InsideBand(const uint8_t* band, int t) { return Inside(BandStart(band), BandEnd(band), t); }

int DayBandRule(const uint8_t* band_set, const PassageTime& t, BandMatch* match) {
  const int now = PassageMinuteOfDay(t);
  for (size_t k = 0; k < kBandsPerSet; ++k) {
    const uint8_t* band = band_set + k * kBandSize;
    if (InsideBand(band, now)) {
      match->band_start = BandStart(band);
      match->band_end = BandEnd(band);
      match->band_number = static_cast<uint8_t>(k + 1);
      return 0;
    }
  }
  // Only the number is cleared; start and end keep the values of the last match.
  match->band_number = 0;
  return 1;
}

uint8_t IntervalRule(const uint8_t* intervals, const PassageTime& t) {
  const int now = PassageMinuteOfDay(t);
  for (size_t k = 0; k < kIntervalCount; ++k) {
    // Each interval: 2 credit digits, then its band.
    if (InsideBand(intervals + k * access_pos::kIntervalSize + 2, now)) {
      return static_cast<uint8_t>(k);
    }
  }
  return kNoInterval;
}

const uint8_t* WeekdayBandSet(const AccessRecord& record, int weekday) {
  if (weekday < 1 || weekday > 7) return nullptr;
  // Weekday 1 is the first set; weekday 7 starts 6 × 28 = 168 bytes further on.
  return record.bytes.data() + access_pos::kDayBands + kBandSetSize * (weekday - 1);
}

const uint8_t* WeekdayMealBand(const AccessRecord& record, int weekday) {
  if (weekday < 1 || weekday > 7) return nullptr;
  return record.bytes.data() + access_pos::kMealBands + kBandSize * (weekday - 1);
}

}  // namespace vonel
