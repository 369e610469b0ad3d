/*
 * Tests pin down the meal rules by their exact outputs: the window keys and stored key derived
 * from a band and a passage time, the result bits of MealRule and MealIntervalRule, and the
 * AccessRecord and RegisHA fields MealBookkeeping writes. The MealTest fixture starts each test
 * from zeroed records holding one Tuesday band, 11:00-14:00, with a 30-minute meal interval and no
 * meal taken. The looped tests overwrite their varied fields before each call. The bookkeeping
 * tests chain calls on the same records, so each expectation depends on what the calls before it
 * wrote.
 */
#include "server/access/meal_rules.h"

#include <gtest/gtest.h>

#include "server/access/access_test_support.h"
#include "server/access/passage_test_support.h"

namespace vonel {
namespace {

using test::At;

TEST(MealWindowKeysTest, KeysByBandAndPartOfTheWindow) {
  struct Case {
    uint8_t band[4];
    PassageTime t;
    const char* first;
    const char* second;
    const char* stored;  // MealKey
  };
  const Case cases[] = {
      // A daytime band: both keys today with the band's start.
      {{11, 30, 13, 30}, At(12, 0, 15, 6, 24), "1506241130", "1506241130", "1506241130"},
      // A band across midnight, before midnight: today with the start, tomorrow at 00:00.
      {{23, 0, 1, 0}, At(23, 30, 29, 2, 24), "2902242300", "0103240000", "2902242300"},
      // The same window after midnight: yesterday with the start, today at 00:00.
      {{23, 0, 1, 0}, At(0, 30, 1, 3, 24), "2902242300", "0103240000", "0103240000"},
      {{23, 0, 1, 0}, At(23, 30, 31, 12, 99), "3112992300", "0101000000", "3112992300"},
      {{23, 0, 1, 0}, At(0, 10, 1, 1, 0), "3112992300", "0101000000", "0101000000"},
  };
  // The second and third cases step across 29 February 2024, and the last two cross the year end
  // with two-digit years: 31/12/99 rolls to 01/01/00, and 00:10 on 01/01/00 looks back to
  // 31/12/99. So the key arithmetic must handle leap days and the 99-to-00 wrap.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    const auto keys = MealWindowKeys(c.band, c.t);
    EXPECT_EQ(keys[0], c.first);
    EXPECT_EQ(keys[1], c.second);
    // In every case the stored key equals one of the two window keys. That is what lets a key
    // stored by an earlier meal be recognised as this window's.
    EXPECT_EQ(MealKey(c.band, c.t), c.stored);
  }
}

// Each test gets fresh zeroed records with only the fields below set. Every other weekday's band
// stays zero, and Regisnovo starts empty until a test sets its work-day or interval fields.
class MealTest : public testing::Test {
 protected:
  MealTest()
      : record_(test::Zeroed<AccessRecord>()),
        ha_(test::Zeroed<RegisHA>()),
        novo_(test::Zeroed<Regisnovo>()) {
    // Tuesday's meal band 11:00-14:00, minimum interval 30 minutes, no meal yet.
    test::SetBand(&record_, access_pos::kMealBands + 8, 11, 0, 14, 0);
    // Tuesday is weekday 3, so its band sits at kMealBands + 4 x (3 - 1) = 8, the offset used
    // above.
    SetField(&record_, access_pos::kMealControl, "1");
    SetField(&record_, access_pos::kMealTaken, "0");
    // 01/06 at 00:00 belongs to no window of the 04/06 test passages, so a first meal is not taken
    // for the same window.
    SetField(&record_, access_pos::kLastMeal, "0106240000");
    // Three digits of minutes; 30 is the bar the too-soon cases below are measured against.
    SetField(&record_, access_pos::kMealInterval, "030");
    // Three days before the test passages, far more than 30 minutes, so the fixture alone never
    // yields kMealTooSoon.
    SetField(&ha_, regisha_pos::kLastMeal, "0106240000");
  }

  AccessRecord record_;
  RegisHA ha_;
  Regisnovo novo_;
};

TEST_F(MealTest, MealRuleBits) {
  const PassageTime noon = At(12, 0, 4, 6, 24, 3);  // Tuesday
  struct Case {
    const char* name;
    char mode;
    uint8_t direction;
    const char* taken;
    const char* last_meal;  // RegisHA 12-21
    const char* key;        // positions 264-273
    PassageTime t;
    uint8_t bits;
  };
  // 0x11 is inside the band in the selected direction; 0x13 adds too soon and 0x19 adds same
  // window. From 11:30 to 12:00 is exactly 30 minutes and is not too soon, so too soon means
  // strictly fewer. A last meal at 13:00, after the passage, counts as 0 minutes. The refused case
  // is an exit under mode '1': the selected bit drops and the taken bit appears, 0x02 | 0x04 |
  // 0x08 | 0x10 = 0x1E.
  const Case cases[] = {
      {"first entry", '1', kEntry, "0", "0106240000", "0106241100", noon, 0x11},
      {"outside the band", '1', kEntry, "0", "0106240000", "0106241100", At(15, 0, 4, 6, 24, 3),
       0x00},
      {"other weekday's band", '1', kEntry, "0", "0106240000", "0106241100", At(12, 0, 5, 6, 24, 4),
       0x00},
      {"exit mode", '2', kExit, "0", "0106240000", "0106241100", noon, 0x11},
      {"too soon", '1', kEntry, "0", "0406241145", "0106241100", noon, 0x13},
      {"exactly the interval", '1', kEntry, "0", "0406241130", "0106241100", noon, 0x11},
      {"later last meal counts 0", '1', kEntry, "0", "0406241300", "0106241100", noon, 0x13},
      {"same window", '1', kEntry, "0", "0106240000", "0406241100", noon, 0x19},
      {"second meal refused", '1', kExit, "1", "0406241140", "0406241100", noon, 0x1E},
      {"taken, same direction", '1', kEntry, "1", "0106240000", "0106241100", noon, 0x11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three varied fields are rewritten on each pass, so no case inherits the previous case's
    // taken flag, key or last meal.
    SetField(&record_, access_pos::kMealTaken, c.taken);
    SetField(&record_, access_pos::kLastMeal, c.key);
    SetField(&ha_, regisha_pos::kLastMeal, c.last_meal);
    EXPECT_EQ(MealRule(record_, ha_, c.mode, c.direction, c.t), c.bits);
  }
  // A minimum interval of 0 makes the rule return 0 even at noon inside the band, so a zero
  // interval turns the meal rule off.
  SetField(&record_, access_pos::kMealInterval, "000");
  EXPECT_EQ(MealRule(record_, ha_, '1', kEntry, noon), 0);
}

TEST_F(MealTest, BookkeepingStoresTheMealOnce) {
  const PassageTime noon = At(12, 0, 4, 6, 24, 3);
  MealBookkeepingInput in;
  in.meal_bits = kMealInsideBand | kMealSelectedDirection;
  // The key stored is today with the band's start, 11:00, while RegisHA keeps the passage's own
  // 12:00.
  EXPECT_TRUE(MealBookkeeping(in, novo_, noon, &record_, &ha_));
  EXPECT_EQ(FieldText(record_, access_pos::kLastMeal, 10), "0406241100");
  EXPECT_EQ(FieldText(record_, access_pos::kMealTaken, 1), "1");
  EXPECT_EQ(FieldText(ha_, regisha_pos::kLastMeal, 10), "0406241200");

  // A second passage in the same window changes nothing.
  EXPECT_FALSE(MealBookkeeping(in, novo_, At(12, 30, 4, 6, 24, 3), &record_, &ha_));
  // Still 12:00 after the 12:30 call. The bits passed were the same, so the skip comes from the
  // stored key, now this window's, not from the input.
  EXPECT_EQ(FieldText(ha_, regisha_pos::kLastMeal, 10), "0406241200");

  // The other direction inside the band clears the flag and keeps its own time.
  in.meal_bits = kMealInsideBand;
  // Without kMealSelectedDirection the passage counts as the other direction: the flag returns to
  // 0 and the time goes to the separate kLastMealOther field.
  EXPECT_TRUE(MealBookkeeping(in, novo_, At(12, 40, 4, 6, 24, 3), &record_, &ha_));
  EXPECT_EQ(FieldText(record_, access_pos::kMealTaken, 1), "0");
  EXPECT_EQ(FieldText(ha_, regisha_pos::kLastMealOther, 10), "0406241240");
}

TEST_F(MealTest, BookkeepingKeepsTheFlagWhenTakenBitSet) {
  MealBookkeepingInput in;
  in.meal_bits = kMealInsideBand | kMealSelectedDirection | kMealTaken;
  EXPECT_TRUE(MealBookkeeping(in, novo_, At(12, 0, 4, 6, 24, 3), &record_, &ha_));
  EXPECT_EQ(FieldText(record_, access_pos::kLastMeal, 10), "0406241100");
  // kMealTaken marks a meal taken in the other direction. The key is still stored, so the call
  // returns true, but the taken flag stays at the fixture's 0.
  EXPECT_EQ(FieldText(record_, access_pos::kMealTaken, 1), "0");
}

// Thursday is weekday 5, so its band is at offset 4 x (5 - 1) = 16. At 00:30 the passage falls in
// the after-midnight part, so the key is 06/06 at 00:00, not 05/06 at 23:00.
TEST_F(MealTest, BookkeepingAfterMidnightStoresTodayAtMidnight) {
  // Thursday's meal band 23:00-01:00; the passage is 00:30, after midnight.
  test::SetBand(&record_, access_pos::kMealBands + 4 * 4, 23, 0, 1, 0);
  MealBookkeepingInput in;
  in.meal_bits = kMealInsideBand | kMealSelectedDirection;
  EXPECT_TRUE(MealBookkeeping(in, novo_, At(0, 30, 6, 6, 24, 5), &record_, &ha_));
  EXPECT_EQ(FieldText(record_, access_pos::kLastMeal, 10), "0606240000");
}

TEST_F(MealTest, BookkeepingMovesTheWorkDay) {
  // 480 minutes, measured from the stored work-day start, decides whether an entry still belongs
  // to the same work day.
  SetField(&novo_, regisnovo_pos::kWorkdayLimit, "480");
  SetField(&ha_, regisha_pos::kWorkdayStart, "0406240800");
  SetField(&ha_, regisha_pos::kWorkdayEnd, "0306241700");
  MealBookkeepingInput in;

  // An entry 4 hours after the start: the same work day.
  in.meal_interval_bits = kIntervalEntry | kIntervalRuleRan;
  // 12:00 is 240 minutes after the 08:00 start, within 480, so nothing moves and the call returns
  // false.
  EXPECT_FALSE(MealBookkeeping(in, novo_, At(12, 0, 4, 6, 24, 3), &record_, &ha_));
  // 8 hours 1 minute after: a new work day.
  EXPECT_TRUE(MealBookkeeping(in, novo_, At(16, 1, 4, 6, 24, 3), &record_, &ha_));
  // 16:01 is 481 minutes after 08:00, over the limit, so the entry opens a new work day at its own
  // time.
  EXPECT_EQ(FieldText(ha_, regisha_pos::kWorkdayStart, 10), "0406241601");

  // An exit ends the work day.
  in.meal_interval_bits = kIntervalRuleRan;
  // With only kIntervalRuleRan set, the bits read as an exit.
  EXPECT_TRUE(MealBookkeeping(in, novo_, At(18, 0, 4, 6, 24, 3), &record_, &ha_));
  EXPECT_EQ(FieldText(ha_, regisha_pos::kWorkdayEnd, 10), "0406241800");

  // Without the meal-interval bits the work-day band check does the same by direction.
  in.meal_interval_bits = 0;
  in.workday_band_check = '1';
  in.direction = kEntry;
  EXPECT_TRUE(MealBookkeeping(in, novo_, At(8, 0, 5, 6, 24, 4), &record_, &ha_));
  EXPECT_EQ(FieldText(ha_, regisha_pos::kWorkdayStart, 10), "0506240800");
  in.direction = kExit;
  EXPECT_TRUE(MealBookkeeping(in, novo_, At(17, 0, 5, 6, 24, 4), &record_, &ha_));
  EXPECT_EQ(FieldText(ha_, regisha_pos::kWorkdayEnd, 10), "0506241700");
  in.workday_band_check = '0';
  // With the band check off and no meal-interval bits, nothing asks for a work-day write, so the
  // passage changes nothing.
  EXPECT_FALSE(MealBookkeeping(in, novo_, At(18, 0, 5, 6, 24, 4), &record_, &ha_));
}

TEST_F(MealTest, OlderUploadedRecordOnlyMovesForward) {
  SetField(&novo_, regisnovo_pos::kWorkdayLimit, "480");
  SetField(&ha_, regisha_pos::kWorkdayStart, "0406240800");
  SetField(&ha_, regisha_pos::kWorkdayEnd, "0406241800");
  MealBookkeepingInput in;
  in.older_record = true;
  in.meal_interval_bits = kIntervalRuleRan;  // an exit
  // 17:00 is before the stored 18:00 end, and an older record only moves times forward, so the end
  // stays.
  EXPECT_FALSE(MealBookkeeping(in, novo_, At(17, 0, 4, 6, 24, 3), &record_, &ha_));
  EXPECT_EQ(FieldText(ha_, regisha_pos::kWorkdayEnd, 10), "0406241800");
  // 18:30 is later than 18:00, so even an older record moves the end.
  EXPECT_TRUE(MealBookkeeping(in, novo_, At(18, 30, 4, 6, 24, 3), &record_, &ha_));
  EXPECT_EQ(FieldText(ha_, regisha_pos::kWorkdayEnd, 10), "0406241830");

  in.meal_interval_bits = kIntervalEntry | kIntervalRuleRan;  // an entry
  // 07:00 is before the 08:00 start, and 15:00 is 420 minutes after it, inside 480. Neither opens
  // a new work day.
  EXPECT_FALSE(MealBookkeeping(in, novo_, At(7, 0, 4, 6, 24, 3), &record_, &ha_));
  EXPECT_FALSE(MealBookkeeping(in, novo_, At(15, 0, 4, 6, 24, 3), &record_, &ha_));
  // 16:30 is 510 minutes after 08:00, over the limit, so the start moves forward to it.
  EXPECT_TRUE(MealBookkeeping(in, novo_, At(16, 30, 4, 6, 24, 3), &record_, &ha_));
  EXPECT_EQ(FieldText(ha_, regisha_pos::kWorkdayStart, 10), "0406241630");
}

TEST_F(MealTest, MealIntervalRule) {
  // This field is in hours and the rule multiplies it by 60; kMinInterval below is in minutes.
  SetField(&novo_, regisnovo_pos::kMaxInterval, "1.5");  // 90 minutes
  SetField(&novo_, regisnovo_pos::kMinInterval, "030");
  SetField(&novo_, regisnovo_pos::kMealIntervalRule, "1");
  // The rest is measured from this work-day end, 12:00.
  SetField(&ha_, regisha_pos::kWorkdayEnd, "0406241200");
  struct Case {
    uint8_t direction;
    PassageTime t;
    uint8_t bits;
  };
  // 0x04 alone is an exit; 0x05 is an entry whose rest is out of range; 0x07 adds kIntervalRested.
  // 12:30 (30 minutes) passes and 13:30 (90) fails, so the range is [30, 90). 11:00, before the
  // end, counts as 0 minutes.
  const Case cases[] = {
      {kExit, At(13, 0, 4, 6, 24), 0x04},
      {kEntry, At(12, 29, 4, 6, 24), 0x05},  // 29 minutes: too short a rest
      {kEntry, At(12, 30, 4, 6, 24), 0x07},
      {kEntry, At(13, 29, 4, 6, 24), 0x07},
      {kEntry, At(13, 30, 4, 6, 24), 0x05},  // 90 minutes: too long
      {kEntry, At(11, 0, 4, 6, 24), 0x05},   // before the end: 0 minutes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MealIntervalRule('1', novo_, ha_, c.direction, c.t), c.bits);
  }
  // Either switch off, the check argument '0' or Regisnovo 21 '0', gives 0 even for a rest that
  // passed above.
  EXPECT_EQ(MealIntervalRule('0', novo_, ha_, kEntry, At(12, 30, 4, 6, 24)), 0);
  SetField(&novo_, regisnovo_pos::kMealIntervalRule, "0");
  EXPECT_EQ(MealIntervalRule('1', novo_, ha_, kEntry, At(12, 30, 4, 6, 24)), 0);
}

}  // namespace
}  // namespace vonel
