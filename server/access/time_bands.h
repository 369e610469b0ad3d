// Time bands and intervals: whether a passage lies inside one of a person's day bands or
// one of the six intervals of an interval terminal.
//
// A band is 4 binary bytes: start hour, start minute, end hour, end minute. A band set
// is 7 bands (28 bytes); the AccessRecord holds one per weekday. An interval is 6 bytes:
// a 2-digit credit count, then a band; the AccessRecord holds six.
#pragma once

#include <cstddef>
#include <cstdint>

#include "server/access/access_record.h"
#include "server/protocol/message_layout.h"

namespace vonel {

inline constexpr size_t kBandSize = 4;
inline constexpr size_t kBandsPerSet = 7;
inline constexpr size_t kBandSetSize = kBandSize * kBandsPerSet;  // 28
inline constexpr size_t kIntervalCount = 6;
inline constexpr uint8_t kNoInterval = 255;

// The band that matched a passage (kept with the request): its start and end in minutes
// of the day and its number 1..7, 0 when none matched.
struct BandMatch {
  int32_t band_start = 0;
  int32_t band_end = 0;
  uint8_t band_number = 0;
};

// start == end: an empty band, never inside. start < end: start <= t <= end. start > end
// (the band crosses midnight): t >= start or t <= end.
bool Inside(int start, int end, int t);

// Whether minute of day t lies inside the band at `band` (4 bytes).
bool InsideBand(const uint8_t* band, int t);

// Day-band rule over a band set (28 bytes): the first band that holds the passage wins;
// its start, end and number are recorded in `match` and the rule gives 0. None: band
// number 0 and 1.
int DayBandRule(const uint8_t* band_set, const PassageTime& t, BandMatch* match);

// Interval rule over the six intervals (36 bytes from position 357): the index 0..5 of
// the first interval whose band holds the passage, or kNoInterval.
uint8_t IntervalRule(const uint8_t* intervals, const PassageTime& t);

// The weekday's band set in the access record (weekday 1..7), or nullptr for another
// weekday; the same for the weekday's meal band (4 bytes).
const uint8_t* WeekdayBandSet(const AccessRecord& record, int weekday);
const uint8_t* WeekdayMealBand(const AccessRecord& record, int weekday);

}  // namespace vonel
