/*
 * Runs the checks an identification request selects against the person's access record and the
 * lookups, and turns the request into a decision. RunIdentificationChecks clears the message
 * flags, runs Checks only when the request status is 0, and folds the CheckResults into status1
 * and status2. It then decides from the message date and counter whether to copy the message.
 * Checks may write the passage group and the position into the access record. DecideIdentification
 * later copies the request, the record's position and the unscrambled PIN into DecisionInputs for
 * DecisionCode.
 */
#include "server/access/identification_checks.h"

#include <cstring>
#include <string>

#include "server/access/access_codes.h"
#include "server/access/date_rules.h"
#include "server/access/decision_code.h"
#include "server/access/group_rules.h"
#include "server/access/meal_rules.h"
#include "server/access/personal_code.h"
#include "server/access/record_fields.h"
#include "server/access/time_bands.h"
#include "server/access/workday_rules.h"

namespace vonel {

namespace {

namespace a = access_pos;

// Each check needs both the request's selection flag and, where the code reads one, the access
// record's own switch character. Weekday 0 skips the meal and band checks.
void Checks(const AccessLookups& db, int nt, std::string_view end_ip, TransactionRecord* tr,
            AccessRecord* access, const RegisHA& regisha, CheckResults* r, LogSink& log) {
  const PassageTime& t = tr->passage_time;
  const TerminalInfo& term = tr->terminal;
  if (tr->meal_request && FieldChar(*access, a::kMealControl) == '1' && t.weekday != 0) {
    tr->meal_result = MealRule(*access, regisha, term.meal_direction_mode, tr->direction, t);
    // The meal is refused only when every bit of kMealRefusal is set in the result, not just some
    // of them.
    r->meal = (tr->meal_result & kMealRefusal) == kMealRefusal;
  }
  r->restriction = tr->chk_restriction && FieldChar(*access, a::kRestrictionFlag) == '1';
  if (tr->chk_band && t.weekday != 0 &&
      BandRuleApplies(FieldChar(*access, a::kBandRule), term.terminal_type)) {
    const uint8_t* set = WeekdayBandSet(*access, t.weekday);
    // A weekday with no band set counts as outside. A passage inside the band can still be made
    // outside when WorkdayRestRule returns 1.
    r->outside = set == nullptr || DayBandRule(set, t, &tr->band) != 0;
    if (!r->outside && WorkdayRestRule(*access, tr->band, t) == 1) r->outside = true;
  }
  if (tr->chk_period && FieldChar(*access, a::kRestrictionCheck) != '0') {
    r->period =
        RestrictionPeriodRule(FieldText(*access, a::kRestrictionStart, kDateTextSize),
                              FieldText(*access, a::kRestrictionEnd, kDateTextSize), t) == 1;
  }
  if (tr->chk_groups) {
    // A record with group check '0' always passes. Every terminal type except '~' then writes its
    // own three-character default group as the passage group.
    if (FieldChar(*access, a::kGroupCheck) == '0') {
      r->groups = true;
      if (term.terminal_type != '~') {
        SetField(access, a::kPassageGroup, std::string_view(term.default_group, 3));
      }
    } else {
      GroupQuery q;
      q.nt = nt;
      q.end_ip = end_ip;
      q.matricula = tr->matricula;
      q.plant = std::string_view(term.plant, 3);
      q.holiday = term.holiday != 0;
      tr->group_rule_ran = true;
      // The main group rule runs first, and the auxiliary groups are tried only when it finds no
      // usable group. The check passes unless both give kGroupNotUsable, and group_window records
      // an outside-the-band answer.
      int g = GroupRule(db.groups, q, t, access, &tr->band);
      if (g == kGroupNotUsable) {
        log.Line("\n  *********  VOU PARA VER_GRUPOS_AUX ********\n");
        g = AuxiliaryGroupRule(db.groups, q, t, access, &tr->band);
      }
      r->groups = g != kGroupNotUsable;
      r->group_window = g == kGroupOutside;
    }
  }
  if (tr->chk_validity && FieldChar(*access, a::kValidityCheck) != '0') {
    r->validity = ValidityRule(FieldText(*access, a::kValidityEnd, kDateTimeTextSize), t) == 1;
  }
  if (tr->chk_function) {
    // When there is no function lookup, f is -1, so function_ok is false.
    const int32_t f = db.function ? db.function(nt, tr->matricula, tr->function_code) : -1;
    tr->function_ok = f > 0;
  }
  // The position becomes unknown ("99") only when position control is off and the group check
  // passed.
  if (tr->chk_position && FieldChar(*access, a::kPositionControl) == '0' && r->groups) {
    SetField(access, a::kPosition, "99");
  }
  if (tr->vehicle_present) {
    std::string validity, blocked;
    const int32_t found =
        db.vehicle ? db.vehicle(nt, tr->matricula, tr->vehicle, &validity, &blocked) : 0;
    log.Linef("AchouVeic = %d", found);
    if (found < 1) {
      r->vehicle_not_found = true;
    } else {
      r->vehicle_expired = ValidityRule(validity, t) == 0;
      r->vehicle_blocked = blocked == "1";
    }
  }
}

}  // namespace

void RunIdentificationChecks(const AccessLookups& db, int nt, std::string_view end_ip,
                             TransactionRecord* tr, AccessRecord* access, const RegisHA& regisha,
                             LogSink& log) {
  // These flags are cleared before anything else so a request never keeps the values of an earlier
  // one. The counter comes from the record's two decimal digits.
  tr->message_decrement = false;
  tr->credit_pending = false;
  tr->message_counter =
      static_cast<uint8_t>(DecimalValue(FieldText(*access, a::kMessageCounter, 2)));
  CheckResults r;
  // With a non-zero status no check runs and r keeps its defaults. status1 is still composed from
  // the status and the listed flag.
  if (tr->status == 0) Checks(db, nt, end_ip, tr, access, regisha, &r, log);
  tr->status1 = ComposeStatus1(tr->status, tr->listed, r);
  tr->status2 = ComposeStatus2(r);

  tr->message_present = false;
  // The message decision depends only on the message date, the passage time and the counter, so it
  // happens whatever the status.
  const MessageDisplay d = DecideMessage(
      MessageDateRule(FieldText(*access, a::kMessageDate, kDateTextSize), tr->passage_time),
      tr->message_counter);
  tr->message_decrement = d.decrement;
  if (d.show) {
    const std::string_view text = FieldText(*access, a::kMessage, kMessageTextSize);
    // Copies the whole fixed-size field, padding included, and adds a terminator, so tr->message
    // must have room for kMessageTextSize + 1 bytes.
    std::memcpy(tr->message, text.data(), text.size());
    tr->message[text.size()] = '\0';
    tr->message_present = true;
  }
}

uint8_t DecideIdentification(const TransactionRecord& tr, const AccessRecord& access,
                             int pin_offset) {
  // The stored PIN is unscrambled with pin_offset before DecisionCode compares it with the digits
  // entered.
  const std::string personal_code =
      UnscramblePin(FieldText(access, a::kPin, kPinDigits), pin_offset);
  DecisionInputs in;
  in.status = tr.status;
  in.listed = tr.listed;
  in.status1 = tr.status1;
  in.status2 = tr.status2;
  in.chk_position = tr.chk_position;
  in.chk_period = tr.chk_period;
  in.chk_validity = tr.chk_validity;
  in.chk_groups = tr.chk_groups;
  in.chk_band = tr.chk_band;
  in.chk_restriction = tr.chk_restriction;
  in.chk_group_window = tr.chk_group_window;
  in.chk_function = tr.chk_function;
  in.meal_requested = tr.meal_request;
  in.function_ok = tr.function_ok;
  in.person_position = DecimalValue(FieldText(access, a::kPosition, 2));
  in.terminal_position = tr.terminal_position;
  in.direction = tr.direction;
  in.pin_present = tr.pin_present;
  in.pin_entered = tr.pin_entered;
  in.personal_code = personal_code;
  in.vehicle_present = tr.vehicle_present;
  return DecisionCode(in);
}

}  // namespace vonel
