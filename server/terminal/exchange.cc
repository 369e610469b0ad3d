/*
 * Runs one exchange with the terminal for either side of the machine pair, with each state as a
 * template on Side that reads that side's row of kSides. SendPayload and ExpectReply arm the
 * side's timer, store the continuation in the side's ExchangeState and put the side's machine into
 * `send` or `ready`. From there the link flag of the side's channel chooses each next state.
 * StartNotice and WriteNotice write a notice with retries, but both sides keep the attempt count
 * and notice code in the shared t.tr, so only one notice may be in progress at a time.
 */
#include "server/terminal/exchange.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "server/link/frame.h"
#include "server/protocol/conversions.h"
#include "server/protocol/notice_record.h"
#include "server/protocol/personal_code_bytes.h"
#include "server/terminal/action_machine.h"
#include "server/terminal/command_machine.h"
#include "server/terminal/terminal_codes.h"

namespace vonel {

namespace {

// What a link flag other than 0 and 1 means to a side.
enum class OtherLink : uint8_t { kWait, kDown };

// One row per side. The pointer-to-member fields pick that side's machine, exchange state and
// notice state out of the Terminal, so one template body serves both sides.
struct ExchangeSide {
  // Log tags of the states.
  const char* send_tag;
  const char* sent_tag;
  const char* ready_tag;
  const char* waiting_tag;
  const char* received_tag;
  bool received_tag_first;  // logged before the link is looked at
  const char* idle_tag;
  const char* notice_tag;
  const char* notice_write_tag;
  // Where it runs.
  Channel channel;
  TimerKind timer;
  Machine Terminal::*machine;
  ExchangeState Terminal::*state;
  NoticeState Terminal::*notice;
  // What it does when things go wrong, and where it rests.
  StateRoutine failure;
  StateRoutine rest;
  OtherLink other_link;
};

// The order of the rows must follow the values of Side (kConsulta 0, kComando 1), because SideOf
// indexes this array by that value.
const ExchangeSide kSides[] = {
    // The action machine: answers to the terminal's actions on the consultation channel.
    {"PtxStringConsulta", "WaitTx", "PrxDadosCod", "WaitMsgRx", "DadoRec", false, "WaitRxProc!!!",
     "AvisaCpbb", "AvisoAoCpbb", Channel::kConsulta, TimerKind::kConsulta, &Terminal::action,
     &Terminal::consulta_exchange, &Terminal::action_notice, DesativaProcesso, EstRepouso,
     OtherLink::kWait},
    // The command machine: commands and the initialisation on the command channel.
    {"PtxStringComando", "WaitTxComando", "PrxDadosComando", "WaitMsgComando", "WaitRxComando",
     true, "WaitProcComando!!!", "AvisaCpbbComando", "AvisoAoCpbbComando", Channel::kComando,
     TimerKind::kComando, &Terminal::command, &Terminal::comando_exchange,
     &Terminal::command_notice, AbortaComando, EstRepousoComando, OtherLink::kDown},
};

const ExchangeSide& SideOf(Side s) { return kSides[static_cast<int>(s)]; }

// A notice is tried this many times before it is dropped.
constexpr uint8_t kNoticeAttempts = 5;
// Tries to read the database clock before a notice goes out without a date of its own.
constexpr int kClockAttempts = 10;

enum class LinkIs { kUp, kDown, kWait };

// Maps the raw link flag to a state of the link. For example, flag 2 gives kWait on the
// consultation side but kDown on the command side, because the two rows differ in other_link.
LinkIs LinkOf(Terminal& t, const ExchangeSide& side) {
  const uint8_t link = t.link().LinkFlag(side.channel);
  if (link == 1) return LinkIs::kUp;
  if (link == 0 || side.other_link == OtherLink::kDown) return LinkIs::kDown;
  return LinkIs::kWait;
}

// The buffer that holds the side's payload and then its reply.
struct Buffer {
  uint8_t* data;
  // This is a pointer so that Received can overwrite the payload's length with the length of the
  // reply.
  int32_t* length;
};
// The consultation side sends from and receives into tr.answer, and the command side uses
// tr.command.
Buffer BufferOf(Terminal& t, Side s) {
  if (s == Side::kConsulta) return {t.tr.answer, &t.tr.answer_len};
  return {t.tr.command, &t.tr.command_length};
}

// A reply of the terminal, its personal code hidden.
void LogBytes(Terminal& t, const uint8_t* data, size_t n) {
  const std::span<const uint8_t> bytes(data, n);
  t.log().Dump(bytes, PersonalCodeBytes(bytes, FrameSide::kFromTerminal));
}

// Logs the continuation as its address taken as a number, so a null continuation logs 0.
long RoutineNumber(StateRoutine r) { return static_cast<long>(reinterpret_cast<intptr_t>(r)); }

// DDMMYYhhmmss of a notice: the database's clock, or the terminal's passage result.
std::string NoticeDateTime(Terminal& t, bool database_clock) {
  // Without the database clock, five BCD bytes of the passage result give ten digits. Two zeros
  // for the seconds complete DDMMYYhhmmss; for example, 05 06 24 11 30 becomes "050624113000".
  if (!database_clock) {
    const PassageTime& w = t.tr.passage_result.time;
    const uint8_t bcd[5] = {w.day, w.month, w.year, w.hour, w.minute};
    return BytesToHex(bcd, 5) + "00";
  }
  // Only the first six bytes are turned into the date and time.
  uint8_t bcd[7];
  for (int i = 0; i < kClockAttempts; ++i) {
    if (t.db().get_dh(bcd) == 0) return BytesToHex(bcd, 6);
  }
  // After ten failed reads the result is empty, and StartNotice then leaves the notice's earlier
  // date and time as they were.
  return "";
}

}  // namespace

namespace exchange {

template <Side S>
void Send(Terminal& t) {
  const ExchangeSide& side = SideOf(S);
  Machine& m = t.*side.machine;
  ExchangeState& x = t.*side.state;
  t.Log("%s", side.send_tag);
  switch (LinkOf(t, side)) {
    case LinkIs::kUp: {
      // A reply can only answer this payload: what came before it is left over.
      if (const size_t dropped = t.link().DropFrames(side.channel); dropped > 0) {
        t.Log("Descartadas %zu mensagens fora de hora, nt = %d", dropped, t.nt());
      }
      const Buffer b = BufferOf(t, S);
      x.sent = t.link().Send(side.channel,
                             std::span<const uint8_t>(b.data, static_cast<size_t>(*b.length)));
      m.state = Sent<S>;
      break;
    }
    // A link that is down while sending ends the exchange with notice kCommunication, whose
    // continuation is the warm start. The timer is stopped first so it cannot fire its own failure
    // as well.
    case LinkIs::kDown:
      t.StopTimer(side.timer);
      t.event_code.store(event_code::kLinkDown);
      StartNotice(t, S, notice_code::kCommunication, WarmStart, true);
      break;
    case LinkIs::kWait:
      m.Stop();  // the link comes back with the next event; do not spin
      break;
  }
}

template <Side S>
void Sent(Terminal& t) {
  const ExchangeSide& side = SideOf(S);
  Machine& m = t.*side.machine;
  ExchangeState& x = t.*side.state;
  t.Log("%s", side.sent_tag);
  switch (LinkOf(t, side)) {
    case LinkIs::kDown:
      t.StopTimer(side.timer);
      m.state = side.failure;
      break;
    case LinkIs::kWait:
      m.Stop();
      break;
    case LinkIs::kUp:
      // x.sent holds the result that link().Send returned in the send state. SendPayload resets it
      // to false for every new payload.
      if (x.sent) {
        t.StopTimer(side.timer);
        m.state = x.next ? x.next : side.rest;
      } else {
        m.Stop();  // the frame did not go out: the timer ends the exchange
      }
      break;
  }
}

template <Side S>
void Ready(Terminal& t) {
  const ExchangeSide& side = SideOf(S);
  Machine& m = t.*side.machine;
  t.Log("%s", side.ready_tag);
  switch (LinkOf(t, side)) {
    // When the link is up, the machine rests in `waiting` until the reply's message brings it into
    // `received`. When the link is down, `received` sees that and goes to `idle`, where the armed
    // timer ends the exchange.
    case LinkIs::kUp:
      m.state = Waiting<S>;
      break;
    case LinkIs::kDown:
      m.state = Received<S>;
      break;
    case LinkIs::kWait:
      m.Stop();
      break;
  }
}

template <Side S>
void Waiting(Terminal& t) {
  const ExchangeSide& side = SideOf(S);
  t.Log("%s", side.waiting_tag);
  (t.*side.machine).Stop();
}

template <Side S>
void Received(Terminal& t) {
  const ExchangeSide& side = SideOf(S);
  Machine& m = t.*side.machine;
  ExchangeState& x = t.*side.state;
  if (side.received_tag_first) t.Log("%s", side.received_tag);
  switch (LinkOf(t, side)) {
    case LinkIs::kDown:
      m.state = Idle<S>;
      return;
    case LinkIs::kWait:
      m.Stop();
      return;
    case LinkIs::kUp:
      break;
  }
  std::vector<uint8_t> reply;
  // The link is up but no frame is queued yet, so the machine goes back to waiting for the next
  // message.
  if (!t.link().TakeFrame(side.channel, &reply)) {
    m.state = Waiting<S>;
    return;
  }
  if (!side.received_tag_first) t.Log("%s", side.received_tag);
  const Buffer b = BufferOf(t, S);
  // A reply longer than tr.answer is cut to that size before it is copied into the side's buffer.
  const size_t n = std::min(reply.size(), sizeof t.tr.answer);
  std::memcpy(b.data, reply.data(), n);
  *b.length = static_cast<int32_t>(n);
  LogBytes(t, b.data, n);
  t.Log("ProxEst-> %ld", RoutineNumber(x.next));
  t.StopTimer(side.timer);
  // Clearing this means a frame that arrives after this point is no longer taken as the reply.
  x.expecting = false;
  m.state = x.next ? x.next : side.rest;
}

template <Side S>
void Idle(Terminal& t) {
  const ExchangeSide& side = SideOf(S);
  t.Log("%s", side.idle_tag);
  (t.*side.machine).Stop();
}

template <Side S>
void WriteNotice(Terminal& t) {
  const ExchangeSide& side = SideOf(S);
  Machine& m = t.*side.machine;
  NoticeState& notice = t.*side.notice;
  TransactionRecord& tr = t.tr;
  t.Log("%s", side.notice_write_tag);
  // Each run of this state is one attempt, and retry1 counts the failed ones. With five refusals,
  // the sixth run finds retry1 at 5 and drops the notice.
  if (tr.retry1 >= kNoticeAttempts) {
    tr.retry1 = 0;
    if (t.init_pending) {
      // A terminal that never answered its initialisation is not left in service half
      // started because the database would not take the notice.
      t.Log("Aviso %02u nao gravado, nt = %d: terminal nao inicializado reiniciado", tr.notice_code,
            t.nt());
      t.WarmStart();
      return;
    }
    // The notice is dropped; the fatal continuation is not taken.
    m.state = notice.dropped ? notice.dropped : side.rest;
    return;
  }
  // Builds a record of event kind from the terminal's address, the code and a text made of the
  // stored date and time and tr.matricula.
  const std::string record = BuildNotice(t.end_ip(), tr.notice_code, kNoticeKindEvent,
                                         NoticeEventText(notice.datetime, tr.matricula));
  if (t.db().avisa_cpbb_novell(record) == 0) {
    // Reset on success so that the next notice starts counting from zero.
    tr.retry1 = 0;
    m.state = notice.next ? notice.next : side.rest;
  } else {
    ++tr.retry1;
  }
}

// These match the extern declarations in the header, so each state's body is compiled only here.
template void Send<Side::kConsulta>(Terminal&);
template void Send<Side::kComando>(Terminal&);
template void Sent<Side::kConsulta>(Terminal&);
template void Sent<Side::kComando>(Terminal&);
template void Ready<Side::kConsulta>(Terminal&);
template void Ready<Side::kComando>(Terminal&);
template void Waiting<Side::kConsulta>(Terminal&);
template void Waiting<Side::kComando>(Terminal&);
template void Received<Side::kConsulta>(Terminal&);
template void Received<Side::kComando>(Terminal&);
template void Idle<Side::kConsulta>(Terminal&);
template void Idle<Side::kComando>(Terminal&);
template void WriteNotice<Side::kConsulta>(Terminal&);
template void WriteNotice<Side::kComando>(Terminal&);

}  // namespace exchange

// The timer is armed before the machine starts, so its failure covers the send and everything
// after it. sent and expecting are cleared so that values left by an earlier exchange cannot steer
// `sent` or accept a reply.
void SendPayload(Terminal& t, Side s, int seconds, StateRoutine next) {
  const ExchangeSide& side = SideOf(s);
  Machine& m = t.*side.machine;
  ExchangeState& x = t.*side.state;
  t.StartTimer(side.timer, seconds, m, side.failure);
  x.next = next;
  x.sent = false;
  x.expecting = false;
  m.Start(s == Side::kConsulta ? PtxStringConsulta : PtxStringComando);
}

void SendAnswer(Terminal& t, StateRoutine next) {
  SendPayload(t, Side::kConsulta, kAnswerSeconds, next);
}

// Sets expecting so the terminal thread hands the next reply to `received`. The same timer is
// re-armed with the reply's seconds, which replaces the time allowed for sending.
void ExpectReply(Terminal& t, Side s, int seconds, StateRoutine next) {
  const ExchangeSide& side = SideOf(s);
  Machine& m = t.*side.machine;
  ExchangeState& x = t.*side.state;
  t.StartTimer(side.timer, seconds, m, side.failure);
  x.next = next;
  x.expecting = true;
  m.state = s == Side::kConsulta ? PrxDadosCod : PrxDadosComando;
}

void StopExpecting(Terminal& t, Side s) { (t.*SideOf(s).state).expecting = false; }

// The code and the attempt count live in the shared tr, and retry1 restarts at zero here. Starting
// a notice therefore resets any notice already in progress on the other side.
void StartNotice(Terminal& t, Side s, uint8_t code, StateRoutine next, bool database_clock,
                 StateRoutine dropped) {
  const ExchangeSide& side = SideOf(s);
  NoticeState& notice = t.*side.notice;
  t.Log("%s", side.notice_tag);
  t.tr.retry1 = 0;
  t.tr.notice_code = code;
  notice.next = next;
  notice.dropped = dropped;
  (t.*side.machine).Start(s == Side::kConsulta ? AvisoAoCpbb : AvisoAoCpbbComando);
  const std::string datetime = NoticeDateTime(t, database_clock);
  if (!datetime.empty()) {
    // The copy is cut to one less than the buffer's size so that the terminating zero always fits.
    const size_t n = std::min(datetime.size(), sizeof notice.datetime - 1);
    std::memcpy(notice.datetime, datetime.data(), n);
    notice.datetime[n] = '\0';
  }
}

}  // namespace vonel
