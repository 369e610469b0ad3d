#include "server/access/personal_code.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/builtin_settings.h"

namespace vonel {
namespace {

// Character i of the stored form is the digit plus i plus the offset: 000001 with the
// database's default offset 17 is "ABCDEG".
TEST(PersonalCodeTest, StoredFormIsUnscrambledWithTheOffset) {
  EXPECT_EQ(UnscramblePin("ABCDEG"), "000001");
  EXPECT_EQ(ScramblePin("000001"), "ABCDEG");
  EXPECT_EQ(UnscramblePin(ScramblePin("987654", 20), 20), "987654");
  EXPECT_EQ(UnscramblePin("ABCDEG", 18), "/////0");  // another offset: not the digits
  EXPECT_EQ(UnscramblePin("ABC"), "000");            // a short stored form gives fewer digits
}

TEST(PersonalCodeTest, OffsetIsABuiltInSettingWithDefault17) {
  const auto env = [](std::map<std::string, std::string> vars) {
    return [vars](const char* name) -> const char* {
      auto it = vars.find(name);
      return it == vars.end() ? nullptr : it->second.c_str();
    };
  };
  EXPECT_EQ(ReadBuiltinSettings(env({})).pin_offset, 17);
  EXPECT_EQ(ReadBuiltinSettings(env({{"VONEL_PIN_OFFSET", "20"}})).pin_offset, 20);
  EXPECT_EQ(ReadBuiltinSettings(env({{"VONEL_PIN_OFFSET", "0"}})).pin_offset, 0);
  for (const char* bad : {"", "-1", "100", "1x", " 5"}) {
    EXPECT_EQ(ReadBuiltinSettings(env({{"VONEL_PIN_OFFSET", bad}})).pin_offset, 17) << bad;
  }
}

}  // namespace
}  // namespace vonel
