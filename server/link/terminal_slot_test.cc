// The connected count against the slots taken: allocations and releases keep it, and the
// periodic recount gives the same number whatever is half-way (a connection accepted that
// has not registered yet), so a terminal that comes or goes is neither lost nor counted
// twice.
#include <gtest/gtest.h>

#include "server/link/terminal_slot.h"

namespace vonel {
namespace {

TEST(ConnectedCountTest, RecountAgreesWithAllocationsAndReleases) {
  ASSERT_EQ(CreateConnectionTable(2, 12), 12);
  const int a = AllocateSlot();  // accepted, not registered: no thread yet
  ASSERT_GE(a, 0);
  EXPECT_EQ(RecountConnected(), 1);
  ReleaseAllocation(a, false);  // it goes before registering
  EXPECT_EQ(ConnectedCount(), 0);
  EXPECT_EQ(RecountConnected(), 0);

  const int b = AllocateSlot();
  const int c = AllocateSlot();
  ASSERT_GE(b, 0);
  ASSERT_GE(c, 0);
  Slot(b).thread_running.store(1);  // b registered, c has not yet
  EXPECT_EQ(RecountConnected(), 2);
  EXPECT_EQ(AllocateSlot(), -1);  // the limit holds with c half-way
  ReleaseAllocation(c, false);
  EXPECT_EQ(ConnectedCount(), 1);
  Slot(b).thread_running.store(0);
  ReleaseAllocation(b, true);
  EXPECT_EQ(ConnectedCount(), 0);
  // A release of a slot already given back takes nothing more off.
  ReleaseAllocation(b, false);
  EXPECT_EQ(RecountConnected(), 0);
}

}  // namespace
}  // namespace vonel
