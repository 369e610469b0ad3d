// The terminal's link as the server runs it: slot nt of the connection table, whose
// frames the main thread queues and whose sends and closes it carries out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/message_queue.h"
#include "server/terminal/terminal_link.h"

namespace vonel {

class SlotLink final : public TerminalLink {
 public:
  explicit SlotLink(int nt) : nt_(nt) {}

  // The thread that now runs on the slot: its serial number and queue (for its tick).
  void BindThread(uint32_t thread_id, std::weak_ptr<MessageQueue> queue);

  std::string EndIp() const override;
  uint8_t TerminalType() const override;
  uint8_t LinkFlag(Channel channel) const override;
  void SetLinkFlag(Channel channel, uint8_t value) override;
  bool InService() const override;
  void SetInService(bool on) override;
  bool TakeFrame(Channel channel, std::vector<uint8_t>* payload) override;
  size_t PendingFrames(Channel channel) const override;
  size_t DropFrames(Channel channel) override;
  bool Send(Channel channel, std::span<const uint8_t> payload) override;
  void SendPoll() override;
  bool TakeSent() override;
  void Close() override;
  bool StillConnected() const override;
  void StartTick() override;
  void StopTick() override;
  int RegisteredCount() const override;

 private:
  const int nt_;
  uint32_t thread_id_ = 0;  // the terminal thread's own
  std::weak_ptr<MessageQueue> queue_;
};

}  // namespace vonel
