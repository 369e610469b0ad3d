// The warm start: how a terminal thread gives up after a fatal protocol event. The caller
// has stored the slot's event code; the warm start reports it, has the main thread close
// the connection and free the slot (MW_ENCERRA), releases what the thread holds, detaches
// from the database and ends the thread. The terminal reconnects by itself and is a new
// connection.
//
// Both run on the terminal's own thread, as a state routine or from one. They return to
// the caller, but the thread's machines stop at once and its message loop ends (the
// record's `ending` flag): nothing of the terminal runs after them.
#pragma once

namespace vonel {

void WarmStart(int nt);
// The same, reporting `number` (the last database error) with the event.
void WarmStartValue(int nt, long number);

}  // namespace vonel
