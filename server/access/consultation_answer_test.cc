#include "server/access/consultation_answer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "server/access/decision_test_support.h"
#include "server/log/log_capture.h"

namespace vonel {
namespace {

namespace a = access_pos;
using Bytes = std::vector<uint8_t>;
using test::At;

class ConsultationAnswerTest : public testing::Test {
 protected:
  ConsultationAnswerTest() : tr_(test::Request(kIdConsultation)) {}

  // The Y answer the rules give.
  Bytes Answer() {
    EvaluateConsultation(db_.Lookups(), settings_, 0, "127.000.000.011", &tr_, &person_.access,
                         person_.regisnovo, person_.regisha, log_);
    return Bytes(tr_.answer, tr_.answer + (tr_.answer_len > 0 ? tr_.answer_len : 0));
  }

  test::FakeLookups db_;
  test::Person person_;
  TransactionRecord tr_;
  AccessSettings settings_;
  LogCapture log_;
};

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST_F(ConsultationAnswerTest, EverythingHoldsSmallestFullAnswer) {
  // Validity and group bits; position unknown without position control; no blocks;
  // category 0 in the trailing byte.
  EXPECT_EQ(Answer(), (Bytes{'Y', 0x30, 0x00, 0x99, 0x00, 0x00}));
  EXPECT_EQ(FieldText(person_.access, a::kPassageGroup, 3), "001");  // the group found
  EXPECT_EQ(db_.calls, (std::vector<std::string>{"grupo 001", "planta"}));
}

TEST_F(ConsultationAnswerTest, PinAndMessageBlocksAndTheCategoryInTheTrailer) {
  tr_.pin_present = true;
  person_.Set(a::kMessage, "BEM-VINDA, PAULA");
  person_.Set(a::kMessageDate, "999999");
  person_.Set(a::kPositionControl, "1");  // the position is kept
  SetField(&person_.regisnovo, regisnovo_pos::kCategory, "3");
  const std::string message = "BEM-VINDA, PAULA" + std::string(16, ' ');
  EXPECT_EQ(Answer(),
            Concat({{'Y', 0x30, 0x00, 0x03, 0x03, 0x00, 0x00, 0x01}, Text(message), {0x06}}));
  EXPECT_TRUE(tr_.message_present);
  EXPECT_FALSE(tr_.message_decrement);  // every day: the counter is not touched

  // The PIN is unscrambled with the configured offset.
  settings_.pin_offset = 18;
  person_.Set(a::kPin, ScramblePin("123456", 18));
  const Bytes y = Answer();
  EXPECT_EQ(Bytes(y.begin() + 5, y.begin() + 8), (Bytes{0x12, 0x34, 0x56}));
}

TEST_F(ConsultationAnswerTest, TemplateBlocksByFamilyAndResultThenTheLevel) {
  for (size_t i = 0; i < a::kTemplateAreaSize; ++i) {
    person_.access.bytes[a::kTemplateAreaA + i] = static_cast<uint8_t>(i);
    person_.access.bytes[a::kTemplateAreaB + i] = static_cast<uint8_t>(0xFF - i);
  }
  tr_.templates_wanted = true;
  const Bytes area_a(person_.access.bytes.begin() + a::kTemplateAreaA,
                     person_.access.bytes.begin() + a::kTemplateAreaA + 413);
  const Bytes area_b(person_.access.bytes.begin() + a::kTemplateAreaB,
                     person_.access.bytes.begin() + a::kTemplateAreaB + 413);

  struct Case {
    char family;
    int32_t num_reg;
    uint8_t flags;
    size_t size;
    uint8_t level;
    const char* call;
  };
  const Case cases[] = {
      {'2', 2, 0x04, 348, 3, "nivel veri"},  // titular only
      {'2', 3, 0x08, 348, 3, "nivel veri"},  // alternate only
      {'1', 1, 0x0C, 9, 3, "nivel"},         // both, handkey
      {'4', 1, 0x0C, 413, 2, nullptr},       // sagem: level 2 without asking
      {'6', 2, 0x04, 413, 5, nullptr},
      {'3', 1, 0x0C, 0, 3, "nivel veri"},  // families 3, 5, 7: empty blocks, flags set
      {'7', 1, 0x0C, 0, 5, nullptr},
      {'0', 1, 0x0C, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.family) + "/" + std::to_string(c.num_reg));
    tr_.terminal.template_family = c.family;
    tr_.num_reg = c.num_reg;
    db_.calls.clear();
    Bytes blocks;
    if (c.flags & 0x04) blocks.insert(blocks.end(), area_a.begin(), area_a.begin() + c.size);
    if (c.flags & 0x08) blocks.insert(blocks.end(), area_b.begin(), area_b.begin() + c.size);
    EXPECT_EQ(Answer(), Concat({{'Y', 0x30, 0x00, 0x99, c.flags}, blocks, {c.level, 0x00}}));
    const bool asked =
        std::find(db_.calls.begin(), db_.calls.end(), c.call ? c.call : "-") != db_.calls.end();
    EXPECT_EQ(asked, c.call != nullptr);
  }

  // No template area at all (result 4): neither blocks nor level.
  tr_.num_reg = 4;
  EXPECT_EQ(Answer(), (Bytes{'Y', 0x30, 0x00, 0x99, 0x00, 0x00}));

  // Duress templates found: the trailing byte says so.
  tr_.terminal.template_family = '0';
  tr_.num_reg = 1;
  tr_.second_block_wanted = 2;
  EXPECT_EQ(Answer(), (Bytes{'Y', 0x30, 0x00, 0x99, 0x0C, 0x00, 0x08}));
}

TEST_F(ConsultationAnswerTest, FunctionVehicleAndCreditBitsInTheFlagsByte) {
  tr_.function_code = 48;
  db_.function_result = 1;
  EXPECT_EQ(Answer(), (Bytes{'Y', 0x30, 0x00, 0x99, 0x10, 0x00}));
  EXPECT_TRUE(db_.calls.back() == "funcao 48");
  db_.function_result = -1;  // a failed call counts 0
  EXPECT_EQ(Answer()[4], 0x00);
  tr_.function_code = kDefaultFunctionCode;

  tr_.vehicle_present = true;
  std::memcpy(tr_.vehicle, "0A1B2C3D4E60", 12);
  db_.vehicle_blocked = "1";
  EXPECT_EQ(Answer(), (Bytes{'Y', 0x30, 0x00, 0x99, 0x20, 0x00}));
  db_.vehicle_blocked = "0";
  db_.vehicle_validity = "0101240000";  // expired: validity bit cleared, refused
  EXPECT_EQ(Answer(), (Bytes{'Y', 0x10, 0x00, 0x99, 0x40, 0x00}));
  db_.vehicle_result = 0;  // not the person's: situation 2, refused
  EXPECT_EQ(Answer(), (Bytes{'Y', 0x32, 0x00, 0x99, 0x40, 0x00}));
  EXPECT_EQ(tr_.status, 2);
}

TEST_F(ConsultationAnswerTest, IntervalTerminalCreditsAndTheSecondEntryLimits) {
  tr_.terminal.terminal_type = '2';
  // Intervals: 01:00-22:00 with 2 credits, 22:30-23:30 with none.
  person_.Set(a::kIntervals, "02");
  test::SetBand(&person_.access, a::kIntervals + 2, 1, 0, 22, 0);
  person_.Set(a::kIntervals + 6, "00");
  test::SetBand(&person_.access, a::kIntervals + 8, 22, 30, 23, 30);

  struct Case {
    char mode;
    const char* last;  // the last passage on an interval terminal
    PassageTime t;
    uint8_t flags1, flags2;
    bool credit_pending;
  };
  const Case cases[] = {
      {'1', "          ", At(10, 0, 4, 6, 24, 3), 0x30, 0x00, true},
      {'1', "          ", At(23, 45, 4, 6, 24, 3), 0x34, 0x01, false},  // no interval
      {'1', "          ", At(23, 0, 4, 6, 24, 3), 0x30, 0x01, false},   // no credit
      // Mode 1: a second entry in the same interval is refused for 480 minutes.
      {'1', "0406240200", At(10, 0, 4, 6, 24, 3), 0x30, 0x01, false},  // 480 minutes
      {'1', "0406240159", At(10, 0, 4, 6, 24, 3), 0x30, 0x00, true},   // 481 minutes
      {'1', "0406242300", At(10, 0, 4, 6, 24, 3), 0x30, 0x00, true},   // another interval
      {'1', "0306240900", At(10, 0, 4, 6, 24, 3), 0x30, 0x00, true},   // the day before
      // Mode 3: refused for 479 minutes; credits are not counted.
      {'3', "0406240201", At(10, 0, 4, 6, 24, 3), 0x30, 0x01, false},
      {'3', "0406240200", At(10, 0, 4, 6, 24, 3), 0x30, 0x00, false},
      {'3', "          ", At(23, 0, 4, 6, 24, 3), 0x30, 0x00, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.mode) + " " + c.last);
    person_.Set(a::kCreditMode, std::string(1, c.mode));
    person_.Set(a::kLastIntervalPassage, c.last);
    tr_.passage_time = c.t;
    const Bytes y = Answer();
    ASSERT_EQ(y.size(), 6u);
    EXPECT_EQ(y[1], c.flags1);
    EXPECT_EQ(y[2], c.flags2);
    EXPECT_EQ(tr_.credit_pending, c.credit_pending);
  }

  // Modes 0 and 2 report the credit-time limit (0 = reached) in bit 7 of the flags.
  db_.credit_time_result = 0;
  tr_.passage_time = At(10, 0, 4, 6, 24, 3);
  person_.Set(a::kLastIntervalPassage, "0306240900");
  person_.Set(a::kCreditMode, "2");
  EXPECT_EQ(Answer(), (Bytes{'Y', 0x30, 0x00, 0x99, 0x80, 0x00}));
  EXPECT_EQ(std::count(db_.calls.begin(), db_.calls.end(), "credito 0406241000 0"), 1);
  EXPECT_EQ(tr_.interval_credits, 2);
  EXPECT_TRUE(tr_.credit_pending);
  person_.Set(a::kLastIntervalPassage, "          ");  // never used: no limit asked
  db_.calls.clear();
  EXPECT_EQ(Answer()[4], 0x00);
  EXPECT_EQ(std::count(db_.calls.begin(), db_.calls.end(), "credito 0406241000 0"), 0);
}

TEST_F(ConsultationAnswerTest, PositionAntiDoubleCardKindsAndPlantExit) {
  person_.Set(a::kPositionControl, "1");
  settings_.tempoantid = 10;
  SetField(&person_.regisha, regisha_pos::kAntiDouble, "040624095500");
  EXPECT_EQ(Answer()[3], 0x03);  // 5 minutes since the last passage: position kept
  SetField(&person_.regisha, regisha_pos::kAntiDouble, "040624095000");
  EXPECT_EQ(Answer()[3], 0x99);  // 10 minutes: anti-double time over, position unknown
  settings_.tempoantid = 0;
  person_.Set(a::kPosition, "03");
  EXPECT_EQ(Answer()[3], 0x03);

  // A visitor card (kind 4) is reported in status2; a day card (kind 3) leaving on its
  // last day sets the plant-exit bit of the trailer.
  person_.Set(a::kCardKind, "4");
  EXPECT_EQ(Answer()[2], 0x40);
  person_.Set(a::kCardKind, "3");
  person_.Set(a::kValidityEnd, "0406242359");
  tr_.direction = 1;
  EXPECT_EQ(Answer(), (Bytes{'Y', 0x30, 0x00, 0x03, 0x00, 0x20}));
  tr_.direction = 0;
  EXPECT_EQ(Answer().back(), 0x00);
  // The plant's own validity wins over the general one.
  db_.plant_result = 1;
  db_.plant_validity = "0306242359";
  EXPECT_EQ(Answer()[1], 0x10);
}

TEST_F(ConsultationAnswerTest, MealIntervalBitAndBiometricCategory) {
  // Meal-interval rule: an entry between 30 and 90 minutes after the end of the work day.
  tr_.terminal.meal_interval_check = '1';
  SetField(&person_.regisnovo, regisnovo_pos::kMaxInterval, "1.5030100");
  SetField(&person_.regisha, regisha_pos::kWorkdayEnd, "0406240900");
  EXPECT_EQ(Answer().back(), 0x10);
  EXPECT_EQ(tr_.meal_interval_result, 0x07);
  SetField(&person_.regisha, regisha_pos::kWorkdayEnd, "0406240940");  // 20 minutes
  EXPECT_EQ(Answer().back(), 0x00);

  // An away person (status digit 2) of category 2 passes on a biometric terminal.
  tr_.status = 2;
  person_.Set(a::kStatus, "2");
  SetField(&person_.regisnovo, regisnovo_pos::kCategory, "2");
  tr_.terminal.template_family = '4';
  EXPECT_EQ(Answer(), (Bytes{'Y', 0x30, 0x00, 0x99, 0x00, 0x04}));
  EXPECT_EQ(tr_.status, 0);
}

TEST_F(ConsultationAnswerTest, RulesThatFailSetTheirBits) {
  struct Case {
    const char* what;
    void (*change)(test::Person&);
    uint8_t flags1, flags2;
  };
  const Case cases[] = {
      {"validity", [](test::Person& p) { p.Set(a::kValidityEnd, "0101240000"); }, 0x10, 0x00},
      {"restriction period",
       [](test::Person& p) {
         p.Set(a::kRestrictionCheck, "1");
         p.Set(a::kRestrictionStart, "010624300624");
       },
       0x70, 0x00},
      {"restriction period not in force",
       [](test::Person& p) {
         p.Set(a::kRestrictionCheck, "1");
         p.Set(a::kRestrictionStart, "000000300624");
       },
       0x30, 0x00},
      {"restriction flag", [](test::Person& p) { p.Set(a::kRestrictionFlag, "1"); }, 0x30, 0x10},
      {"outside Tuesday's band",
       [](test::Person& p) { test::SetBand(&p.access, a::kDayBands + 28 * 2, 11, 0, 12, 0); }, 0x34,
       0x00},
      {"band rule only for type 3 terminals",
       [](test::Person& p) {
         test::SetBand(&p.access, a::kDayBands + 28 * 2, 11, 0, 12, 0);
         p.Set(a::kBandRule, "2");
       },
       0x30, 0x00},
      {"no validity check",
       [](test::Person& p) {
         p.Set(a::kValidityEnd, "0101240000");
         p.Set(a::kValidityCheck, "0");
       },
       0x30, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    person_ = test::Person();
    c.change(person_);
    const Bytes y = Answer();
    EXPECT_EQ(y[1], c.flags1);
    EXPECT_EQ(y[2], c.flags2);
  }
  // The group's bands: outside gives the group-window bit; no usable group (nor
  // auxiliary group, nor bands of the person at the terminal) clears the group bit.
  person_ = test::Person();
  db_.group_band[0] = 11;
  EXPECT_EQ(Answer()[2], 0x20);
  db_.group_result = -2;
  EXPECT_EQ(Answer()[1], 0x20);
  // Without group check the terminal's group and plant become the group used.
  person_.Set(a::kGroupCheck, "0");
  person_.Set(a::kPassageGroup, "000000");
  std::memcpy(tr_.terminal.default_group, "042", 3);
  EXPECT_EQ(Answer()[1], 0x30);
  EXPECT_EQ(FieldText(person_.access, a::kPassageGroup, 6), "042001");
}

}  // namespace
}  // namespace vonel
