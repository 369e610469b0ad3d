// The pure rules of the supervisors: the stall watch and the date-time period.
#include <gtest/gtest.h>

#include <vector>

#include "server/supervisors/causu_supervision.h"
#include "server/supervisors/stall_watch.h"

namespace vonel {
namespace {

// Ticks after a sign of life: the sixth finds the thread stalled, and the watch starts
// over from there; a sign of life between ticks puts the count back.
TEST(StallWatchTest, StalledOnTheSixthTickAfterTheLastSignOfLife) {
  struct Step {
    bool alive_before;  // the alive message came before this tick
    int32_t flag, count;
    StallVerdict verdict;
  };
  const std::vector<Step> steps = {
      {true, 1, 0, StallVerdict::kWatching},  {false, 1, 1, StallVerdict::kWatching},
      {false, 1, 2, StallVerdict::kWatching}, {true, 1, 0, StallVerdict::kWatching},
      {false, 1, 1, StallVerdict::kWatching}, {false, 1, 2, StallVerdict::kWatching},
      {false, 1, 3, StallVerdict::kWatching}, {false, 1, 4, StallVerdict::kWatching},
      {false, 1, 0, StallVerdict::kStalled},  {false, 1, 1, StallVerdict::kWatching},
  };
  int32_t flag = 1, count = 3;  // whatever came before
  int tick = 0;
  for (const Step& s : steps) {
    ++tick;
    if (s.alive_before) flag = 0;
    EXPECT_EQ(StallTick(&flag, &count), s.verdict) << "tick " << tick;
    EXPECT_EQ(flag, s.flag) << "tick " << tick;
    EXPECT_EQ(count, s.count) << "tick " << tick;
  }
}

TEST(DtHoraTest, PeriodIsCmdHoraHoursAtMostEighteen) {
  const struct {
    int cmdhora;
    int64_t seconds;
  } cases[] = {{0, 0}, {-1, 0}, {1, 3600}, {5, 5 * 3600}, {18, 18 * 3600}, {24, 18 * 3600}};
  for (const auto& c : cases) EXPECT_EQ(DtHoraPeriodSeconds(c.cmdhora), c.seconds) << c.cmdhora;
}

}  // namespace
}  // namespace vonel
