// Sending to terminals. Only the main thread touches sockets: a terminal thread fills a
// channel's outgoing area and asks the main thread to send it; the request returns when
// the frame is on the wire (or the send gave up) and the outgoing length is 0 again.
//
//   0x403  RequestSendConsulta   the consultation channel's outgoing data, as a type-2 frame
//   0x40C  RequestSendComando    the command channel's outgoing data, as a type-2 frame
//   0x40E  RequestSendPoll       a 6-byte poll frame, unless the command channel has data
//   0x404  RequestEncerra        MW_ENCERRA: close the terminal of slot nt
//
// The Request functions may be called from any thread; on the main thread they run at once.
#pragma once

#include <cstdint>
#include <vector>

namespace vonel {

void RequestSendConsulta(int nt);
void RequestSendComando(int nt);
void RequestSendPoll(int nt);
void RequestEncerra(int nt);

// Main thread. Writes the whole frame to `fd`; a send that fails (or would block) gives up
// with the frame partly sent, and the terminal's time-outs recover. False then.
bool SendBytes(int fd, const std::vector<uint8_t>& bytes);

}  // namespace vonel
