/*
 * Answers a V consultation request. The rules run in a fixed order: meal, then interval credits on
 * type-2 terminals or day bands on the others, restriction period, groups, validity and position.
 * They gather their outcomes in CheckResults and Extras. These are then folded into status1,
 * status2, the flags byte and the trailing byte, and BuildAccessAnswer writes the Y answer into
 * tr. Each lookup in AccessLookups may be empty, and each call site then uses a default result.
 * The access record is changed on the way (passage group, second code, position, template level),
 * and tr keeps results for the later steps.
 */
#include "server/access/consultation_answer.h"

#include <cstring>
#include <optional>
#include <string>

#include "server/access/calendar.h"
#include "server/access/date_rules.h"
#include "server/access/decision_code.h"
#include "server/access/group_rules.h"
#include "server/access/meal_rules.h"
#include "server/access/passage_direction.h"
#include "server/access/personal_code.h"
#include "server/access/record_fields.h"
#include "server/access/time_bands.h"
#include "server/access/workday_rules.h"
#include "server/protocol/conversions.h"
#include "server/protocol/message_answers.h"

namespace vonel {

namespace {

namespace a = access_pos;

// The consultation's result when the person has no template areas filled.
constexpr int32_t kNoTemplates = 4;

// Credits are counted in minutes and whole days since the last passage on an interval
// terminal: a second entry in the same interval is refused within these limits.
constexpr int64_t kMode1Days = 2;
// Mode 1 refuses while minutes < 481, that is, up to 480 minutes. With a last passage at 02:00, an
// entry at 10:00 is refused; with 01:59 it is allowed.
constexpr int64_t kMode1Minutes = 481;
// Mode 3 uses days <= 1 and minutes < 480, so its limit is 479 minutes. With a last passage at
// 02:01, an entry at 10:00 is refused; with 02:00 it is allowed.
constexpr int64_t kMode3Days = 1;
constexpr int64_t kMode3Minutes = 480;

// What the rules found besides the bits of status1.
struct Extras {
  // interval_bit becomes status2's interval bit, plant_exit the trailer's plant-exit bit, and
  // credit_limit the flags byte's credit-time bit.
  bool interval_bit = false;
  bool plant_exit = false;
  bool credit_limit = false;
};

// A DDMMYYhhmm text as a passage time (the digits as BCD bytes; weekday unknown).
PassageTime TimeOfText(std::string_view text) {
  // The ten zeros padded after the text let a short text read its missing fields as 0. substr caps
  // the text at the ten digits that the five BCD bytes hold.
  uint8_t bcd[5] = {};
  const std::string digits = std::string(text.substr(0, 10)) + std::string(10, '0');
  HexToBytes(digits.c_str(), 5, bcd);
  // The bytes come as DD MM YY hh mm. The time bytes 3 and 4 are put first, then the date bytes,
  // with weekday 0.
  return PassageTime{bcd[3], bcd[4], bcd[0], bcd[1], bcd[2], 0};
}

// An empty text also counts as blank, because find_first_not_of returns npos on it.
bool Blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// Interval terminals: the interval of the passage and, on an entry, its credits.
void IntervalRules(const AccessLookups& db, int nt, TransactionRecord* tr,
                   const AccessRecord& access, CheckResults* r, Extras* x) {
  const PassageTime& t = tr->passage_time;
  const uint8_t* intervals = access.bytes.data() + a::kIntervals;
  // Without a matching interval, no credits are taken or checked, whatever the direction.
  const uint8_t index = IntervalRule(intervals, t);
  if (index == kNoInterval) {
    r->outside = true;
    x->interval_bit = true;
    return;
  }
  r->outside = false;
  // Exits only get the outside result; credits and second-entry limits apply to entries alone.
  if (tr->direction != kEntry) return;

  const std::string_view last = FieldText(access, a::kLastIntervalPassage, kDateTimeTextSize);
  const bool has_last = !Blank(last);
  const CivilTime now = PassageCivil(t);
  const CivilTime then = ParseDateTimeText(last);
  // The stored last passage is looked up in the same interval table. A last passage at 23:00
  // therefore falls in another interval than a 10:00 entry and does not limit it.
  const bool same_interval = has_last && IntervalRule(intervals, TimeOfText(last)) == index;
  // Both values are now minus then. A blank last passage parses to a carried zero date, but every
  // use of it is guarded by has_last or same_interval.
  const int64_t days = DaysBetween(now, then);
  const int64_t minutes = MinutesBetween(now, then);
  const auto credit_time_limit = [&] {
    // The limit counts as reached only when the lookup exists and answers 0; a missing lookup
    // leaves the bit clear.
    x->credit_limit =
        db.credit_time && db.credit_time(nt, tr->matricula, PassageDateTimeText(t), 0) == 0;
  };
  const auto take_credits = [&] {
    tr->interval_index = index;
    // The credit count is the two decimal digits at the start of the interval's entry. For
    // example, "02" in entry 0 gives 2 credits.
    tr->interval_credits = static_cast<uint8_t>(
        DecimalValue(FieldText(access, a::kIntervals + index * a::kIntervalSize, 2)));
  };
  switch (FieldChar(access, a::kCreditMode)) {
    case '1':
      take_credits();
      // Zero credits refuse at once. Otherwise a repeat entry in the same interval within the
      // mode-1 limits refuses too.
      if (tr->interval_credits == 0 ||
          (same_interval && days < kMode1Days && minutes < kMode1Minutes)) {
        x->interval_bit = true;
      } else {
        tr->credit_pending = true;
      }
      break;
    case '2':
      take_credits();
      if (tr->interval_credits == 0) {
        x->interval_bit = true;
      } else {
        tr->credit_pending = true;
        if (has_last) credit_time_limit();
      }
      break;
    case '3':
      // Mode 3 never reads or marks credits; it applies only the second-entry limit.
      if (same_interval && days <= kMode3Days && minutes < kMode3Minutes) x->interval_bit = true;
      break;
    case '0':
      if (has_last) credit_time_limit();
      break;
    default:
      break;
  }
}

// The day bands of the weekday and the work-day rules inside a band.
void BandRules(TransactionRecord* tr, const AccessRecord& access, const Regisnovo& regisnovo,
               const RegisHA& regisha, CheckResults* r) {
  const PassageTime& t = tr->passage_time;
  // An unknown weekday (0) skips every band rule and leaves the outside result as it was.
  if (t.weekday == 0 ||
      !BandRuleApplies(FieldChar(access, a::kBandRule), tr->terminal.terminal_type)) {
    return;
  }
  const uint8_t* set = WeekdayBandSet(access, t.weekday);
  // A weekday with no band set counts as outside. DayBandRule gives nonzero when no band holds the
  // passage, and it records the band in tr->band.
  r->outside = set == nullptr || DayBandRule(set, t, &tr->band) != 0;
  if (r->outside) return;
  // The two work-day rules run only inside a band; either can still turn the passage into outside.
  if (WorkdayRestRule(access, tr->band, t) == 1) r->outside = true;
  if (WorkdayBandRule(tr->terminal.workday_band_check, regisnovo, regisha, access, tr->direction, t,
                      &tr->band) == 1) {
    r->outside = true;
  }
}

void GroupRules(const AccessLookups& db, int nt, std::string_view end_ip, TransactionRecord* tr,
                AccessRecord* access, CheckResults* r, LogSink& log) {
  const TerminalInfo& term = tr->terminal;
  // With group check '0' no group query is made. On terminals other than type '~', the terminal's
  // default group and plant become the passage group and second code, so "042" and plant "001"
  // give "042001".
  if (FieldChar(*access, a::kGroupCheck) == '0') {
    if (term.terminal_type != '~') {
      SetField(access, a::kPassageGroup, std::string_view(term.default_group, 3));
      SetField(access, a::kSecondCode, std::string_view(term.plant, 3));
    }
    return;
  }
  GroupQuery q;
  q.nt = nt;
  q.end_ip = end_ip;
  q.matricula = tr->matricula;
  q.plant = std::string_view(term.plant, 3);
  q.holiday = term.holiday != 0;
  tr->group_rule_ran = true;
  // Each fallback runs only when the one before finds no usable group. The group bit clears only
  // when all three fail, and the window bit marks a group found but outside its bands.
  int g = GroupRule(db.groups, q, tr->passage_time, access, &tr->band);
  if (g == kGroupNotUsable) {
    log.Line("  *********  VOU PARA VER_GRUPOS_AUX ********");
    g = AuxiliaryGroupRule(db.groups, q, tr->passage_time, access, &tr->band);
  }
  if (g == kGroupNotUsable)
    g = CredentialTerminalRule(db.groups, q, tr->passage_time, access, &tr->band);
  r->groups = g != kGroupNotUsable;
  r->group_window = g == kGroupOutside;
}

void ValidityRules(const AccessLookups& db, int nt, const TransactionRecord& tr,
                   const AccessRecord& access, CheckResults* r, Extras* x, LogSink& log) {
  const PassageTime& t = tr.passage_time;
  const std::string general(FieldText(access, a::kValidityEnd, kDateTimeTextSize));
  std::string plant_validity;
  // k >= 1 from the plant lookup selects the plant's own validity. A missing lookup or a lower
  // result keeps the access record's general validity end.
  const int32_t k = db.plant_validity
                        ? db.plant_validity(nt, tr.matricula,
                                            std::string_view(tr.terminal.plant, 3), &plant_validity)
                        : 0;
  log.Linef("k = %d, datahora = %s, dta_hra_aux = %02X %02X %02X %02X %02X", k, general.c_str(),
            t.hour, t.minute, t.day, t.month, t.year);
  const std::string validity = k >= 1 ? plant_validity : general;
  r->validity = ValidityRule(validity, t) == 1;
  // A day card leaving on its last day is kept at the exit.
  if (FieldChar(access, a::kCardKind) == '3' && tr.direction == kExit && r->validity &&
      ValidityRule(validity.substr(0, 6) + "0000", t) == 0) {
    x->plant_exit = true;
  }
}

// The display message: positions 317-348 when the message-date rule and the counter
// allow it.
void MessageRule(TransactionRecord* tr, const AccessRecord& access) {
  // DecideMessage only reports whether to show and whether to decrement; the counter in the record
  // is not changed here.
  const MessageDisplay d = DecideMessage(
      MessageDateRule(FieldText(access, a::kMessageDate, kDateTextSize), tr->passage_time),
      tr->message_counter);
  tr->message_present = d.show;
  tr->message_decrement = d.decrement;
  if (d.show) {
    const std::string_view text = FieldText(access, a::kMessage, kMessageTextSize);
    // The copy is NUL-terminated, so tr->message must hold kMessageTextSize + 1 bytes.
    std::memcpy(tr->message, text.data(), text.size());
    tr->message[text.size()] = '\0';
  }
}

}  // namespace

void ReadTemplateLevel(const AccessLookups& db, int nt, char family, std::string_view matricula,
                       AccessRecord* access) {
  // The level stays '0' for unknown families, and also when a family 1 to 3 lookup is missing or
  // returns a negative value. The boolean passed to the lookup is true for families 2 and 3.
  char level = '0';
  switch (family) {
    case '1':
    case '2':
    case '3':
      if (char read = '0';
          db.template_level && db.template_level(nt, family != '1', matricula, &read) >= 0) {
        level = read;
      }
      break;
    case '4':
    case '5':
      level = '2';
      break;
    case '6':
    case '7':
      level = '5';
      break;
    default:
      break;
  }
  access->bytes[a::kTemplateLevel] = static_cast<uint8_t>(level);
}

void EvaluateConsultation(const AccessLookups& db, const AccessSettings& settings, int nt,
                          std::string_view end_ip, TransactionRecord* tr, AccessRecord* access,
                          const Regisnovo& regisnovo, const RegisHA& regisha, LogSink& log) {
  const PassageTime& t = tr->passage_time;
  const TerminalInfo& term = tr->terminal;
  // These outputs are cleared first because only some branches below set them.
  tr->message_decrement = false;
  tr->credit_pending = false;
  tr->message_counter =
      static_cast<uint8_t>(DecimalValue(FieldText(*access, a::kMessageCounter, 2)));
  CheckResults r;
  Extras x;

  // Meal: on a direction one of the terminal's two meal modes selects; the rule's own
  // direction bit is that of the first mode.
  tr->meal_result = 0;
  // The meal rule needs meal control '1', a meal request, a known weekday, and one of the
  // terminal's two modes selecting this direction. The refusal counts only when all kMealRefusal
  // bits are set.
  if (FieldChar(*access, a::kMealControl) == '1' && tr->meal_request && t.weekday != 0 &&
      (MealDirectionSelected(term.meal_direction_mode, tr->direction) ||
       MealDirectionSelected(term.meal_direction_mode2, tr->direction))) {
    tr->meal_result = MealRule(*access, regisha, term.meal_direction_mode, tr->direction, t);
    r.meal = (tr->meal_result & kMealRefusal) == kMealRefusal;
  }

  if (term.terminal_type == '2') {
    IntervalRules(db, nt, tr, *access, &r, &x);
  } else {
    BandRules(tr, *access, regisnovo, regisha, &r);
  }
  // The period is checked only when the record's switch is not '0'; r.period otherwise keeps its
  // initial value.
  if (FieldChar(*access, a::kRestrictionCheck) != '0') {
    r.period = RestrictionPeriodRule(FieldText(*access, a::kRestrictionStart, kDateTextSize),
                                     FieldText(*access, a::kRestrictionEnd, kDateTextSize), t) == 1;
  }
  GroupRules(db, nt, end_ip, tr, access, &r, log);
  if (FieldChar(*access, a::kValidityCheck) != '0')
    ValidityRules(db, nt, *tr, *access, &r, &x, log);

  // Position: unknown without position control, and once the anti-double time is over.
  if (r.groups) {
    const char control = FieldChar(*access, a::kPositionControl);
    if (control == '0' || (control == '1' && settings.tempoantid != 0 &&
                           AntiDoubleRule(regisha, settings.tempoantid, t) == 1)) {
      SetField(access, a::kPosition, "99");
    }
  }

  // Biometric terminals let people of category 2 through whatever their situation.
  const char digit = FieldChar(*access, a::kStatus);
  // This override comes before ComposeStatus1, so status1 is composed from situation 0.
  if (term.template_family != '0' && FieldChar(regisnovo, regisnovo_pos::kCategory) == '2' &&
      (digit == '2' || digit == '7' || digit == '8')) {
    tr->status = 0;
  }

  const bool kind4 = FieldChar(*access, a::kCardKind) == '4';
  tr->status1 = ComposeStatus1(tr->status, tr->listed, r);
  namespace s2 = status2_bits;
  tr->status2 = static_cast<uint8_t>(
      (x.interval_bit ? s2::kInterval : 0) | (kind4 ? s2::kCardKind4 : 0) |
      (r.group_window ? s2::kGroupWindowV : 0) |
      (FieldChar(*access, a::kRestrictionFlag) == '1' ? s2::kRestrictionFlagV : 0));
  // A block bit is set only when the blocked flag differs from its exception flag, so an exception
  // cancels a block.
  if (settings.blocking_mode) {
    tr->status2 |=
        static_cast<uint8_t>(((tr->tipo_blocked != tr->tipo_exception) ? s2::kTipoBlocked : 0) |
                             ((tr->sad_blocked != tr->sad_exception) ? s2::kSadBlocked : 0));
  }
  MessageRule(tr, *access);

  uint8_t flags = 0;
  // The function lookup's result goes in the flags' high nibble: 1 gives 0x10, and a failed or
  // missing lookup counts 0. Only a positive result marks function_ok.
  if (tr->function_code != kDefaultFunctionCode) {
    const int32_t f = db.function ? db.function(nt, tr->matricula, tr->function_code) : -1;
    tr->function_ok = f > 0;
    flags |= static_cast<uint8_t>((f < 0 ? 0 : f) << 4);
  }
  // The vehicle is checked only for a person still in situation 0. Because status1 is already
  // composed, its bits are changed directly here.
  if (tr->vehicle_present && tr->status == 0) {
    std::string validity, blocked;
    const int32_t v =
        db.vehicle ? db.vehicle(nt, tr->matricula, tr->vehicle, &validity, &blocked) : 0;
    if (v == 0) {
      tr->status = 2;
      tr->status1 |= status1_bits::kVehicleNotFound;
      flags |= kFlagVehicleRefused;
    } else {
      if (ValidityRule(validity, t) == 0) {
        tr->status1 &= static_cast<uint8_t>(~status1_bits::kValidity);
        flags |= kFlagVehicleRefused;
      }
      if (blocked == "1") flags |= kFlagVehicleBlocked;
    }
  }
  if (x.credit_limit) flags |= kFlagCreditTimeLimit;

  bool meal_interval = false;
  // The meal-interval bit goes to the trailer only when all three low bits of the rule's result
  // are set.
  if (term.meal_interval_check == '1' &&
      FieldChar(regisnovo, regisnovo_pos::kMealIntervalRule) == '1') {
    tr->meal_interval_result =
        MealIntervalRule(term.meal_interval_check, regisnovo, regisha, tr->direction, t);
    meal_interval = (tr->meal_interval_result & 0x07) == 0x07;
  }

  AccessAnswer answer;
  answer.flags1 = tr->status1;
  answer.flags2 = tr->status2;
  // The two position characters become one byte, so "99" gives 0x99 and "03" gives 0x03.
  answer.position =
      PositionByte(FieldChar(*access, a::kPosition), FieldChar(*access, a::kPosition + 1));
  answer.decision_bits = flags;
  const std::string pin =
      UnscramblePin(FieldText(*access, a::kPin, kPinDigits), settings.pin_offset);
  if (tr->pin_present) answer.pin = pin;
  if (tr->message_present) answer.message = std::string_view(tr->message);
  answer.template_family = term.template_family;
  // num_reg 1 sends both areas, 2 only the first, 3 only the second; 4 sends neither and skips the
  // level.
  if (tr->templates_wanted && tr->num_reg != kNoTemplates) {
    ReadTemplateLevel(db, nt, term.template_family, tr->matricula, access);
    log.Line("vai enviar templates");
    answer.first_template = tr->num_reg <= 2;
    answer.second_template = tr->num_reg == 1 || tr->num_reg == 3;
    answer.first_area =
        std::span<const uint8_t>(access->bytes).subspan(a::kTemplateAreaA, a::kTemplateAreaSize);
    answer.second_area =
        std::span<const uint8_t>(access->bytes).subspan(a::kTemplateAreaB, a::kTemplateAreaSize);
    answer.template_level = static_cast<uint8_t>(FieldChar(*access, a::kTemplateLevel) - '0');
  }
  // The category digit is doubled into the bits above bit 0: category 3 gives 0x06 and category 2
  // gives 0x04. The duress bit needs templates wanted and second_block_wanted equal to 2.
  answer.trailer = static_cast<uint8_t>(
      static_cast<uint8_t>(FieldChar(regisnovo, regisnovo_pos::kCategory) - '0') * 2 |
      (tr->templates_wanted && tr->second_block_wanted == 2 ? kTrailerDuressTemplates : 0) |
      (meal_interval ? kTrailerMealInterval : 0) | (x.plant_exit ? kTrailerPlantExit : 0));
  // tr->answer_len holds the length that BuildAccessAnswer returns for the Y answer in tr->answer.
  tr->answer_len = BuildAccessAnswer(answer, tr->answer);
}

}  // namespace vonel
