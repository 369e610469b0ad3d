// The timers of a terminal's exchanges.
//
// Protocol timers: two one-shot timers per slot, run on the terminal's own thread (they
// are timers of its message queue, so their routines run between its messages):
//
//   consultation timer   index nt          the action machine and the consultation exchange
//   command timer        index nt + 1100   the command machine, initialisation, transfers
//
// The platform timer of index i has the identifier i + 1. Each (slot, timer) pair has a
// handler record of its own, whatever the table size.
//
// The tick: one periodic timer per slot (identifier nt + 2301) on the main loop, every
// 3 seconds; its routine PRITimeoutProc posts the tick message 1033 to the slot's thread.
//
// Durations are in seconds of the link clock (one second = LinkTimings::second_ms
// milliseconds of the process clock; 1000 unless a test shortens it).
#pragma once

#include <cstdint>

namespace vonel {

using ExpiryRoutine = void (*)(int nt);

struct LinkTimings {
  int64_t second_ms = 1000;
};
// Before CreateTerminalLink.
void SetLinkTimings(const LinkTimings& timings);
const LinkTimings& GetLinkTimings();

inline constexpr int kTickSeconds = 3;
inline constexpr int32_t kTickBase = 2301;

inline int32_t ConsultaTimer(int nt) { return nt; }
inline int32_t ComandoTimer(int nt) { return nt + 1100; }

// Creates the handler records for `slots` slots (with the connection table).
void CreateTimerRecords(int slots);

// Terminal thread of slot nt. Sets timer `index` (ConsultaTimer or ComandoTimer) to fire
// once after `seconds` and call `routine` with nt; a running timer restarts with the new
// period and routine.
void StartTimer(int nt, int32_t index, int seconds, ExpiryRoutine routine);
// Stops it; a timer that was not running logs "Falha!!! Resetando Timer ..." only.
void StopTimer(int nt, int32_t index);
bool TimerRunning(int nt, int32_t index);

// Terminal thread of slot nt: the 3-second tick of its thread. StopTick stops only the
// tick this thread started, never that of a later thread on the same slot.
void StartTick(int nt);
void StopTick(int nt);

}  // namespace vonel
