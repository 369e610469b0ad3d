// One terminal of the connection table, as its own thread sees it: its state machines and
// their records, its protocol timers, and the narrow services through which it reaches the
// world (the link to the terminal, the database, the operator log). One Terminal per slot
// of the connection table; each connection that registers in the slot runs it on a new
// thread (terminal_thread.h) with a new message queue.
//
// The machines (machine.h), all run by the terminal's thread between messages:
//
//   action        the terminal's actions: badge presentations, uploads ... (action_machine.h)
//   command       commands pushed to the terminal, the initialisation (command_machine.h)
//   bookkeeping   how a command ended (command_machine.h)
//   issuing       run on every 3-second tick: the sign of life, work for the terminal
//
// The action and command machines share the exchange with the terminal (exchange.h): send
// a payload, wait for it to leave, wait for the reply. Which one runs is decided here, per
// message: a command waits while an action is handled; an action waits while a command
// occupies the link, and while another action's exchange is not finished.
//
// Ownership: everything here belongs to the terminal's own thread, except what another
// thread may touch and is therefore atomic (a thread held in a database call finds them
// changed when it comes back):
//   - the machines' running flags and the command slot: the process supervisor stops a
//     stalled terminal (StopStalled);
//   - the event code: set by the supervisor when it stops a stalled terminal, read by its
//     reports;
//   - datetime_due: set for every terminal by the date-and-time supervisor, read and
//     cleared by the issuing machine.
// The slot's stall flag and count, its thread-running flag and its sent-since-last-poll
// flag are atomics of the connection table (server/link/terminal_slot.h); the issuing
// machine reaches the last one through TerminalLink::TakeSent.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/message_queue.h"
#include "server/access/access_record.h"
#include "server/access/transaction_record.h"
#include "server/log/operator_log.h"
#include "server/terminal/blocking_state.h"
#include "server/terminal/machine.h"
#include "server/terminal/terminal_db.h"
#include "server/terminal/terminal_link.h"

namespace vonel {

// The two protocol timers of a terminal: the consultation timer (index nt) guards the
// action machine's exchanges, the command timer (index nt + 1100) the command machine's.
enum class TimerKind : uint8_t { kConsulta = 0, kComando = 1 };
inline constexpr int32_t kCommandTimerBase = 1100;

// Command slot: free, or a command handed over by the issuing machine is in progress.
inline constexpr uint8_t kCommandSlotFree = '9';
inline constexpr uint8_t kCommandSlotBusy = 0xFF;

// PendingCommand: status character, command number (2 digits), list selector, parameter
// text (15 characters, blank-padded).
inline constexpr int kPendingCommandSize = 19;

// Command origins.
enum CommandOrigin : uint8_t {
  kOriginNone = 0,
  kOriginDateTime = 1,
  kOriginDatabase = 2,
  kOriginPendingOnline = 3,
  kOriginPendingOffline = 4,
  kOriginCleanup = 5,
  kOriginTemplates = 6,
};

// One side of the exchange with the terminal (exchange.h): the action machine's, on the
// consultation channel, or the command machine's, on the command channel.
struct ExchangeState {
  StateRoutine next = nullptr;  // where to go once the payload left or the reply came
  bool sent = false;            // the payload handed over last went out
  bool expecting = false;       // a reply is awaited: a reply frame is taken only then
};

// A notice being written by one of the two machines.
struct NoticeState {
  StateRoutine next = nullptr;     // where to go once it is written
  StateRoutine dropped = nullptr;  // where to go when it cannot be written (none: the rest)
  char datetime[13] = {};          // DDMMYYhhmmss
};

// Settings the machines read that do not change while the server runs.
struct TerminalSettings {
  int tempoantid = 0;        // TEMPOANTID, minutes
  int pin_offset = 17;       // offset of the personal-code scrambling
  int64_t second_ms = 1000;  // milliseconds in one second of the protocol timers
  // CARGADIG: automatic template loads are served, and command outcomes record them.
  int32_t cargadig = 0;
  // Terminal events and smart cards.
  bool alarme = true;    // ALARME: input states are recorded
  bool valdh = false;    // VALDH: the identifier of a pending identification is a date
  bool pendnova = true;  // PENDNOVA: a card update report is recorded as updated
};

// What the terminal's reply to the answer just sent continues: an access answer (W, },
// or H), a benefit answer (W only), the updates of a pending identification (H only).
enum class AwaitedReply : uint8_t { kAccess, kBenefit, kPendingUpdate };

// The pending identification (G) being answered, kept for the terminal's reply H.
struct CardPending {
  std::string identifier;    // 14 characters, as looked up
  uint32_t serial = 0;       // the request's serial number
  std::string batch_serial;  // the serial number of the updates sent (decimal text)
  bool flagged = false;      // the request's flag byte was present and not zero
  uint8_t refusals = 0;      // answers the database refused (-1)
};

// What a terminal is given. The pointers outlive the terminal.
struct TerminalServices {
  TerminalLink* link = nullptr;
  TerminalDb* db = nullptr;
  LogSink* log = nullptr;
  BlockingState* blocking = nullptr;
  // Terminal threads refused while the database failed (TENT_CONEX), shared by all.
  std::atomic<int32_t>* logon_attempts = nullptr;
  // The issuing machine's sign of life, posted to the process supervisor.
  std::function<void(int nt)> alive;
  TerminalSettings settings;
  Clock* clock = nullptr;  // the process clock when null
};

class Terminal {
 public:
  Terminal(int nt, const TerminalServices& services);
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int nt() const { return nt_; }
  TerminalLink& link() { return *services_.link; }
  TerminalDb& db() { return *services_.db; }
  LogSink& log() { return *services_.log; }
  BlockingState& blocking() { return *services_.blocking; }
  const TerminalSettings& settings() const { return services_.settings; }
  // The terminal's address, as it registered ("000.000.000.000").
  const std::string& end_ip() const { return end_ip_; }
  // What the access rules read: TEMPOANTID, the blocking-list mode as it stands now, the
  // personal-code offset.
  AccessSettings access_settings() {
    return AccessSettings{settings().tempoantid, blocking().on(), settings().pin_offset};
  }

  // ---- The thread's life (terminal_thread.cc) ---------------------------------------------
  // ConexaoNodar: Begin, then each message in turn until WM_QUIT or a warm start, then
  // Finish. Runs on the terminal's thread.
  void Run(std::shared_ptr<MessageQueue> queue);
  // Start steps 1-11: the records reset, admission, logon, attachment, the blocking
  // descriptions, event 113, the link flags, the start message and the tick. False when
  // the terminal was refused (its connection is closed and the thread ends).
  bool Begin(std::shared_ptr<MessageQueue> queue);
  // One message: its set-up, the machines' rounds, then what waited for them.
  void Step(const Message& m);
  // End steps E1-E3 (unless a warm start already ended the thread).
  void Finish();
  // Tests: takes every message and runs every timer that is due now, in order; returns
  // how many messages it took (the quit message ends it).
  int Pump();
  MessageQueue& queue() { return *queue_; }
  // Set by a warm start: the thread has closed its connection and ends; nothing of the
  // terminal runs any more.
  bool ending() const { return ending_; }
  // WM_QUIT was taken: the loop ends and Finish() runs.
  bool quit() const { return quit_; }

  // The fatal end of an exchange (warm_start.cc): reports the event code, has the main
  // thread close the connection, releases what the thread holds, detaches from the
  // database and ends the thread. Both return to the caller, but no machine runs again.
  void WarmStart();
  void WarmStartValue(long number);
  // E2: the consultation link flag, the in-service flag.
  void ReleaseThreadResources();

  // The issuing machine's sign of life to the process supervisor.
  void SignOfLife() {
    if (services_.alive) services_.alive(nt_);
  }

  // Any thread: the process supervisor's stop of a stalled terminal. The action, command
  // and bookkeeping machines stop and the command slot is free; the terminal's thread
  // finds them so when it comes back from what held it.
  void StopStalled() {
    action.Stop();
    command.Stop();
    bookkeeping.Stop();
    command_slot.store(kCommandSlotFree);
  }
  // Any thread: the date and time are due (the issuing machine sends them on a tick at
  // which the command slot is free).
  void RequestDateTime() { datetime_due.store(true); }

  // ---- Timers -------------------------------------------------------------------------------
  // Starts `kind` to fire once after `seconds` (of the protocol clock); on expiry it logs
  // "Ocorreu Timeout ...", stops, and enters `state` on `machine`. A running timer
  // restarts with the new period and state.
  void StartTimer(TimerKind kind, int seconds, Machine& machine, StateRoutine state);
  // Stops it; a timer that was not running logs "Falha!!! Resetando Timer ..." only.
  void StopTimer(TimerKind kind);
  bool TimerRunning(TimerKind kind) const;

  // ---- Logging, through the terminal's log sink ----------------------------------------------
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void LogDbError(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void LogTerminalError(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The terminal event with the current event code: "end_ip-nt - " (cut to 20), or with
  // `number` appended.
  void LogTerminalEvent(int level);
  void LogTerminalEventValue(int level, long number);

  // ---- The machines and their records (terminal thread) ------------------------------------
  Machine action;
  Machine command;
  Machine bookkeeping;
  Machine issuing;

  ExchangeState consulta_exchange;  // the action machine's side
  ExchangeState comando_exchange;   // the command machine's side
  NoticeState action_notice;
  NoticeState command_notice;

  // Continuations of the person consultation (set by the action dispatcher).
  StateRoutine on_found = nullptr;
  StateRoutine on_not_found = nullptr;
  StateRoutine on_failure = nullptr;

  bool consultation_active = false;   // an action is handled; the command machine waits
  bool transfer_busy = false;         // a command occupies the link; actions wait
  bool deferred_action = false;       // an action waits for the link or the exchange
  bool continuation_pending = false;  // the command machine was held back
  bool init_pending = false;          // the initialisation was sent and is not answered

  int32_t session_id = 0;  // from AttachTerminal; 0 when not attached
  std::atomic<uint8_t> event_code{0};

  std::atomic<uint8_t> command_slot{kCommandSlotFree};
  std::atomic<bool> datetime_due{false};  // the date and time are due (RequestDateTime)
  uint8_t command_origin = kOriginNone;
  uint8_t previous_origin = kOriginNone;
  uint8_t bookkeeping_retry = 0;
  int32_t last_error = 0;
  std::array<char, kPendingCommandSize> pending{};

  // ---- Command issuing (issuing_machine.h); terminal thread ----------------------------------
  uint8_t last_kind = 1;          // the kind of pending work to serve next (1..5)
  uint8_t selection_errors = 0;   // consecutive failed selections
  bool poll_alternation = false;  // the poll goes out on every second idle tick
  // A database request put aside because another command occupies the slot.
  std::array<char, kPendingCommandSize> held{};
  bool overwrite_pending = false;   // the database has a request for a running command
  bool template_interrupt = false;  // a running template load is asked to stop
  uint32_t template_count = 0;      // templates of the automatic list sent so far
  PendingLists lists;               // the list or template list selected to be sent
  // The template being loaded (12 characters), named when its load is aborted.
  std::string template_identifier;
  // The file a block transfer reads; -1 when none is open.
  int transfer_file = -1;
  // Closes the transfer file (it is forgotten in any case); false when the system reported
  // a failure. True when none was open.
  bool CloseTransferFile();

  // ---- Credits, terminal events, pending identifications, smart cards --------------------
  // Per action (EstInicioAcao resets them); terminal thread. See benefit_terminal.h,
  // debtor_records.h, pending_identification.h.
  AwaitedReply awaited_reply = AwaitedReply::kAccess;
  char credit_copy[15] = {};          // the benefit consultation's credential and credits
  bool credit_exhausted = false;      // the benefit consultation found no credit on an entry
  char debt_kind = 0;                 // a debtor record is due: '1', '3' or '4'; 0 none
  StateRoutine after_debt = nullptr;  // where the machine goes once it is stored
  // The notice raised once a passage whose bookkeeping was given up is stored and
  // answered (with tr.update_failure_code as its event code); 0 is notice 35.
  uint8_t failure_notice = 0;
  CardPending card_pending;
  uint8_t card_flags = 0;  // what a smart-card passage changed (smart_card_passage.h)
  // The on-line state last recorded for this terminal ('1' in service, '0' not).
  char online_state = '0';

  TransactionRecord tr;
  // The person's records as the consultation returned them (then updated in place).
  AccessRecord access;
  Regisnovo regisnovo;
  RegisHA regisha;

 private:
  struct TimerRecord {
    Machine* machine = nullptr;
    StateRoutine state = nullptr;
  };

  void Handle(const Message& m);
  // A thread message that starts a command: its line, the command machine at the start,
  // the bookkeeping machine at rest.
  void StartCommand(uint32_t message);
  void RunMachines();
  void ResetRecords();
  bool Admit();
  bool Attach();
  uint32_t TimerId(TimerKind kind) const;
  void EndAfterWarmStart(const char* line);
  void Expired(TimerKind kind);

  const int nt_;
  TerminalServices services_;
  std::string end_ip_;
  std::shared_ptr<MessageQueue> queue_;
  std::thread::id owner_;  // the thread that runs the machines (set by Begin)
  TimerRecord timers_[2];
  bool ending_ = false;
  bool quit_ = false;
};

// The warm start as a state, for the continuations of the fatal notices.
void WarmStart(Terminal& t);

}  // namespace vonel
