/*
 * Tests the access decision: the position rule's result codes, how check results fold into the two
 * status bytes, the code DecisionCode gives for each row of its table and which row wins when
 * several hold, the comparison of an entered PIN with the unscrambled personal code, and when the
 * band rule applies. Each decision case starts from Passing(), which gives 16, and changes one
 * thing, so each expected code comes from that one change.
 */
#include "server/access/decision_code.h"

#include <gtest/gtest.h>

#include "server/access/personal_code.h"

namespace vonel {
namespace {

TEST(PositionRuleTest, EntryNeedsTheNextZoneExitTheSameZone) {
  struct Case {
    int person, terminal;
    uint8_t direction;
    uint8_t result;
  };
  // Person 3 passes entering only at terminal 4 and leaving only at terminal 3. A wrong entry
  // gives 8 and a wrong exit gives 9. Person 0 entering terminal 1 also passes.
  const Case cases[] = {
      {99, 7, 0, 0}, {99, 0, 1, 0},  // unknown position never fails
      {3, 4, 0, 0},  {3, 5, 0, 8},  {3, 3, 0, 8}, {3, 3, 1, 0}, {3, 4, 1, 9}, {0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PositionRule(c.person, c.terminal, c.direction), c.result)
        << c.person << " -> " << c.terminal << " dir " << int(c.direction);
  }
}

TEST(StatusBytesTest, ChecksFoldIntoStatus1AndStatus2) {
  // A default CheckResults gives 0x30. These are the two bits that setting validity and groups to
  // false removes.
  const CheckResults initial;
  EXPECT_EQ(ComposeStatus1(0, false, initial), 0x30);
  EXPECT_EQ(ComposeStatus2(initial), 0x00);
  // A status other than 0 runs no checks: status | 0x30 | listed * 8, and 0.
  EXPECT_EQ(ComposeStatus1(6, true, initial), 0x3E);

  CheckResults all;
  all.meal = all.period = all.outside = all.group_window = all.restriction = true;
  all.vehicle_not_found = all.vehicle_blocked = all.vehicle_expired = true;
  // 0xFD splits as status 1, listed 0x08, the pass bits 0x30 and the failing-check bits 0xC4 that
  // remain once validity and groups are false. Status 2 gets the other five checks as 0x1F.
  EXPECT_EQ(ComposeStatus1(1, true, all), 0xFD);
  EXPECT_EQ(ComposeStatus2(all), 0x1F);
  all.validity = all.groups = false;
  EXPECT_EQ(ComposeStatus1(0, false, all), 0xC4);
}

// Inputs that pass every row up to the last.
DecisionInputs Passing() {
  DecisionInputs in;
  // 0x30 keeps the validity (0x20) and groups (0x10) bits set, so rows 17 and 3 do not fire.
  in.status1 = 0x30;
  in.chk_position = in.chk_period = in.chk_validity = in.chk_groups = in.chk_band = true;
  in.chk_restriction = in.chk_group_window = in.chk_function = true;
  in.meal_requested = true;
  in.function_ok = true;
  // Person 3 entering terminal 4 satisfies the position rule. The position cases move the terminal
  // or the direction away from this.
  in.person_position = 3;
  in.terminal_position = 4;
  in.pin_present = true;
  in.pin_entered = "123456";
  in.personal_code = "123456";
  in.vehicle_present = true;
  return in;
}

TEST(DecisionCodeTest, EachRowOfTheTable) {
  struct Case {
    const char* name;
    void (*change)(DecisionInputs*);
    uint8_t code;
  };
  // The vehicle rows depend on which of the status 2 bits 0x04, 0x08 and 0x10 are set: 0x10 alone
  // gives not found, 0x18 gives blocked, and 0x1C gives expired.
  const Case cases[] = {
      {"none holds", [](DecisionInputs*) {}, 16},
      {"status 1", [](DecisionInputs* in) { in->status = 1; }, 6},
      {"status 2", [](DecisionInputs* in) { in->status = 2; }, 4},
      {"status 3", [](DecisionInputs* in) { in->status = 3; }, 5},
      {"status 6", [](DecisionInputs* in) { in->status = 6; }, 16},
      {"listed", [](DecisionInputs* in) { in->listed = true; }, 16},
      {"validity", [](DecisionInputs* in) { in->status1 &= ~0x20; }, 17},
      {"groups", [](DecisionInputs* in) { in->status1 &= ~0x10; }, 3},
      {"entry position", [](DecisionInputs* in) { in->terminal_position = 5; }, 8},
      {"exit position",
       [](DecisionInputs* in) {
         // Leaving at terminal 4 while the person is at 3 fails with 9, although entering there
         // passes.
         in->direction = 1;
         in->terminal_position = 4;
       },
       9},
      {"band", [](DecisionInputs* in) { in->status1 |= 0x04; }, 1},
      {"meal", [](DecisionInputs* in) { in->status1 |= 0x80; }, 19},
      {"period", [](DecisionInputs* in) { in->status1 |= 0x40; }, 20},
      {"restriction", [](DecisionInputs* in) { in->status2 |= 0x01; }, 28},
      {"group window", [](DecisionInputs* in) { in->status2 |= 0x02; }, 29},
      {"function", [](DecisionInputs* in) { in->function_ok = false; }, 35},
      {"pin", [](DecisionInputs* in) { in->pin_entered = "123457"; }, 12},
      {"vehicle expired", [](DecisionInputs* in) { in->status2 |= 0x1C; }, 37},
      {"vehicle blocked", [](DecisionInputs* in) { in->status2 |= 0x18; }, 38},
      {"vehicle not found", [](DecisionInputs* in) { in->status2 |= 0x10; }, 36},
      // Earlier rows win.
      {"validity before groups", [](DecisionInputs* in) { in->status1 = 0x04; }, 17},
      {"band before meal", [](DecisionInputs* in) { in->status1 |= 0x84; }, 1},
      // A check that was not asked for does not count.
      {"band not checked",
       [](DecisionInputs* in) {
         // With a check flag off, its status bits or inputs are ignored and the code stays 16.
         in->chk_band = false;
         in->status1 |= 0x04;
       },
       16},
      {"position not checked",
       [](DecisionInputs* in) {
         in->chk_position = false;
         in->terminal_position = 9;
       },
       16},
      {"pin not present",
       [](DecisionInputs* in) {
         in->pin_present = false;
         in->pin_entered = "000000";
       },
       16},
      {"vehicle bits without a vehicle",
       [](DecisionInputs* in) {
         // Vehicle bits count only when a vehicle is present.
         in->vehicle_present = false;
         in->status2 |= 0x10;
       },
       16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecisionInputs in = Passing();
    c.change(&in);
    EXPECT_EQ(DecisionCode(in), c.code);
  }
}

TEST(DecisionCodeTest, ScrambledPersonalCodeIsComparedUnscrambled) {
  const std::string stored = ScramblePin("042917");
  // Character i is the digit plus i plus the offset 17.
  EXPECT_EQ(stored, std::string({'0' + 17, '4' + 18, '2' + 19, '9' + 20, '1' + 21, '7' + 22}));
  EXPECT_EQ(UnscramblePin(stored), "042917");
  EXPECT_EQ(UnscramblePin(ScramblePin("123456", 40), 40), "123456");

  DecisionInputs in = Passing();
  const std::string personal = UnscramblePin(stored);
  in.personal_code = personal;
  in.pin_entered = "042917";
  EXPECT_EQ(DecisionCode(in), 16);
  in.pin_entered = "042918";
  EXPECT_EQ(DecisionCode(in), 12);
  // The stored scrambled text fails with 12, because DecisionCode compares the entry with
  // personal_code, which holds the unscrambled digits.
  in.pin_entered = stored;  // the stored form is not the code
  EXPECT_EQ(DecisionCode(in), 12);
}

TEST(BandRuleAppliesTest, ByPosition495AndTerminalType) {
  // The first argument sets which terminal types the band rule covers: '1' covers types 3 and 2,
  // '2' only type 2, '3' only type 3, and '0' not type 3.
  EXPECT_TRUE(BandRuleApplies('1', '3'));
  EXPECT_TRUE(BandRuleApplies('1', '2'));
  EXPECT_TRUE(BandRuleApplies('2', '2'));
  EXPECT_FALSE(BandRuleApplies('2', '3'));
  EXPECT_TRUE(BandRuleApplies('3', '3'));
  EXPECT_FALSE(BandRuleApplies('3', '1'));
  EXPECT_FALSE(BandRuleApplies('0', '3'));
}

}  // namespace
}  // namespace vonel
