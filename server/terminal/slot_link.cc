/*
 * Gives the terminal's link by reading and writing slot nt_ of the connection table. Flags are
 * atomic loads and stores on Slot(nt_), and frames come from the per-channel queues that ChannelOf
 * picks. Sends, polls and closes are handed to the request functions for the slot. BindThread must
 * come before StartTick and StopTick, which pass on its thread_id_ and queue_.
 */
#include "server/terminal/slot_link.h"

#include "server/link/send_requests.h"
#include "server/link/terminal_link.h"
#include "server/link/terminal_slot.h"

namespace vonel {

namespace {

// kAcao and any value outside the three named channels fall through to s.acao.
TerminalChannel& ChannelOf(int nt, Channel channel) {
  TerminalSlot& s = Slot(nt);
  switch (channel) {
    case Channel::kConsulta:
      return s.consulta;
    case Channel::kComando:
      return s.comando;
    case Channel::kAcao:
      break;
  }
  return s.acao;
}

}  // namespace

void SlotLink::BindThread(uint32_t thread_id, std::weak_ptr<MessageQueue> queue) {
  thread_id_ = thread_id;
  queue_ = std::move(queue);
}

std::string SlotLink::EndIp() const { return Slot(nt_).EndIp(); }
uint8_t SlotLink::TerminalType() const { return Slot(nt_).terminal_type.load(); }

uint8_t SlotLink::LinkFlag(Channel channel) const { return ChannelOf(nt_, channel).link.load(); }
void SlotLink::SetLinkFlag(Channel channel, uint8_t value) {
  ChannelOf(nt_, channel).link.store(value);
}

bool SlotLink::InService() const { return Slot(nt_).in_service.load() != 0; }
void SlotLink::SetInService(bool on) { Slot(nt_).in_service.store(on ? 1 : 0); }

bool SlotLink::TakeFrame(Channel channel, std::vector<uint8_t>* payload) {
  return ChannelOf(nt_, channel).Take(payload);
}
size_t SlotLink::PendingFrames(Channel channel) const { return ChannelOf(nt_, channel).Pending(); }
size_t SlotLink::DropFrames(Channel channel) { return ChannelOf(nt_, channel).Drop(); }

// The channel is not used: every payload goes out through RequestSendData for the slot.
bool SlotLink::Send(Channel, std::span<const uint8_t> payload) {
  return RequestSendData(nt_, payload);
}
void SlotLink::SendPoll() { RequestSendPoll(nt_); }
// exchange reads the flag and resets it to 0 at once, so each completed send is reported only
// once.
bool SlotLink::TakeSent() { return Slot(nt_).sent.exchange(0) != 0; }
void SlotLink::Close() { RequestEncerra(nt_); }

// Both the socket state and the slot's running thread are needed.
bool SlotLink::StillConnected() const {
  const TerminalSlot& s = Slot(nt_);
  return s.state.load() == kSockConnected && s.thread_running.load() == 1;
}

void SlotLink::StartTick() { vonel::StartTick(nt_, thread_id_, queue_); }
void SlotLink::StopTick() { vonel::StopTick(nt_, thread_id_); }

// The count is the listener's, not this slot's.
int SlotLink::RegisteredCount() const { return Listener().connection_count.load(); }

}  // namespace vonel
