// Connections as the main thread handles them: accepting a terminal into a slot or refusing
// it, finding double connections and stale unregistered slots, and the three ways a slot is
// closed (the peer closed, MW_ENCERRA from a terminal thread or supervisor, FreeSlot).
//
// Everything here runs on the main loop's thread.
#pragma once

#include <cstdint>
#include <string>

namespace vonel {

// The listening socket has a connection to accept. When the process has no descriptor
// left, accepting pauses for a second and the connection waits in the queue.
void OnAccept();

// The slot in state 5 whose address key is `address`, or -1. On the way every connected
// slot that has not registered 3 seconds or more after it was accepted is stale: its
// socket is closed and the slot freed. `except` (a slot that is registering now) is
// neither matched nor treated as stale. Looked up in an index of the registered addresses
// and a queue of the unregistered slots in the order they were accepted, so that neither
// costs more with a thousand terminals than with one.
int32_t FindSlotByAddress(const std::string& address, int except = -1);

// Slot nt's terminal registered under its address key (set on the slot): it is found by
// that address from now on; until then it was an unregistered slot.
void IndexAddress(int nt);
// Slot nt's address key is about to be cleared: it is no longer found by it.
void UnindexAddress(int nt);

// The peer closed slot nt's connection (or it broke).
void OnPeerClosed(int nt);
// MW_ENCERRA: the server closes the terminal of slot nt.
void MwEncerra(int nt);
// Frees slot nt: a double connection or an address registered again.
void FreeSlot(int nt);

// Closes slot nt's socket (if open) and forgets any partial frame and unsent bytes.
void CloseSlotSocket(int nt);

// The one way a slot is given back, whichever path closes it (the peer closed, MW_ENCERRA,
// FreeSlot, a stale slot): its socket closed, its terminal thread told to end, its counts
// taken back once, its stall watch, in-service flag and addresses cleared, and the slot no
// longer allocated. A released slot is clean.
void ResetSlot(int nt);

}  // namespace vonel
