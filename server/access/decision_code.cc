#include "server/access/decision_code.h"

#include "server/access/passage_direction.h"

namespace vonel {

namespace s1 = status1_bits;
namespace s2 = status2_bits;
namespace d = decision;

uint8_t ComposeStatus1(uint8_t status, bool listed, const CheckResults& r) {
  // `status` is ORed in unmasked, so it is expected to fit below the check bits.
  return static_cast<uint8_t>(status | (r.meal ? s1::kMeal : 0) | (r.period ? s1::kPeriod : 0) |
                              (r.validity ? s1::kValidity : 0) | (r.groups ? s1::kGroups : 0) |
                              (listed ? s1::kListed : 0) | (r.outside ? s1::kOutside : 0));
}

uint8_t ComposeStatus2(const CheckResults& r) {
  return static_cast<uint8_t>((r.vehicle_not_found ? s2::kVehicleNotFound : 0) |
                              (r.vehicle_blocked ? s2::kVehicleBlocked : 0) |
                              (r.vehicle_expired ? s2::kVehicleExpired : 0) |
                              (r.group_window ? s2::kGroupWindow : 0) |
                              (r.restriction ? s2::kRestriction : 0));
}

uint8_t PositionRule(int person_position, int terminal_position, uint8_t direction) {
  // Entry at zone N + 1 passes: a person at 02 may enter at 03 and leave at 02. Any direction
  // other than kEntry is taken as an exit.
  if (person_position == kUnknownPosition) return 0;
  if (direction == kEntry) return terminal_position == person_position + 1 ? 0 : d::kWrongEntry;
  return terminal_position == person_position ? 0 : d::kWrongExit;
}

uint8_t DecisionCode(const DecisionInputs& in) {
  // Status 0 goes on to the checks. Any status above 3 returns kReleased at once, before the
  // listed test and every check.
  switch (in.status) {
    case 0:
      break;
    case 1:
      return d::kBlocked;
    case 2:
      return d::kNotRegistered;
    case 3:
      return d::kStatus3;
    default:
      return d::kReleased;
  }
  if (in.listed) return d::kReleased;
  // Validity and groups are pass bits, so their absence fails. The later bits are failure bits, so
  // their presence fails.
  if (in.chk_validity && !(in.status1 & s1::kValidity)) return d::kValidityEnded;
  if (in.chk_groups && !(in.status1 & s1::kGroups)) return d::kNoGroup;
  if (in.chk_position) {
    if (uint8_t p = PositionRule(in.person_position, in.terminal_position, in.direction); p != 0) {
      return p;
    }
  }
  if (in.chk_band && (in.status1 & s1::kOutside)) return d::kOutsideBands;
  if (in.meal_requested && (in.status1 & s1::kMeal)) return d::kMealRefused;
  if (in.chk_period && (in.status1 & s1::kPeriod)) return d::kRestrictionPeriod;
  if (in.chk_restriction && (in.status2 & s2::kRestriction)) return d::kRestricted;
  if (in.chk_group_window && (in.status2 & s2::kGroupWindow)) return d::kGroupWindow;
  if (in.chk_function && !in.function_ok) return d::kNoFunction;
  // Only the first six characters of each are compared, and shorter views compare what they have.
  if (in.pin_present && in.pin_entered.substr(0, 6) != in.personal_code.substr(0, 6)) {
    return d::kWrongPin;
  }
  // When several vehicle bits are set, an expired vehicle wins over blocked, and blocked wins over
  // not found.
  if (in.vehicle_present) {
    if (in.status2 & s2::kVehicleExpired) return d::kVehicleExpired;
    if (in.status2 & s2::kVehicleBlocked) return d::kVehicleBlocked;
    if (in.status2 & s2::kVehicleNotFound) return d::kVehicleNotFound;
  }
  return d::kReleased;
}

// Any rule other than '1', '2' or '3' applies to no terminal.
bool BandRuleApplies(char band_rule, char terminal_type) {
  return band_rule == '1' || (band_rule == '3' && terminal_type == '3') ||
         (band_rule == '2' && terminal_type != '3');
}

}  // namespace vonel
