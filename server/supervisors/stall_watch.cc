/*
 * Advances one slot's stall flag and count on each supervisor tick and reports a stall once the
 * count has passed the limit.
 */
#include "server/supervisors/stall_watch.h"

namespace vonel {

StallVerdict StallTick(int32_t* flag, int32_t* count) {
  if (*flag == 0) {
    *flag = 1;
    *count = 0;
    return StallVerdict::kWatching;
  }
  if (*count < kStallCountLimit) {
    ++*count;
    return StallVerdict::kWatching;
  }
  *flag = 1;
  *count = 0;
  return StallVerdict::kStalled;
}

}  // namespace vonel
