/*
 * Applies a smart card's offline passage to the person's access record and RegisHA record, and
 * builds a fixed-layout summary of the access record. ReconcileSmartCard compares the passage time
 * with the stored last passage. It updates the last passage, interval passage and workday fields
 * that the passage is later than, and reports what changed as flags and log lines. ForcedSmartCard
 * sets the matricula and, for a passage not earlier than the stored one, only the status.
 */
#include "server/access/smart_card_passage.h"

#include "server/access/calendar.h"
#include "server/access/record_fields.h"
#include "server/protocol/field_text.h"

namespace vonel {

namespace {

namespace a = access_pos;

// Position 363-364: the credits left in the interval the card names (byte 17).
constexpr size_t kCardIntervalCredits = 363;

// Only the last decimal digit is kept: 12 gives '2'.
char DigitOf(uint8_t value) { return static_cast<char>('0' + value % 10); }

// Strictly later: equal times give false.
bool Later(std::string_view when, std::string_view than) {
  return CompareTimes(ParseDateTimeText(when), ParseDateTimeText(than)) > 0;
}

// The fields of the card's passage besides the last passage itself.
void CardFields(const OfflineTransaction& k, const SmartCardContext& c, AccessRecord* r) {
  SetField(r, a::kLastTerminal, c.end_ip);
  SetField(r, a::kPosition, BytesToHex(&k.zone, 1));
  SetField(r, a::kIntervals, std::string(1, DigitOf(k.byte17)));
  SetField(r, kCardIntervalCredits, DecimalDigits(k.byte18, 2));
  // A substitute card leaves the stored status untouched.
  if (!c.substitute) SetField(r, a::kStatus, std::string(1, DigitOf(k.byte19)));
  SetField(r, a::kSecondCode, c.plant.substr(0, 3));
  SetField(r, a::kMessageCounter, DecimalDigits(k.byte20, 2));
}

}  // namespace

SmartCardOutcome ReconcileSmartCard(const OfflineTransaction& k, const SmartCardContext& c,
                                    AccessRecord* r, RegisHA* ha) {
  SmartCardOutcome out;
  const std::string when = PassageDateTimeText(k.time);
  const std::string last(FieldText(*r, a::kLastPassageDate, kDateTimeTextSize));
  out.lines.push_back("Data passagem " + when + ", data controle " + last);
  // An exit updates the workday end and an entry updates the workday start.
  const size_t workday = k.exit ? regisha_pos::kWorkdayEnd : regisha_pos::kWorkdayStart;
  // This branch runs when NotEarlier returns 1, which the log records as a passage at or after the
  // control date. It writes the new last passage and every card field.
  if (NotEarlier(last, when) == 1) {
    out.lines.push_back("data passagem >= data controle");
    SetField(r, a::kLastPassageDate, when);
    out.lines.push_back("data nova = " + when);
    CardFields(k, c, r);
    out.flags = kSmartLastPassage;
    // The card names an interval only when byte 17 is nonzero.
    if (k.byte17 != 0) {
      SetField(r, a::kLastIntervalPassage, when);
      out.flags |= kSmartIntervalPassage;
    }
    if (c.meal_interval) {
      SetField(ha, workday, when);
      out.flags |= kSmartWorkday;
    }
    return out;
  }
  // An older passage keeps the last passage date. It still rewrites the interval passage and card
  // fields when it is later than the stored interval passage, and the workday field when it is
  // later than that field.
  out.lines.push_back("data passagem < data controle");
  const std::string interval(FieldText(*r, a::kLastIntervalPassage, kDateTimeTextSize));
  if (k.byte17 != 0 && Later(when, interval)) {
    out.lines.push_back("data passagem > data refeicao");
    SetField(r, a::kLastIntervalPassage, when);
    CardFields(k, c, r);
    out.flags |= kSmartIntervalPassage;
  }
  if (c.meal_interval && Later(when, FieldText(*ha, workday, kDateTimeTextSize))) {
    out.lines.push_back(k.exit ? "data passagem > data saida jornada trabalho"
                               : "data passagem > data inicio jornada trabalho");
    SetField(ha, workday, when);
    out.flags |= kSmartWorkday;
  }
  return out;
}

SmartCardOutcome ForcedSmartCard(const OfflineTransaction& k, const SmartCardContext& c,
                                 std::string_view matricula, AccessRecord* r) {
  SmartCardOutcome out;
  SetField(r, a::kMatricula, matricula.substr(0, 12));
  const std::string when = PassageDateTimeText(k.time);
  const std::string last(FieldText(*r, a::kLastPassageDate, kDateTimeTextSize));
  out.lines.push_back("Data passagem " + when + ", data controle " + last);
  if (NotEarlier(last, when) == 1) {
    out.lines.push_back("data passagem >= data controle");
    SetField(r, a::kStatus, std::string(1, c.substitute ? '3' : DigitOf(k.byte19)));
    out.flags = kSmartLastPassage;
  } else {
    out.lines.push_back("data passagem < data controle");
  }
  return out;
}

// The parts add up to 12+2+3+6+4+15+2+2+10+1+3 = 60 characters, or fewer if a field runs past the
// record's end; the "000" is fixed text.
std::string SmartSummary(const AccessRecord& r) {
  std::string s;
  s.reserve(kSmartSummarySize);
  s += FieldText(r, a::kMatricula, 12);
  s += FieldText(r, a::kPosition, 2);
  s += "000";
  s += FieldText(r, a::kLastPassageDate, 6);
  s += FieldText(r, a::kLastPassageTime, 4);
  s += FieldText(r, a::kLastTerminal, 15);
  s += FieldText(r, a::kMessageCounter, 2);
  s += FieldText(r, kCardIntervalCredits, 2);
  s += FieldText(r, a::kLastIntervalPassage, 10);
  s += FieldText(r, a::kStatus, 1);
  s += FieldText(r, a::kSecondCode, 3);
  return s;
}

}  // namespace vonel
