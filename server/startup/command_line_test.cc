#include "server/startup/command_line.h"

#include <gtest/gtest.h>

namespace vonel {
namespace {

TEST(CommandLineTest, WatchdogIsTheTrailingNumber) {
  struct Case {
    std::string line;
    int expected;
  };
  const Case cases[] = {
      {"/opt/vonel/Vonel 4711", 4711},
      {"/opt/vonel/Vonel --background 9", 9},
      {"/opt/vonel/Vonel", 0},        // program alone
      {"/opt/vonel/Vonel8", 0},       // ends in a digit but has no blank
      {"/opt/vonel/Vonel 12x", 0},    // last argument does not end in a digit
      {"/opt/vonel/Vonel 12x3", 12},  // leading digits only
      {"/opt/vonel/Vonel x3", 0},     // no leading digit
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(WatchdogFromCommandLine(c.line), c.expected) << c.line;
}

TEST(CommandLineTest, OptionsAndWatchdogTogether) {
  CommandLine cl = ParseCommandLine({"Vonel", "--background", "7"});
  EXPECT_EQ(cl.watchdog, 7);
  EXPECT_FALSE(cl.console_echo);
  EXPECT_FALSE(cl.version);
  EXPECT_TRUE(ParseCommandLine({"Vonel", "--version"}).version);
  EXPECT_TRUE(ParseCommandLine({"Vonel"}).console_echo);
}

}  // namespace
}  // namespace vonel
