// What the database says about a terminal: the 25-character text the terminal lookup
// returns, split by position (character 0 type, 1-3 group, 4 template family, 5-7
// plant, 8-12 five settings, 17 one more), plus the holiday flag of the lookup's result.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vonel {

inline constexpr size_t kTerminalInfoTextSize = 25;

struct TerminalInfo {
  char terminal_type = '1';  // '~' is set by the dispatcher when the lookup failed
  char default_group[3] = {'0', '0', '0'};
  char template_family = '0';  // '0' none, '1'..'8'
  char plant[3] = {'0', '0', '0'};
  char store_directly = '0';        // character 8
  char meal_direction_mode = '0';   // 9
  char meal_direction_mode2 = '0';  // 10
  char meal_interval_check = '0';   // 11
  char workday_band_check = '0';    // 12
  char further_flag = '0';          // 17
  char setting_a[2] = {'0', '0'};   // two two-character settings, always "00"
  char setting_b[2] = {'0', '0'};
  uint8_t holiday = 0;  // 1: the lookup reported today as a holiday
};

// Positions in the lookup's text.
namespace terminal_pos {
inline constexpr size_t kType = 0;
inline constexpr size_t kGroup = 1;
inline constexpr size_t kFamily = 4;
inline constexpr size_t kPlant = 5;
inline constexpr size_t kStoreDirectly = 8;
inline constexpr size_t kMealDirection = 9;
inline constexpr size_t kMealDirection2 = 10;
inline constexpr size_t kMealInterval = 11;
inline constexpr size_t kWorkdayBand = 12;
inline constexpr size_t kFurtherFlag = 17;
}  // namespace terminal_pos

}  // namespace vonel
