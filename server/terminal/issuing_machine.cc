/*
 * Runs one pass per tick of the terminal's issuing machine. RecebeComando asks SelectWork for an
 * origin of work. SelectWork serves a due date and time first, then the database's mask of pending
 * kinds, rotated by NextKind through last_kind. The chosen request is written into t.pending,
 * whose first four characters hold status, command number and selector. A sender then marks
 * command_slot busy and posts the matching message to the terminal's queue. While the slot is busy
 * only a database request is sought, and it waits in t.held for ComandoAnteriorEmAndamento.
 */
#include "server/terminal/issuing_machine.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "server/link/link_messages.h"
#include "server/protocol/message_commands.h"
#include "server/terminal/command_machine.h"
#include "server/terminal/terminal_codes.h"

namespace vonel {

namespace {

using Record = std::array<char, kPendingCommandSize>;

constexpr int kKinds = 5;
// Seven failures in a row are counted before RecebeComando stops selecting; the eighth tick
// warm-starts.
constexpr uint8_t kSelectionErrorLimit = 7;
constexpr uint8_t kRegisteredType10 = 10;
constexpr int32_t kInterruptCommand = 24;
// Template commands a database request may send to stop a running template load.
constexpr int32_t kTemplateCommands[] = {38, 39, 53, 54, 56, 57};

// The kinds of pending work.
enum Kind : uint8_t {
  kKindCommand = 1,
  kKindOnline = 2,
  kKindOffline = 3,
  kKindCleanup = 4,
  kKindTemplates = 5,
};

// The first four characters a list or template request writes over the PendingCommand:
// status '1', command number, list selector.
constexpr char kDateTimePrefix[] = "1190";
constexpr char kOnlinePrefix[] = "1761";
constexpr char kOfflinePrefix[] = "1760";
constexpr char kCleanupPrefix[] = "1762";
constexpr char kTemplatesPrefix[] = "1380";

void Prefix(Terminal& t, const char* prefix) { std::memcpy(t.pending.data(), prefix, 4); }

// The record a database call delivered, blank-padded to its 19 characters.
Record RecordOf(Terminal& t, const std::string& text) {
  Record r;
  r.fill(' ');
  if (text.size() > r.size()) {
    t.Log("Registro de comando com %zu caracteres, usados os %zu primeiros, nt = %d", text.size(),
          r.size(), t.nt());
  }
  std::memcpy(r.data(), text.data(), std::min(text.size(), r.size()));
  return r;
}

void SetOrigin(Terminal& t, uint8_t origin) {
  // The replaced origin is kept so that ComandoAnteriorEmAndamento can restore it when a held
  // request is not taken.
  t.previous_origin = t.command_origin;
  t.command_origin = origin;
}

// A list (or the template list) was loaded for the terminal: 0. Nothing: 0 with origin 0
// (the result 1 of the call); a failure: -1.
int32_t Lists(Terminal& t, int32_t r, uint8_t origin, uint8_t next, bool keep_previous = true) {
  // With r = 1, the origin becomes none and 0 is returned with last_kind unchanged, so NextKind
  // keeps the same kind for the next tick while the mask still holds it.
  if (r < 0) return -1;
  if (r != 0) {
    t.command_origin = kOriginNone;
    return 0;
  }
  if (keep_previous) t.previous_origin = t.command_origin;
  t.command_origin = origin;
  t.last_kind = next;
  return origin;
}

// Work while another command occupies the slot: only a database request is looked for.
int32_t SelectWhileBusy(Terminal& t, Record* record) {
  // Acts only when the rotation stands on kind 1; any other kind waits for the slot to free.
  if (t.last_kind != kKindCommand) return 0;
  uint32_t comdig = 0;
  // comdig is 1 only when the running command came from the database; for any other origin it is
  // 0.
  if (t.command_origin == kOriginDatabase) {
    // The running command's record is renumbered 38 while the database is asked: what
    // it hands over may be meant to interrupt it.
    t.pending[1] = '3';
    t.pending[2] = '8';
    comdig = 1;
  }
  std::string nome = t.end_ip();
  std::string mensagem;
  const int32_t r = t.db().olha_overwrite(&nome, comdig, &mensagem);
  // 1 hands a request over in nome. Any other non-negative value only marks an overwrite as
  // pending and leaves the origins untouched.
  if (r == 1) {
    SetOrigin(t, kOriginDatabase);
    t.last_kind = kKindOnline;
    *record = RecordOf(t, nome);
    return kOriginDatabase;
  }
  if (r < 0) return -1;
  if (r != 0) t.overwrite_pending = true;
  return 0;
}

// The poll decision of an idle tick.
void Poll(Terminal& t) {
  // One idle tick sets the flag and the next clears it and may poll, so six idle ticks give at
  // most three polls.
  if (!t.poll_alternation) {
    t.poll_alternation = true;
    return;
  }
  t.poll_alternation = false;
  if (t.link().TakeSent()) return;  // the terminal heard from the server since the last poll
  if (t.link().TerminalType() == kRegisteredType10 && t.command_slot.load() != kCommandSlotFree) {
    return;
  }
  t.link().SendPoll();
}

// Every sender ends the tick.
void EndPass(Terminal& t) {
  t.issuing.state = RecebeComando;
  t.issuing.Stop();
}

// A sender's message to the terminal's own thread, with its slot taken.
void Post(Terminal& t, uint32_t message) {
  // The slot is marked busy before the post, so the next tick's selection already sees it
  // occupied.
  t.command_slot.store(kCommandSlotBusy);
  t.queue().Post(message);
}

}  // namespace

int NextKind(int last, uint8_t mask) {
  // For last 3 and mask 0b10011 (kinds 1, 2 and 5): two bits are set and kind 3 has no work, so
  // the search from kind 4 finds 5. With last 5, start is 0 and the search begins at kind 1.
  mask &= (1u << kKinds) - 1;
  // A lone kind with work is returned even when it equals last, so this case never yields 0.
  if (std::popcount(mask) == 1) return std::countr_zero(mask) + 1;
  if (last >= 1 && last <= kKinds && (mask & (1u << (last - 1))) != 0) return 0;
  const int start = last >= 1 && last < kKinds ? last : 0;
  for (int k = start + 1; k <= kKinds; ++k) {
    if (mask & (1u << (k - 1))) return k;
  }
  for (int k = 1; k <= kKinds; ++k) {
    if (mask & (1u << (k - 1))) return k;
  }
  return 0;
}

int32_t SelectWork(Terminal& t, Record* record) {
  // The date and time come before every kind, but only with a free slot; otherwise nothing is
  // selected and datetime_due stays set for a later tick.
  if (t.datetime_due.load()) {
    if (t.command_slot.load() != kCommandSlotFree) return 0;
    SetOrigin(t, kOriginDateTime);
    return kOriginDateTime;
  }
  const uint8_t mask = t.db().PendingMask(t.end_ip(), t.settings().cargadig);
  if (mask == 0) return 0;
  if (const int kind = NextKind(t.last_kind, mask); kind != 0) {
    t.last_kind = static_cast<uint8_t>(kind);
  }
  // The rotation has already advanced here, even with a busy slot.
  if (t.command_slot.load() != kCommandSlotFree) return SelectWhileBusy(t, record);

  const std::string& end_ip = t.end_ip();
  switch (t.last_kind) {
    case kKindCommand: {
      std::string nome = end_ip;
      std::string mensagem;
      const int32_t r = t.db().olha_o_alarme(&nome, &mensagem);
      if (r < 0) return -1;
      // After kind 1 the turn passes to kind 2 whether or not a request was found, unless the call
      // failed.
      t.last_kind = kKindOnline;
      if (r != 0) {
        t.command_origin = kOriginNone;
        return 0;
      }
      SetOrigin(t, kOriginDatabase);
      *record = RecordOf(t, nome);
      return kOriginDatabase;
    }
    case kKindOnline:
      return Lists(t, t.db().olha_pend_on(end_ip, &t.lists), kOriginPendingOnline, kKindOffline);
    case kKindOffline: {
      const int32_t r = t.db().olha_pend_off(end_ip, &t.lists);
      t.Log("PENDENCIA OFFLINE, RESULT = %d", r);
      return Lists(t, r, kOriginPendingOffline, kKindCleanup, false);
    }
    case kKindCleanup:
      return Lists(t, t.db().olha_list_limp(end_ip, &t.lists), kOriginCleanup, kKindTemplates);
    case kKindTemplates: {
      const int32_t origin =
          Lists(t, t.db().olha_list_digital(end_ip, &t.lists), kOriginTemplates, kKindCommand);
      if (origin == kOriginTemplates) t.template_count = 0;
      return origin;
    }
    default:
      return 0;
  }
}

// ---- The pass -----------------------------------------------------------------------------------

void RecebeComando(Terminal& t) {
  // Checked before any selection: the warm start carries the last error recorded by the failed
  // ticks.
  if (t.selection_errors >= kSelectionErrorLimit) {
    t.event_code.store(event_code::kSelection);
    t.WarmStartValue(t.last_error);
    return;
  }
  t.SignOfLife();
  Record record{};
  const int32_t origin = SelectWork(t, &record);
  // The machine stops in this state, so the next tick selects again; a success clears the error
  // count.
  if (origin < 0) {
    ++t.selection_errors;
    t.last_error = -1;
    t.issuing.Stop();
    return;
  }
  t.selection_errors = 0;
  t.last_error = 0;
  if (origin == 0) {
    Poll(t);
    t.issuing.Stop();
    return;
  }
  t.Log("Recebeu Comando");
  // With the slot busy, the found request goes to t.held, leaving the running command's pending
  // record intact.
  if (t.command_slot.load() != kCommandSlotFree) {
    t.held = record;
    t.issuing.state = ComandoAnteriorEmAndamento;
    return;
  }
  switch (origin) {
    case kOriginDateTime:
      Prefix(t, kDateTimePrefix);
      t.datetime_due.store(false);
      t.issuing.state = EnviaDataHora;
      break;
    case kOriginDatabase:
      // A last character '1' marks an interruption request. Pending gets status '0' and a blank
      // tail, and the record is kept in held.
      if (record[kPendingCommandSize - 1] == '1') {
        // An interruption request while nothing runs.
        t.pending[0] = '0';
        std::memset(t.pending.data() + 4, ' ', kPendingCommandSize - 4);
        t.held = record;
        t.issuing.state = ComandoAnteriorEmAndamento;
        break;
      }
      t.pending = record;
      // A fourth character '1' keeps only the four-character head of the record and blanks the
      // rest.
      if (record[3] == '1') std::memset(t.pending.data() + 4, ' ', kPendingCommandSize - 4);
      t.issuing.state = EnviaComando;
      break;
    case kOriginPendingOnline:
      Prefix(t, kOnlinePrefix);
      t.issuing.state = EnviaLista;
      break;
    case kOriginPendingOffline:
      Prefix(t, kOfflinePrefix);
      t.issuing.state = EnviaLista;
      break;
    case kOriginCleanup:
      Prefix(t, kCleanupPrefix);
      t.issuing.state = EnviaLista;
      break;
    case kOriginTemplates:
      Prefix(t, kTemplatesPrefix);
      // The template selector is the byte 0, which EnviaLista tells apart from the character '0'
      // of the off-line list.
      t.pending[3] = 0;
      t.issuing.state = EnviaLista;
      break;
    default:
      t.issuing.Stop();
      break;
  }
}

// ---- Senders ------------------------------------------------------------------------------------

void EnviaDataHora(Terminal& t) {
  t.CloseTransferFile();
  if (t.pending[0] == '1') {
    Post(t, kMsgDateTimePush);
    t.Log("Enviou comando DATAHORA term %d", t.nt());
  }
  EndPass(t);
}

void EnviaComando(Terminal& t) {
  t.CloseTransferFile();
  if (t.pending[0] == '1') {
    Post(t, kMsgCommandRequest);
    t.Log("Enviou mensagem comando term %d", t.nt());
  }
  EndPass(t);
}

void EnviaLista(Terminal& t) {
  t.CloseTransferFile();
  if (t.pending[0] == '1') {
    switch (t.pending[3]) {
      case '0':
        Post(t, kMsgPendingOffline);
        t.Log("Enviou comando LISTA PEND OFFLINE term %d", t.nt());
        break;
      case '1':
        Post(t, kMsgPendingOnline);
        t.Log("Enviou comando LISTA PEND ONLINE term %d", t.nt());
        break;
      case '2':
        Post(t, kMsgCleanupList);
        t.Log("Enviou comando LISTA LIMPEZA term %d", t.nt());
        break;
      case 0: {
        Post(t, kMsgAutoTemplates);
        t.Log("Enviou comando CARGA DIGITAIS AUTOMATICO term %d", t.nt());
        t.template_count = 0;
        TerminalInfo info;
        if (t.db().cons_terminal(t.end_ip(), "000000", &info) < 0) info.template_family = '0';
        t.tr.terminal.template_family = info.template_family;
        break;
      }
      default:
        break;
    }
  }
  EndPass(t);
}

void ComandoAnteriorEmAndamento(Terminal& t) {
  t.Log("Comando anterior em andamento...");
  // Only a held record with status '1' is examined; the selection errors are cleared in any case.
  if (t.held[0] == '1') {
    const int32_t number = PendingCommandNumber(t.held);
    const bool template_command =
        std::find(std::begin(kTemplateCommands), std::end(kTemplateCommands), number) !=
        std::end(kTemplateCommands);
    // Command 24 takes the slot and starts the command machine at MontaComando with fresh retry
    // counters, copying everything but the status character.
    if (number == kInterruptCommand) {
      // Sent at once, although another command runs; a running template load stops.
      t.command_slot.store(kCommandSlotBusy);
      std::memcpy(t.pending.data() + 1, t.held.data() + 1, kPendingCommandSize - 1);
      t.tr.retry1 = 0;
      t.tr.retry2 = 0;
      t.command.Start(MontaComando);
      t.template_interrupt = true;
    } else if (t.previous_origin == kOriginDatabase && template_command && t.held[3] == '1') {
      t.template_interrupt = true;
    } else {
      // The origin that the selection's SetOrigin replaced is restored, so the running command
      // keeps its own origin.
      t.command_origin = t.previous_origin;
      t.Log("Comando Anterior Em Andamento");
    }
  }
  t.selection_errors = 0;
  EndPass(t);
}

}  // namespace vonel
