// Meal rules: the meal rule (is this a second meal inside the same meal window, too soon
// after the last one), the meal-interval rule (the rest between two work periods), and
// the bookkeeping of meal and work-day times after a passage.
//
// The meal band of each weekday is at AccessRecord 277 + 4 x (weekday - 1); the meal
// control flag at 262, the meal-taken flag at 263, the stored meal key at 264-273
// (DDMMYYhhmm), the meal minimum interval at 274-276 (minutes). RegisHA and Regisnovo
// positions are in record_fields.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "server/access/access_record.h"
#include "server/access/passage_direction.h"
#include "server/protocol/message_layout.h"

namespace vonel {

// Meal rule result bits.
inline constexpr uint8_t kMealSelectedDirection = 0x01;  // the direction meal_direction_mode picks
inline constexpr uint8_t kMealTooSoon = 0x02;            // fewer minutes than the minimum interval
inline constexpr uint8_t kMealTaken = 0x04;              // meal taken, other direction
inline constexpr uint8_t kMealSameWindow = 0x08;         // the stored key is this window's
inline constexpr uint8_t kMealInsideBand = 0x10;
// The access decision refuses a meal when these four are all set.
inline constexpr uint8_t kMealRefusal = 0x1E;

// Meal-interval rule result bits.
inline constexpr uint8_t kIntervalEntry = 0x01;
inline constexpr uint8_t kIntervalRested = 0x02;  // the rest since the work day's end is right
inline constexpr uint8_t kIntervalRuleRan = 0x04;

// Whether `direction` is the one selected by a meal direction mode ('1' entries,
// '2' exits; any other mode selects neither).
bool MealDirectionSelected(char mode, uint8_t direction);

// The two keys (DDMMYYhhmm) of the meal window that holds the passage, for the meal band
// `band` (4 bytes). A band that does not cross midnight: both are today with the band's
// start. A crossing band, before its start (after midnight): yesterday with the start,
// and today at 00:00; otherwise today with the start and tomorrow at 00:00.
std::array<std::string, 2> MealWindowKeys(const uint8_t* band, const PassageTime& t);

// The key stored for a meal in that window: today with the band's start, or today at
// 00:00 in the after-midnight part of a crossing band.
std::string MealKey(const uint8_t* band, const PassageTime& t);

// Meal rule: the meal result bits, 0 when the passage is outside the weekday's meal band
// or the meal minimum interval is not above 0.
uint8_t MealRule(const AccessRecord& record, const RegisHA& regisha, char meal_direction_mode,
                 uint8_t direction, const PassageTime& t);

// Meal-interval rule (meal_interval_check '1' and Regisnovo 21 '1', else 0): on an exit
// kIntervalRuleRan; on an entry kIntervalEntry | kIntervalRuleRan, plus kIntervalRested when
// the minutes since the end of the work day lie in [Regisnovo 18-20, Regisnovo 15-17 x 60).
uint8_t MealIntervalRule(char meal_interval_check, const Regisnovo& regisnovo,
                         const RegisHA& regisha, uint8_t direction, const PassageTime& t);

struct MealBookkeepingInput {
  uint8_t meal_bits = 0;           // result of the meal rule
  uint8_t meal_interval_bits = 0;  // result of the meal-interval rule
  uint8_t direction = kEntry;
  char workday_band_check = '0';
  // An uploaded record older than the person's last passage: the work-day times only
  // move forward.
  bool older_record = false;
};

// Meal bookkeeping after a passage, with the passage's own date and time: stores the
// meal key and time, the meal-taken flag, and the start and end of the work day. Returns
// true when a field changed.
bool MealBookkeeping(const MealBookkeepingInput& in, const Regisnovo& regisnovo,
                     const PassageTime& t, AccessRecord* record, RegisHA* regisha);

}  // namespace vonel
