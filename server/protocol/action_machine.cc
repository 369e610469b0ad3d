/*
 * Runs the entry, notice and rest states of a terminal's action machine, keeping state in
 * Protocol(nt) and reaching the channel through Slot(nt). EstInicioAcao checks the consultation
 * link, takes one incoming message, clears the previous person's records and dispatches on the
 * first byte. Each row decodes the payload and looks the terminal up. It then drops the action,
 * goes straight to GravaRegOff, or sets the three continuations ConsultPerson takes and enters it.
 * AvisaCpbb prepares a notice and AvisoAoCpbb sends it once per pass, counting failures in
 * tr.retry1.
 */
#include "server/protocol/action_machine.h"

#include <cstring>
#include <span>
#include <string>

#include "server/access/access_codes.h"
#include "server/access/blocking_lists.h"
#include "server/access/blocking_steps.h"
#include "server/access/consultation_answer.h"
#include "server/access/identification_checks.h"
#include "server/access/passage_log.h"
#include "server/access/person_consultation.h"
#include "server/access/uploaded_records.h"
#include "server/db/terminal_ops.h"
#include "server/link/blocking_info.h"
#include "server/link/terminal_slot.h"
#include "server/link/warm_start.h"
#include "server/protocol/action_decoding.h"
#include "server/protocol/conversions.h"
#include "server/protocol/notice_record.h"
#include "server/startup/operator_log.h"

namespace vonel {

namespace {

// Notices are tried this many times before the machine gives up.
constexpr uint8_t kNoticeAttempts = 5;
// The transaction codes that K sends straight to the passage log.
constexpr uint8_t kCodeLogOnly = 31;
// Excluded from the byte-19 consult-anyway path of the K row; code 20 is consulted only when
// IsReleasedCode accepts it.
constexpr uint8_t kCodeNotReleasedLogged = 20;

// The terminal lookup of V, I, K, O: the terminal's settings for the passage date
// (V and I) or "000000". A failed lookup leaves the type '~' and no template family.
void LookUpTerminal(int nt, const std::string& date, TransactionRecord& tr) {
  // Defaults come first, so fields the lookup does not fill keep known values.
  tr.terminal.terminal_type = '~';
  std::memcpy(tr.terminal.default_group, "000", 3);
  std::memcpy(tr.terminal.plant, "000", 3);
  const int32_t r = cons_terminal(nt, Slot(nt).EndIp(), date, &tr.terminal);
  // A result below 1 counts as failure. The type is set to '~' again, over whatever the call left,
  // and the template family and direct-store flag are set to '0'.
  if (r < 1) {
    tr.terminal.terminal_type = '~';
    tr.terminal.template_family = '0';
    tr.terminal.store_directly = '0';
  }
}

std::string PassageDate(const PassageTime& t) {
  const uint8_t date[3] = {t.day, t.month, t.year};
  return BytesToHex(date, 3);
}

void SetContinuations(ProtocolRecord& p, StateRoutine found, StateRoutine not_found,
                      StateRoutine failed) {
  p.on_found = found;
  p.on_not_found = not_found;
  p.on_failure = failed;
}

// ---- The rows of the dispatch table. Each returns with the action state set, or
// leaves it unchanged to drop the action.

void DispatchConsultation(int nt, std::span<const uint8_t> payload) {
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  // V is not copied into tr.answer, so its length is recorded here.
  tr.answer_len = static_cast<int32_t>(payload.size());  // of V only the length is kept
  if (TakeConsultation(payload, &tr) != kMessageOk) {
    DropAction(nt, kIdConsultation, "mensagem curta");
    return;
  }
  tr.retry1 = 0;
  tr.retry2 = 0;
  LookUpTerminal(nt, PassageDate(tr.passage_time), tr);
  LogLine("\nTipo do terminal = %c", tr.terminal.terminal_type);
  // Type '5' is a benefit terminal, which this action does not serve.
  if (tr.terminal.terminal_type == '5') {
    DropAction(nt, kIdConsultation, "terminal de beneficio");
    return;
  }
  const bool blocking = BlockingListMode() != 0;
  // In blocking-list mode the type digit is derived from the matricula and the blocking type
  // description. A person who is not found then goes to SadCheck instead of PersonNotFound.
  if (blocking) {
    tr.type_digit =
        TypeDigit(tr.matricula, ParseBlockingDescription(GetBlockingDescriptions().tipo));
  }
  SetContinuations(p, DispatchStatusV, blocking ? SadCheck : PersonNotFound, RefusalAnswer);
  p.action.state = ConsultPerson;
}

void DispatchIdentification(int nt, std::span<const uint8_t> payload) {
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  if (TakeIdentification(payload, &tr) != kMessageOk) {
    DropAction(nt, kIdIdentification, "mensagem curta");
    return;
  }
  tr.retry1 = 0;
  LookUpTerminal(nt, PassageDate(tr.passage_time), tr);
  LogLine("\nTipo do terminal = %c", tr.terminal.terminal_type);
  if (tr.terminal.terminal_type == '5') {
    DropAction(nt, kIdIdentification, "terminal de beneficio");
    return;
  }
  SetContinuations(p, DispatchStatusI, PersonNotFound, PreparaGravaLog);
  p.action.state = ConsultPerson;
}

void DispatchOfflineTransaction(int nt, std::span<const uint8_t> payload) {
  namespace k = wire::offline_transaction;
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  if (TakeOfflineTransaction(payload, &tr) != kMessageOk) {
    DropAction(nt, kIdOfflineTransaction, "mensagem curta");
    return;
  }
  tr.retry1 = 0;
  LookUpTerminal(nt, "000000", tr);
  // The type comes from payload byte 17, replacing whatever the lookup set, including a failed
  // lookup's '~'.
  tr.terminal.terminal_type = payload[k::kByte17] == k::kBenefitTerminal ? '5' : '0';
  const uint8_t code = tr.transaction_code;
  // Code 31 is tested before the benefit check, so it is logged from benefit terminals too.
  if (code == kCodeLogOnly) {
    p.action.state = GravaRegOff;
    return;
  }
  if (tr.terminal.terminal_type == '5') {
    DropAction(nt, kIdOfflineTransaction, "terminal de beneficio");
    return;
  }
  // A terminal that stores directly never consults. Otherwise a released code consults, and an
  // unreleased one consults only if it is not 20 and byte 19 asks for it. For example, an
  // unreleased code 20 with byte 19 set goes to GravaRegOff.
  const bool consult = tr.terminal.store_directly != '1' &&
                       (IsReleasedCode(code) || (code != kCodeNotReleasedLogged &&
                                                 payload[k::kByte19] == k::kConsultAnyway));
  if (!consult) {
    p.action.state = GravaRegOff;
    return;
  }
  // A found person has no follow-up yet and is dropped by AcaoNaoAtendida; not found or failed
  // still stores the passage.
  SetContinuations(p, AcaoNaoAtendida, GravaRegOff, GravaRegOff);
  p.action.state = ConsultPerson;
}

void DispatchOfflineRecord(int nt, std::span<const uint8_t> payload) {
  ProtocolRecord& p = Protocol(nt);
  TransactionRecord& tr = p.tr;
  if (TakeOfflineRecord(payload, &tr) != kMessageOk) {
    DropAction(nt, kIdOfflineRecord, "mensagem curta");
    return;
  }
  tr.retry1 = 0;
  tr.retry2 = 0;
  const std::string end_ip = Slot(nt).EndIp();
  LogLine("reg off - Terminal %s", end_ip.c_str());
  LookUpTerminal(nt, "000000", tr);
  LogLine("nTipo do terminal = %c", tr.terminal.terminal_type);
  if (tr.terminal.terminal_type == '5') {
    DropAction(nt, kIdOfflineRecord, "terminal de beneficio");
    return;
  }
  if (tr.terminal.store_directly == '1' || !IsReleasedCode(tr.transaction_code)) {
    p.action.state = GravaRegOff;
    return;
  }
  SetContinuations(p, RegOffCadastrado, GravaRegOff, GravaRegOff);
  p.action.state = ConsultPerson;
}

}  // namespace

void EstInicioAcao(int nt) {
  LogLine("EstInicioAcao");
  ProtocolRecord& p = Protocol(nt);
  TerminalChannel& c = Slot(nt).consulta;
  const uint8_t link = c.link.load();
  // Link 1 is the only value that proceeds. Value 2 stops the action with its state unchanged, and
  // any other value raises notice 14 with warm start as its continuation.
  if (link != 1) {
    if (link == 2) {
      p.action.Stop();  // the link comes back with the next event; do not spin
      return;
    }
    p.event_code.store(0xAC);
    AvisaCpbb(14, WarmStart, nt, true);
    return;
  }
  // Checked before the records are cleared, so an empty pass leaves the last request's data in
  // place.
  if (c.incoming_length() == 0) {
    LogLine("Buffer Vazio");
    p.action.state = EstRepouso;
    return;
  }

  TransactionRecord& tr = p.tr;
  ResetRequest(&tr);
  // Nothing of the previous person may reach this request's decision.
  p.access = AccessRecord{};
  p.regisnovo = Regisnovo{};
  p.regisha = RegisHA{};
  uint8_t payload[frame::kChannelSize];
  const int32_t n = c.TakeIncoming(payload);
  if (n < 1) {
    LogLine("Buffer Vazio");
    p.action.state = EstRepouso;
    return;
  }
  const uint8_t id = payload[0];
  LogLine("IDENTIFICADOR = %02X", id);
  const std::span<const uint8_t> message(payload, static_cast<size_t>(n));
  if (id != kIdConsultation) {
    // Every action but V is kept whole: later steps read its bytes again.
    std::memcpy(tr.answer, payload, static_cast<size_t>(n));
    tr.answer_len = n;
  }
  // A row that drops leaves the state unchanged. The buffer it emptied then sends the next pass
  // down the "Buffer Vazio" path to EstRepouso.
  switch (id) {
    case kIdConsultation:
      DispatchConsultation(nt, message);
      break;
    case kIdIdentification:
      DispatchIdentification(nt, message);
      break;
    case kIdOfflineTransaction:
      DispatchOfflineTransaction(nt, message);
      break;
    case kIdOfflineRecord:
      DispatchOfflineRecord(nt, message);
      break;
    case kIdEnrolment:
    case kIdInputStates:
    case kIdEmergency:
    case kIdCardPending:
    case kIdCardUpdateReport:
    case kIdPendingCounts:
    case kIdMessageRequest:
    case kIdTemplateRequest:
      DropAction(nt, id, "tratamento nao disponivel");
      break;
    default:
      break;  // no row: the buffer is empty now and the next pass rests
  }
}

void AvisaCpbb(uint8_t code, StateRoutine next, int nt, bool database_clock) {
  LogLine("AvisaCpbb");
  ProtocolRecord& p = Protocol(nt);
  // retry1 is shared with the request's own retries and restarts at 0 for the notice.
  p.tr.retry1 = 0;
  p.tr.notice_code = code;
  p.notice_next = next;
  p.action.Start(AvisoAoCpbb);
  const std::string datetime = NoticeDateTime(nt, database_clock, p.tr.answer);
  // An empty date and time keeps the previous notice_datetime.
  if (!datetime.empty()) {
    std::strncpy(p.notice_datetime, datetime.c_str(), sizeof p.notice_datetime - 1);
  }
}

void AvisoAoCpbb(int nt) {
  LogLine("AvisoAoCpbb");
  ProtocolRecord& p = Protocol(nt);
  const std::string notice = BuildNotice(Slot(nt).EndIp(), p.tr.notice_code, kNoticeKindEvent,
                                         NoticeEventText(p.notice_datetime, p.tr.matricula));
  // retry1 counts failed sends. Passes with values 0 to 4 each try once, so after five failures
  // the next pass finds 5 and rests.
  if (p.tr.retry1 >= kNoticeAttempts) {
    // The notice is dropped and the machine rests: the fatal continuation is not taken.
    p.tr.retry1 = 0;
    p.action.state = EstRepouso;
    return;
  }
  if (avisa_cpbb_novell(nt, notice) == 0) {
    p.tr.retry1 = 0;
    p.action.state = p.notice_next ? p.notice_next : EstRepouso;
  } else {
    ++p.tr.retry1;
  }
}

void EstRepouso(int nt) {
  LogLine("EstRepouso");
  ProtocolRecord& p = Protocol(nt);
  p.action.Stop();
  p.consultation_active = false;
}

void DropAction(int nt, uint8_t id, const char* why) {
  LogLine("Acao %c descartada: %s", static_cast<char>(id), why);
  // Only the incoming buffer is emptied; the action state is left to the caller.
  Slot(nt).consulta.ClearIncoming();
}

void AcaoNaoAtendida(int nt) {
  ProtocolRecord& p = Protocol(nt);
  DropAction(nt, p.tr.request_id, "tratamento da pessoa encontrada nao disponivel");
  p.action.state = EstRepouso;
}

}  // namespace vonel
