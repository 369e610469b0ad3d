// A smart-card passage (K) brought into the person's record: a newer passage, an older
// one that only moves the interval and work-day fields, a forced consultation, and the
// 60-character summary the write-back takes.
#include "server/access/smart_card_passage.h"

#include <gtest/gtest.h>

#include <string>

#include "server/access/access_test_support.h"
#include "server/access/record_fields.h"

namespace vonel {
namespace {

namespace a = access_pos;

// The record every reconciliation starts from: last passage 04/06/24 10:00 and last interval
// passage 09:00, so a card at 11:30 is newer than both, 09:30 falls between them and 08:30 is
// older than both.
AccessRecord Person() {
  AccessRecord r = test::Zeroed<AccessRecord>();
  SetField(&r, a::kMatricula, "000100000001");
  SetField(&r, a::kStatus, "0");
  SetField(&r, a::kPosition, "03");
  SetField(&r, a::kLastPassageDate, "0406241000");
  SetField(&r, a::kLastTerminal, "127.000.000.011");
  SetField(&r, a::kLastIntervalPassage, "0406240900");
  return r;
}

// A K at 04/06/24 hh:mm, zone 05, interval 2 with 7 credits left, status 10, message 3.
OfflineTransaction Card(uint8_t hour, bool exit = false) {
  OfflineTransaction k;
  // The hour is BCD like the other bytes, so Card(0x11) means 11:30 and gives the date-time text
  // "0406241130".
  k.time = PassageTime{hour, 0x30, 0x04, 0x06, 0x24, 0};
  k.exit = exit;
  k.zone = 0x05;
  k.byte17 = 2;
  k.byte18 = 7;
  k.byte19 = 10;
  k.byte20 = 3;
  return k;
}

SmartCardContext Context(bool meal_interval = false) {
  SmartCardContext c;
  c.end_ip = "127.000.000.021";
  c.plant = "001";
  c.meal_interval = meal_interval;
  return c;
}

TEST(SmartCardPassageTest, NewerPassageTakesTheCardsFields) {
  AccessRecord r = Person();
  RegisHA ha = test::Zeroed<RegisHA>();
  // An entry at 11:30 with the meal-interval rule on is newer than 10:00 and byte 17 is not zero,
  // so all three flags are set.
  const SmartCardOutcome o = ReconcileSmartCard(Card(0x11), Context(true), &r, &ha);
  EXPECT_EQ(o.flags, kSmartLastPassage | kSmartIntervalPassage | kSmartWorkday);
  EXPECT_EQ(o.lines,
            (std::vector<std::string>{"Data passagem 0406241130, data controle 0406241000",
                                      "data passagem >= data controle", "data nova = 0406241130"}));
  // An entry moves the work day's start; an exit would move its end.
  EXPECT_EQ(FieldText(ha, regisha_pos::kWorkdayStart, 10), "0406241130");
  // Each piece comes from the card: zone 0x05 gives "05", message 3 gives "03", credits 7 give
  // "07", status 10 gives '0', and the terminal and plant come from the context.
  EXPECT_EQ(SmartSummary(r),
            "000100000001"
            "05"
            "000"
            "040624"
            "1130"
            "127.000.000.021"
            "03"
            "07"
            "0406241130"
            "0"
            "001");
  // The interval digit comes from byte 17.
  EXPECT_EQ(FieldChar(r, a::kIntervals), '2');
}

TEST(SmartCardPassageTest, OlderPassageOnlyMovesTheIntervalAndWorkdayFields) {
  AccessRecord r = Person();
  RegisHA ha = test::Zeroed<RegisHA>();
  SetField(&ha, regisha_pos::kWorkdayEnd, "0406240800");
  // 09:30: earlier than the last passage (10:00), later than the interval passage (09:00).
  SmartCardOutcome o = ReconcileSmartCard(Card(0x09, true), Context(true), &r, &ha);
  // The last-passage flag is absent because 09:30 is earlier than 10:00.
  EXPECT_EQ(o.flags, kSmartIntervalPassage | kSmartWorkday);
  EXPECT_EQ(o.lines[1], "data passagem < data controle");
  EXPECT_EQ(o.lines[2], "data passagem > data refeicao");
  EXPECT_EQ(o.lines[3], "data passagem > data saida jornada trabalho");
  EXPECT_EQ(FieldText(r, a::kLastPassageDate, 10), "0406241000");
  EXPECT_EQ(FieldText(r, a::kLastIntervalPassage, 10), "0406240930");
  // The exit at 09:30 is later than the work day's end of 08:00, so the end moves.
  EXPECT_EQ(FieldText(ha, regisha_pos::kWorkdayEnd, 10), "0406240930");
  // 08:30, earlier than both, no meal-interval rule: nothing changes.
  r = Person();
  // 08:30 is earlier than the interval passage at 09:00, so flag 2 is not set, and flag 4 needs
  // the meal-interval rule.
  o = ReconcileSmartCard(Card(0x08), Context(), &r, &ha);
  EXPECT_EQ(o.flags, 0);
  EXPECT_EQ(SmartSummary(r), SmartSummary(Person()));
}

TEST(SmartCardPassageTest, ForcedConsultationSetsTheStatusOfANewerPassage) {
  AccessRecord r = Person();
  SmartCardContext c = Context();
  OfflineTransaction k = Card(0x11);
  // When the card is not a substitute, byte 19 = 1 becomes the status digit '1'.
  k.byte19 = 1;
  EXPECT_EQ(ForcedSmartCard(k, c, "000100000001", &r).flags, kSmartLastPassage);
  EXPECT_EQ(FieldChar(r, a::kStatus), '1');
  c.substitute = true;
  r = Person();
  ForcedSmartCard(k, c, "000100000001", &r);
  // For a substitute card the status becomes '3', whatever byte 19 holds.
  EXPECT_EQ(FieldChar(r, a::kStatus), '3');
  r = Person();
  // An earlier forced passage changes nothing, even for a substitute card.
  EXPECT_EQ(ForcedSmartCard(Card(0x08), c, "000100000001", &r).flags, 0);
  EXPECT_EQ(FieldChar(r, a::kStatus), '0');
}

}  // namespace
}  // namespace vonel
