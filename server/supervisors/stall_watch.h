// The stalled-terminal watch of the process supervisor. A terminal thread shows life by the
// alive message its issuing machine posts on every 3-second tick, which clears the slot's
// stall flag; every 20 seconds TimerSupervisao advances the flag and count of each slot
// whose thread runs:
//
//   flag 0                the thread showed life: flag 1, count 0
//   flag 1, count 0..3    count + 1
//   flag 1, count 4 on    stalled: flag 1, count 0 (the slot is then closed)
//
// so a thread that shows no life is found stalled on the sixth tick after its last sign
// of life, 100 to 120 seconds later.
#pragma once

#include <cstdint>

namespace vonel {

inline constexpr int32_t kStallCountLimit = 4;

enum class StallVerdict : uint8_t { kWatching, kStalled };

// One tick for one slot: updates the flag and count as above.
StallVerdict StallTick(int32_t* flag, int32_t* count);

}  // namespace vonel
