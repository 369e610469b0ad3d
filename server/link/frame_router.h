// Reading a terminal's frames on the main thread and acting on each:
//
//   registration (types 1, 10)  checks the address, answers "Connectado ao HOST!!!",
//                               creates the terminal thread and posts it the start message
//   data (type 7)               routed by its first byte to one of the slot's channels and
//                               posted to the terminal thread, once the slot is in service
//   types 2 3 4 5 9             dropped without a word
//   anything else               "Mensagem Inválida!!! ..."
//
// Bytes are read as they come into the slot's frame reader, which completes frames across
// read events; the main loop never waits for the rest of a frame. Malformed frames (a bad
// signature, a total length outside 6..2054, data beyond a channel's 1024 bytes, a
// registration text of 32 characters or more) are logged and dropped, and a peer that
// sends kRejectLimit of them in a row is disconnected; frames of sound shape that the
// server cannot use (an unknown type, a registration without an address) are logged and
// dropped without counting.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vonel {

inline constexpr int kRejectLimit = 10;

// The socket of slot nt is readable (or closed).
void OnReadable(int nt);

// Acts on one complete frame of slot nt. False when the frame was malformed.
bool DispatchFrame(int nt, uint8_t type, const uint8_t* data, size_t n);

}  // namespace vonel
