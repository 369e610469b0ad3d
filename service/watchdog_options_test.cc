/*
 * Checks the parser three ways. With no arguments it keeps the service's defaults. With all four
 * timings given, each is shortened as written. Zero, negative, trailing-garbage and empty values,
 * a bare option name and a stray word each make it fail.
 */
#include "service/watchdog_options.h"

#include <gtest/gtest.h>

namespace vonel::servvonel {
namespace {

TEST(WatchdogOptionsTest, DefaultsAreTheServiceTimings) {
  WatchdogCommandLine cl;
  std::string error;
  ASSERT_TRUE(ParseWatchdogCommandLine({}, &cl, &error));
  EXPECT_EQ(cl.timings.start_delay_ms, 30000);
  EXPECT_EQ(cl.timings.watchdog_ms, 120000);
  EXPECT_EQ(cl.timings.monitor_ms, 3000);
  EXPECT_FALSE(cl.version);
}

TEST(WatchdogOptionsTest, TimingsAreShortenedOrTheLineRefused) {
  WatchdogCommandLine cl;
  std::string error;
  ASSERT_TRUE(ParseWatchdogCommandLine(
      {"--start-delay-ms=200", "--watchdog-ms=1500", "--monitor-ms=100", "--stop-wait-ms=700"}, &cl,
      &error));
  EXPECT_EQ(cl.timings.start_delay_ms, 200);
  EXPECT_EQ(cl.timings.watchdog_ms, 1500);
  EXPECT_EQ(cl.timings.monitor_ms, 100);
  EXPECT_EQ(cl.timings.stop_wait_ms, 700);

  // "--watchdog" lacks the '=' of every prefix, so, like "7", it is refused as unknown rather than
  // as a bad value.
  for (const char* bad : {"--monitor-ms=0", "--monitor-ms=-5", "--monitor-ms=12x",
                          "--monitor-ms=", "--watchdog", "7"}) {
    WatchdogCommandLine other;
    EXPECT_FALSE(ParseWatchdogCommandLine({bad}, &other, &error)) << bad;
  }
}

}  // namespace
}  // namespace vonel::servvonel
