#include "server/access/decision_code.h"

#include "server/access/passage_direction.h"

namespace vonel {

uint8_t ComposeStatus1(uint8_t status, bool listed, const CheckResults& r) {
  return static_cast<uint8_t>(status | (r.meal ? 0x80 : 0) | (r.period ? 0x40 : 0) |
                              (r.validity ? 0x20 : 0) | (r.groups ? 0x10 : 0) |
                              (listed ? 0x08 : 0) | (r.outside ? 0x04 : 0));
}

uint8_t ComposeStatus2(const CheckResults& r) {
  return static_cast<uint8_t>((r.vehicle_not_found ? 0x10 : 0) | (r.vehicle_blocked ? 0x08 : 0) |
                              (r.vehicle_expired ? 0x04 : 0) | (r.group_window ? 0x02 : 0) |
                              (r.restriction ? 0x01 : 0));
}

uint8_t PositionRule(int person_position, int terminal_position, uint8_t direction) {
  if (person_position == kUnknownPosition) return 0;
  if (direction == kEntry) return terminal_position == person_position + 1 ? 0 : 8;
  return terminal_position == person_position ? 0 : 9;
}

uint8_t DecisionCode(const DecisionInputs& in) {
  switch (in.status) {
    case 0:
      break;
    case 1:
      return 6;
    case 2:
      return 4;
    case 3:
      return 5;
    default:
      return 16;
  }
  if (in.listed) return 16;
  if (in.chk_validity && !(in.status1 & 0x20)) return 17;
  if (in.chk_groups && !(in.status1 & 0x10)) return 3;
  if (in.chk_position) {
    if (uint8_t p = PositionRule(in.person_position, in.terminal_position, in.direction); p != 0) {
      return p;
    }
  }
  if (in.chk_band && (in.status1 & 0x04)) return 1;
  if (in.meal_requested && (in.status1 & 0x80)) return 19;
  if (in.chk_period && (in.status1 & 0x40)) return 20;
  if (in.chk_restriction && (in.status2 & 0x01)) return 28;
  if (in.chk_group_window && (in.status2 & 0x02)) return 29;
  if (in.chk_function && !in.function_ok) return 35;
  if (in.pin_present && in.pin_entered.substr(0, 6) != in.personal_code.substr(0, 6)) return 12;
  if (in.vehicle_present) {
    if (in.status2 & 0x04) return 37;
    if (in.status2 & 0x08) return 38;
    if (in.status2 & 0x10) return 36;
  }
  return 16;
}

bool BandRuleApplies(char band_rule, char terminal_type) {
  return band_rule == '1' || (band_rule == '3' && terminal_type == '3') ||
         (band_rule == '2' && terminal_type != '3');
}

}  // namespace vonel
