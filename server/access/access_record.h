// The person's records as the on-line access query returns them.
//
// AccessRecord is one byte area per terminal: the access record text copied from
// position 0, into which the query writes the time bands in binary and the biometric
// templates. Regisnovo and RegisHA are two further texts of the same query, kept in
// areas of their own. Positions are zero-based; dates are text DDMMYY, times hhmm.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vonel {

inline constexpr size_t kAccessRecordSize = 1759;
inline constexpr size_t kRegisnovoSize = 26;
inline constexpr size_t kRegisHASize = 72;

struct AccessRecord {
  std::array<uint8_t, kAccessRecordSize> bytes{};
};
struct Regisnovo {
  std::array<uint8_t, kRegisnovoSize> bytes{};
};
struct RegisHA {
  std::array<uint8_t, kRegisHASize> bytes{};
};

// Positions in AccessRecord.
namespace access_pos {
inline constexpr size_t kMatricula = 0;          // 12 characters
inline constexpr size_t kWeekdayGroup = 12;      // 3
inline constexpr size_t kPin = 15;               // 6, stored scrambled
inline constexpr size_t kCardKind = 21;          // 1
inline constexpr size_t kStatus = 22;            // 1, the status digit
inline constexpr size_t kPosition = 23;          // 2 decimal digits, "99" = unknown
inline constexpr size_t kPassageGroup = 25;      // 3
inline constexpr size_t kSecondCode = 28;        // 3
inline constexpr size_t kDayBands = 31;          // 7 x 28 bytes, Sunday first
inline constexpr size_t kDayBandSize = 28;       // 7 bands of 4 binary bytes
inline constexpr size_t kValidityEnd = 227;      // DDMMYYhhmm
inline constexpr size_t kLastPassageDate = 237;  // 6
inline constexpr size_t kLastPassageTime = 243;  // 4
inline constexpr size_t kLastTerminal = 247;     // 15
inline constexpr size_t kMealControl = 262;      // '1' = meal control applies
inline constexpr size_t kMealTaken = 263;
inline constexpr size_t kLastMeal = 264;             // DDMMYYhhmm
inline constexpr size_t kMealInterval = 274;         // 3 decimal digits, minutes
inline constexpr size_t kMealBands = 277;            // 28 bytes, one band per weekday
inline constexpr size_t kRestrictionStart = 305;     // DDMMYY
inline constexpr size_t kRestrictionEnd = 311;       // DDMMYY
inline constexpr size_t kMessage = 317;              // 32 characters
inline constexpr size_t kMessageDate = 349;          // DDMMYY, "999999" = every day
inline constexpr size_t kMessageCounter = 355;       // 2 decimal digits
inline constexpr size_t kIntervals = 357;            // 6 x 6 bytes
inline constexpr size_t kIntervalSize = 6;           // 2 credit digits, 4 binary band bytes
inline constexpr size_t kLastIntervalPassage = 393;  // DDMMYYhhmm
inline constexpr size_t kHolder = 403;               // 12, substitute card's holder
inline constexpr size_t kAuxGroups = 415;            // 3 x 23
inline constexpr size_t kSaturdayGroup = 484;
inline constexpr size_t kSundayGroup = 487;
inline constexpr size_t kHolidayGroup = 490;
inline constexpr size_t kPositionControl = 493;
inline constexpr size_t kRestrictionFlag = 494;
inline constexpr size_t kBandRule = 495;
inline constexpr size_t kGroupCheck = 496;
inline constexpr size_t kValidityCheck = 497;
inline constexpr size_t kRestrictionCheck = 498;
inline constexpr size_t kCreditMode = 499;
inline constexpr size_t kKind4Exit = 500;
inline constexpr size_t kWorkdayRule = 501;
inline constexpr size_t kLastExit = 502;       // DDMMYYhhmm
inline constexpr size_t kWorkdayParams = 512;  // 3, 2, 2
inline constexpr size_t kMinimumRest = 512;    // 3 decimal digits, minutes
inline constexpr size_t kToleranceA = 515;     // 2 decimal digits, minutes
inline constexpr size_t kToleranceB = 517;     // 2 decimal digits, minutes
inline constexpr size_t kTemplateAreaA = 519;  // titular templates
inline constexpr size_t kTemplateAreaB = 932;  // alternate templates
inline constexpr size_t kTemplateAreaSize = 413;
inline constexpr size_t kTemplateLevel = 1345;
inline constexpr size_t kDuressBlock = 1346;  // 413 bytes
}  // namespace access_pos

// Positions in RegisHA: the dates and times of earlier passages (DDMMYYhhmm each).
namespace regisha_pos {
inline constexpr size_t kLastMeal = 12;       // last meal passage
inline constexpr size_t kLastMealOther = 24;  // last meal-band passage, other direction
inline constexpr size_t kWorkdayStart = 36;   // start of the work day
inline constexpr size_t kWorkdayEnd = 48;     // end of the work day
inline constexpr size_t kAntiDouble = 60;     // DDMMYYhhmm00
inline constexpr size_t kAntiDoubleSize = 12;
inline constexpr size_t kDateTimes = 12;  // the five date-times written back, 60 chars
inline constexpr size_t kDateTimesSize = 60;
inline constexpr char kNoAntiDouble[] = "010106000000";
}  // namespace regisha_pos

// Positions in Regisnovo.
namespace regisnovo_pos {
inline constexpr size_t kCategory = 14;          // the person's category digit
inline constexpr size_t kMaxInterval = 15;       // 3: hours, may have a fraction
inline constexpr size_t kMinInterval = 18;       // 3: minutes
inline constexpr size_t kMealIntervalRule = 21;  // '1' = the meal-interval rule applies
inline constexpr size_t kWorkdayLimit = 22;      // 3: minutes
inline constexpr size_t kWorkdayBandRule = 25;   // '1' = the work-day band rule applies
}  // namespace regisnovo_pos

}  // namespace vonel
