// What a terminal's machines ask of the link to their terminal: the channels on which
// frames arrive and leave, the link flags, the in-service flag, and closing the connection.
// The server's link is the connection table (slot_link.h); tests give a fake.
//
// Frames arrive on three channels, each a queue in arrival order: actions (the staging
// channel), exchange replies (W, H, }) on the consultation channel, and command answers on
// the command channel. Every frame is taken once.
//
// All calls are made on the terminal's own thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vonel {

enum class Channel : uint8_t { kConsulta = 0, kComando = 1, kAcao = 2 };

class TerminalLink {
 public:
  virtual ~TerminalLink() = default;

  // The terminal's address "000.000.000.000" and the type it registered with (1 or 10).
  virtual std::string EndIp() const = 0;
  virtual uint8_t TerminalType() const = 0;

  // The link flag of the consultation or command channel: 1 while the thread is attached
  // to the database, 0 when it is not (other values do not last).
  virtual uint8_t LinkFlag(Channel channel) const = 0;
  virtual void SetLinkFlag(Channel channel, uint8_t value) = 0;

  // The slot counts as in service once the initialisation was handed over: from then on
  // the terminal's data frames are routed to its machines.
  virtual bool InService() const = 0;
  virtual void SetInService(bool on) = 0;

  // The oldest frame received on `channel`, taken off its queue; false when none waits.
  virtual bool TakeFrame(Channel channel, std::vector<uint8_t>* payload) = 0;
  // How many frames wait on `channel`.
  virtual size_t PendingFrames(Channel channel) const = 0;
  // Drops what waits on `channel`; returns how many frames were dropped.
  virtual size_t DropFrames(Channel channel) = 0;

  // Hands `payload` to the main thread, which puts it on the wire as one data frame, and
  // returns once it has: true when the frame went out (or waits whole for the socket to
  // take it), false when the connection is gone.
  virtual bool Send(Channel channel, std::span<const uint8_t> payload) = 0;
  virtual void SendPoll() = 0;
  // Whether a data frame was sent to the terminal since the last call (the flag the main
  // thread sets with every send); the flag is cleared.
  virtual bool TakeSent() = 0;

  // MW_ENCERRA: the main thread closes the connection, tells this thread to end and frees
  // the slot; returns when it has.
  virtual void Close() = 0;

  // False once the main thread has closed the slot (the tick then ends the thread).
  virtual bool StillConnected() const = 0;
  // The 3-second tick of this thread (posted by the main loop).
  virtual void StartTick() = 0;
  virtual void StopTick() = 0;

  // Terminals registered on the listening socket (logged when one finishes its start).
  virtual int RegisteredCount() const = 0;
};

}  // namespace vonel
