// A state machine of a terminal: its current state and a running flag. A state routine
// takes the terminal it runs on, does one step and sets the next state (and the running
// flags) itself; the terminal thread calls the current state while the flag is set.
// Entering a machine is setting its state and flag.
//
// The state belongs to the terminal's own thread. The running flag is atomic: the process
// supervisor may stop a stalled terminal's machines from its own thread.
#pragma once

#include <atomic>

namespace vonel {

class Terminal;
using StateRoutine = void (*)(Terminal& t);

struct Machine {
  StateRoutine state = nullptr;
  std::atomic<bool> running{false};

  void Start(StateRoutine s) {
    state = s;
    running.store(true);
  }
  void Stop() { running.store(false); }
  bool Running() const { return running.load(); }
};

}  // namespace vonel
