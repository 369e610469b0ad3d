// The work of the thread SupervisionaProcessos: it watches the terminal threads and keeps
// the operator's counts up to date. When the thread starts it sets, in this order:
//
//   601 TimerSupervisao   20 s  the database quit; the stalled-terminal watch
//   602 TimerLstOn       120 s  the status lists rebuilt, the connected count recounted
//   603 TimerContOn        5 s  the protocol line rebuilt, the connected count recounted
//
// The lists show the terminals whose thread runs. The connected count is what the
// allocator of slots limits: it is recounted as the slots taken (RecountConnected), which
// includes a connection accepted that has not registered yet; counting only the running
// threads would drop such a connection, and its release would then take it off a second
// time, letting one terminal too many in.
//
// and between timers it takes the terminals' alive message (1034, lParam nt), which
// clears slot nt's stall flag.
//
// TimerSupervisao, every tick:
//   1. DbErrorCount 2 or more: the main loop is told to end (the watchdog starts the
//      server again), nothing else.
//   2. Each slot whose thread runs goes through the stall watch (stall_watch.h). A stalled
//      terminal is logged "Nodar %d Travou.....!!!!!!!!"; its action, command and
//      bookkeeping machines are stopped (their running flags cleared from here: its thread
//      may be stuck in a database call and sees them when it comes back), its command slot
//      is freed, event 170 is reported with its address, and the main thread closes it
//      (MW_ENCERRA).
//
// Threads: the timers and the message handling run on SupervisionaProcessos only; the
// stall fields of the slots are written there and by the main thread's release of a slot,
// the terminals' machine flags and command slot are atomic. OperatorRefresh runs on the
// main thread.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/message_queue.h"
#include "server/terminal/terminal_table.h"

namespace vonel {

inline constexpr uint32_t kTimerSupervisao = 601;
inline constexpr uint32_t kTimerLstOn = 602;
inline constexpr uint32_t kTimerContOn = 603;
inline constexpr int64_t kTimerSupervisaoSeconds = 20;
inline constexpr int64_t kTimerLstOnSeconds = 120;
inline constexpr int64_t kTimerContOnSeconds = 5;
// The event code of a terminal found stalled.
inline constexpr uint8_t kEventStalled = 170;

struct ProcessSupervision {
  int second_ms = 1000;                // one second of the periods (tests shorten it)
  TerminalTable* terminals = nullptr;  // whose machines a stall stops; outlives the thread
  std::function<void()> quit;          // ends the main loop
};

// On the thread SupervisionaProcessos: sets its three timers and logs their lines.
void StartProcessSupervision(MessageQueue& queue, const ProcessSupervision& settings);
// On the thread SupervisionaProcessos: one message taken by it.
void OnProcessosMessage(const Message& m);

// The timers' routines.
void TimerSupervisao(const ProcessSupervision& settings);
// Rebuilds both status lists; with `recount` also recounts the connected count. Returns
// the number of terminals whose thread runs.
int TimerLstOn(bool recount);
void TimerContOn();

// Refresh asked by the operator (SIGHUP): the list pass without the recount, and the
// refreshed lists written to the log, where the operator reads them.
void OperatorRefresh();

}  // namespace vonel
