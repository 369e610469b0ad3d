// The DecisionCode of an I request: the result bytes of its checks (status1, status2),
// the position rule, the decision-code table, and whether the person's message is shown.
//
// ProcessaRegS_Ret runs the checks the request selects and folds their results into
// status1/status2 (ComposeStatus1/2); PreparaGravaLog then takes the first row of the
// decision-code table that holds (DecisionCode) and maps it through the AccessCodeTable.
#pragma once

#include <cstdint>
#include <string_view>

namespace vonel {

// Results of the checks of ProcessaRegS_Ret, as they start before any check runs.
struct CheckResults {
  bool meal = false;          // meal refusal (the meal rule's bits 0x1E all set)
  bool period = false;        // inside the restriction period
  bool validity = true;       // the validity holds
  bool groups = true;         // group found (inside its bands, or outside: see group_window)
  bool outside = false;       // outside the day bands (or the work-day rest failed)
  bool group_window = false;  // the group was found but the passage is outside its bands
  bool restriction = false;   // restriction flag (position 494) under chk_restriction
  bool vehicle_not_found = false;
  bool vehicle_blocked = false;
  bool vehicle_expired = false;
};

// The result bits of the checks. status1 carries the person's status in its low bits.
namespace status1_bits {
inline constexpr uint8_t kMeal = 0x80;             // meal refused
inline constexpr uint8_t kPeriod = 0x40;           // inside the restriction period
inline constexpr uint8_t kValidity = 0x20;         // the validity holds
inline constexpr uint8_t kGroups = 0x10;           // a group was found
inline constexpr uint8_t kListed = 0x08;           // on the list of sqlcon_lista_negra
inline constexpr uint8_t kOutside = 0x04;          // outside the day bands
inline constexpr uint8_t kVehicleNotFound = 0x02;  // V: the vehicle is not the person's
}  // namespace status1_bits
namespace status2_bits {
// I requests.
inline constexpr uint8_t kVehicleNotFound = 0x10;
inline constexpr uint8_t kVehicleBlocked = 0x08;
inline constexpr uint8_t kVehicleExpired = 0x04;
inline constexpr uint8_t kGroupWindow = 0x02;
inline constexpr uint8_t kRestriction = 0x01;
// V requests.
inline constexpr uint8_t kCardKind4 = 0x40;
inline constexpr uint8_t kGroupWindowV = 0x20;
inline constexpr uint8_t kRestrictionFlagV = 0x10;
inline constexpr uint8_t kTipoBlocked = 0x04;
inline constexpr uint8_t kSadBlocked = 0x02;
inline constexpr uint8_t kInterval = 0x01;  // no interval, or no credit in it
}  // namespace status2_bits

// The decision codes the server gives an I request (what the terminals do with each is
// theirs).
namespace decision {
inline constexpr uint8_t kOutsideBands = 1;
inline constexpr uint8_t kNoGroup = 3;
inline constexpr uint8_t kNotRegistered = 4;
inline constexpr uint8_t kStatus3 = 5;
inline constexpr uint8_t kBlocked = 6;
inline constexpr uint8_t kWrongEntry = 8;
inline constexpr uint8_t kWrongExit = 9;
inline constexpr uint8_t kWrongPin = 12;
inline constexpr uint8_t kReleased = 16;
inline constexpr uint8_t kValidityEnded = 17;
inline constexpr uint8_t kMealRefused = 19;
inline constexpr uint8_t kRestrictionPeriod = 20;
inline constexpr uint8_t kRestricted = 28;
inline constexpr uint8_t kGroupWindow = 29;
inline constexpr uint8_t kNoFunction = 35;
inline constexpr uint8_t kVehicleNotFound = 36;
inline constexpr uint8_t kVehicleExpired = 37;
inline constexpr uint8_t kVehicleBlocked = 38;
}  // namespace decision

// status1 = status | the status1 bits of the checks; status2 = the status2 bits of an I.
uint8_t ComposeStatus1(uint8_t status, bool listed, const CheckResults& r);
uint8_t ComposeStatus2(const CheckResults& r);

inline constexpr int kUnknownPosition = 99;

// Position rule: 0 passes, 8 a wrong entry (the terminal's zone must be the person's
// zone + 1), 9 a wrong exit (the terminal's zone must be the person's). Position 99
// (unknown) never fails.
uint8_t PositionRule(int person_position, int terminal_position, uint8_t direction);

// What the decision-code table reads.
struct DecisionInputs {
  uint8_t status = 0;  // person status 0..8
  bool listed = false;
  uint8_t status1 = 0;
  uint8_t status2 = 0;
  // The request's check flags.
  bool chk_position = false;
  bool chk_period = false;
  bool chk_validity = false;
  bool chk_groups = false;
  bool chk_band = false;
  bool chk_restriction = false;
  bool chk_group_window = false;
  bool chk_function = false;
  bool meal_requested = false;  // the request's meal-check bit
  bool function_ok = false;
  int person_position = kUnknownPosition;  // decimal value of positions 23-24
  int terminal_position = 0;
  uint8_t direction = 0;  // 0 entry, 1 exit
  bool pin_present = false;
  std::string_view pin_entered;    // 6 characters
  std::string_view personal_code;  // the six unscrambled digits
  bool vehicle_present = false;
};

// The DecisionCode: the first row of the table that holds.
//   1 status 1 / 2 / 3 / other non-zero     6 / 4 / 5 / 16
//   2 listed                                16
//   3 chk_validity, status1 0x20 clear      17
//   4 chk_groups, status1 0x10 clear        3
//   5 chk_position, position rule fails     8 or 9
//   6 chk_band, status1 0x04                1
//   7 meal requested, status1 0x80          19
//   8 chk_period, status1 0x40              20
//   9 chk_restriction, status2 0x01         28
//  10 chk_group_window, status2 0x02        29
//  11 chk_function, function not ok         35
//  12 PIN present and not the person's      12
//  13 vehicle, status2 0x04 / 0x08 / 0x10   37 / 38 / 36
//  14 none of these                         16
uint8_t DecisionCode(const DecisionInputs& in);

// Band-rule applicability (AccessRecord position 495): '1' every terminal, '2' terminals
// not of type '3', '3' terminals of type '3'.
bool BandRuleApplies(char band_rule, char terminal_type);

}  // namespace vonel
