// Sending to terminals. Only the main thread touches sockets: a terminal thread hands a
// payload to the main thread and waits until it is on its way; the main thread puts it on
// the wire as one frame.
//
//   0x403/0x40C  RequestSendData  a payload of the consultation or command channel, as a
//                                 type-2 frame; "Enviou:" and the bytes in the log
//   0x40E        RequestSendPoll  a 6-byte poll frame
//   0x404        RequestEncerra   MW_ENCERRA: close the terminal of slot nt
//
// A frame is never left half-sent: what the socket does not take at once is kept with the
// slot and written when the socket is writable again, before anything sent later. A peer
// that stops reading until kUnsentLimit bytes wait is disconnected, with a log line.
//
// The Request functions may be called from any thread; on the main thread they run at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vonel {

inline constexpr size_t kUnsentLimit = 64 * 1024;

// True when the frame went out or waits whole to go out; false when the connection is
// gone (or was closed because the peer took nothing).
bool RequestSendData(int nt, std::span<const uint8_t> payload);
void RequestSendPoll(int nt);
void RequestEncerra(int nt);

// Main thread. Writes `bytes` on slot nt's connection as above. False when the connection
// is gone or had to be closed.
bool WriteToSlot(int nt, std::span<const uint8_t> bytes);
// Main thread. Slot nt's socket is writable: writes what waits. False when the connection
// had to be closed.
bool FlushUnsent(int nt);

// Main thread. Writes what the socket takes at once to a connection that has no slot (the
// refusal of a connection beyond the limit); the rest is dropped with the connection.
void SendOnce(int fd, const std::vector<uint8_t>& bytes);

}  // namespace vonel
