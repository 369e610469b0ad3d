#include "server/terminal/action_machine.h"
#include "server/terminal/terminal_codes.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "server/access/access_codes.h"
#include "server/access/action_decoding.h"
#include "server/access/blocking_lists.h"
#include "server/protocol/conversions.h"
#include "server/protocol/message_answers.h"
#include "server/protocol/message_queries.h"
#include "server/protocol/message_replies.h"
#include "server/terminal/alarms.h"
#include "server/terminal/benefit_terminal.h"
#include "server/terminal/blocking_steps.h"
#include "server/terminal/consultation_answers.h"
#include "server/terminal/identification.h"
#include "server/terminal/inputs.h"
#include "server/terminal/load_acknowledgement.h"
#include "server/terminal/message_query.h"
#include "server/terminal/passage_log.h"
#include "server/terminal/pending_identification.h"
#include "server/terminal/person_consultation.h"
#include "server/terminal/smart_card.h"
#include "server/terminal/table_update.h"
#include "server/terminal/uploaded_records.h"

namespace vonel {

namespace {

// The transaction codes that K sends straight to the passage log.
constexpr uint8_t kCodeLogOnly = 31;
constexpr uint8_t kCodeNotReleasedLogged = 20;
// The person's duress templates were found: a } is answered with them.
constexpr uint8_t kDuressFound = 2;

// The terminal lookup of V, I, K, O: the terminal's settings for the passage date
// (V and I) or "000000". A failed lookup leaves the type '~' and no template family.
void LookUpTerminal(Terminal& t, const std::string& date) {
  TerminalInfo& info = t.tr.terminal;
  info.terminal_type = '~';
  std::memcpy(info.default_group, "000", 3);
  std::memcpy(info.plant, "000", 3);
  if (t.db().cons_terminal(t.end_ip(), date, &info) < 1) {
    info.terminal_type = '~';
    info.template_family = '0';
    info.store_directly = '0';
  }
}

std::string PassageDate(const PassageTime& time) {
  const uint8_t date[3] = {time.day, time.month, time.year};
  return BytesToHex(date, 3);
}

void SetContinuations(Terminal& t, StateRoutine found, StateRoutine not_found,
                      StateRoutine failed) {
  t.on_found = found;
  t.on_not_found = not_found;
  t.on_failure = failed;
}

// The benefit list of an on-line request, logged.
void BenefitList(Terminal& t) {
  LookUpBenefitList(t);
  t.Log("\nTabela %s", t.tr.benefit_list);
}

// An upload of a benefit terminal: a released entry whose benefit list was found spends
// a credit; any other is only stored, the list name left blank when none was found.
void DispatchBenefitUpload(Terminal& t) {
  TransactionRecord& tr = t.tr;
  const bool list = LookUpBenefitList(t);
  if (IsReleasedCode(tr.transaction_code) && list) {
    t.action.state = RegOffBeneficio;
    return;
  }
  if (!list) {
    std::memset(tr.benefit_list, ' ', kBenefitListLength - 1);
    tr.benefit_list[kBenefitListLength - 1] = '\0';
  }
  t.action.state = GravaLogBenef;
}

// ---- The rows of the dispatch table. Each sets the action state, or leaves it to drop
// the action.

void DispatchConsultation(Terminal& t, std::span<const uint8_t> payload) {
  TransactionRecord& tr = t.tr;
  tr.answer_len = static_cast<int32_t>(payload.size());  // of V only the length is kept
  if (TakeConsultation(payload, &tr) != kMessageOk) {
    DropAction(t, kIdConsultation, "mensagem curta");
    return;
  }
  tr.retry1 = 0;
  tr.retry2 = 0;
  LookUpTerminal(t, PassageDate(tr.passage_time));
  t.Log("\nTipo do terminal = %c", tr.terminal.terminal_type);
  if (tr.terminal.terminal_type == '5') {
    BenefitList(t);
    SetContinuations(t, LimiteCreditoBeneficio, RespostaBeneficio, RespostaBeneficio);
    t.action.state = ConsultaBeneficio;
    return;
  }
  const bool blocking = t.blocking().on();
  if (blocking) {
    tr.type_digit =
        TypeDigit(tr.matricula, ParseBlockingDescription(t.blocking().descriptions().tipo));
  }
  SetContinuations(t, DispatchStatusV, blocking ? SadCheck : PersonNotFound, RefusalAnswer);
  t.action.state = ConsultPerson;
}

void DispatchIdentification(Terminal& t, std::span<const uint8_t> payload) {
  TransactionRecord& tr = t.tr;
  if (TakeIdentification(payload, &tr) != kMessageOk) {
    DropAction(t, kIdIdentification, "mensagem curta");
    return;
  }
  tr.retry1 = 0;
  LookUpTerminal(t, PassageDate(tr.passage_time));
  t.Log("\nTipo do terminal = %c", tr.terminal.terminal_type);
  if (tr.terminal.terminal_type == '5') {
    BenefitList(t);
    SetContinuations(t, RespostaBeneficio, RespostaBeneficio, RespostaBeneficio);
    t.action.state = ConsultaBeneficio;
    return;
  }
  SetContinuations(t, DispatchStatusI, PersonNotFound, PreparaGravaLog);
  t.action.state = ConsultPerson;
}

void DispatchOfflineTransaction(Terminal& t, std::span<const uint8_t> payload) {
  TransactionRecord& tr = t.tr;
  if (TakeOfflineTransaction(payload, &tr) != kMessageOk) {
    DropAction(t, kIdOfflineTransaction, "mensagem curta");
    return;
  }
  tr.retry1 = 0;
  LookUpTerminal(t, "000000");
  const OfflineTransaction& k = tr.offline_transaction;
  tr.terminal.terminal_type = k.benefit_terminal ? '5' : '0';
  const uint8_t code = tr.transaction_code;
  if (code == kCodeLogOnly) {
    t.action.state = GravaRegOff;
    return;
  }
  if (tr.terminal.terminal_type == '5') {
    DispatchBenefitUpload(t);
    return;
  }
  const bool consult =
      tr.terminal.store_directly != '1' &&
      (IsReleasedCode(code) || (code != kCodeNotReleasedLogged && k.consult_anyway));
  if (!consult) {
    t.action.state = GravaRegOff;
    return;
  }
  // The card's data of a found person: brought into the record (released), or only its
  // status (the consultation was asked for although the passage was not released).
  SetContinuations(t, IsReleasedCode(code) ? RegOffSmart : RegOffSmartForcado, GravaRegOff,
                   GravaRegOff);
  t.action.state = ConsultPerson;
}

void DispatchOfflineRecord(Terminal& t, std::span<const uint8_t> payload) {
  TransactionRecord& tr = t.tr;
  if (TakeOfflineRecord(payload, &tr) != kMessageOk) {
    DropAction(t, kIdOfflineRecord, "mensagem curta");
    return;
  }
  tr.retry1 = 0;
  tr.retry2 = 0;
  t.Log("reg off - Terminal %s", t.end_ip().c_str());
  LookUpTerminal(t, "000000");
  t.Log("nTipo do terminal = %c", tr.terminal.terminal_type);
  if (tr.terminal.terminal_type == '5') {
    DispatchBenefitUpload(t);
    return;
  }
  if (tr.terminal.store_directly == '1' || !IsReleasedCode(tr.transaction_code)) {
    t.action.state = GravaRegOff;
    return;
  }
  SetContinuations(t, RegOffCadastrado, GravaRegOff, GravaRegOff);
  t.action.state = ConsultPerson;
}

// The reports and queries: each is kept whole in the answer buffer and read from there
// by its state. `keep_id`: the identifier byte is stored (not for 7, E and L).
void DispatchReport(Terminal& t, uint8_t id, bool keep_id, StateRoutine first) {
  if (keep_id) t.tr.request_id = id;
  t.tr.retry1 = 0;
  t.action.state = first;
}

void DispatchCardPending(Terminal& t, std::span<const uint8_t> payload) {
  if (!TakeCardPending(t, payload)) {
    DropAction(t, kIdCardPending, "mensagem curta");
    return;
  }
  DispatchReport(t, kIdCardPending, true, PendenciaOnline);
}

void DispatchMessageRequest(Terminal& t, std::span<const uint8_t> payload) {
  MessageRequest request;
  if (DecodeMessageRequest(payload, &request) != kMessageOk) {
    DropAction(t, kIdMessageRequest, "mensagem curta");
    return;
  }
  TransactionRecord& tr = t.tr;
  std::memset(tr.matricula, 0, sizeof tr.matricula);
  std::memcpy(tr.matricula, request.matricula.data(),
              std::min(request.matricula.size(), sizeof tr.matricula - 1));
  std::memcpy(tr.received_matricula, tr.matricula, sizeof tr.matricula);
  DispatchReport(t, kIdMessageRequest, true, MensagemPessoa);
}

// ---- The reply to an answer.

void PassageResultReply(Terminal& t) {
  TransactionRecord& tr = t.tr;
  const PassageResult& w = tr.passage_result;
  const uint8_t code = ReportedAccessCode(w.transaction_code, w.access_column);
  tr.direction = w.exit ? 1 : 0;
  t.Log("Transacao %d", code);
  tr.retry1 = 0;
  tr.retry2 = 0;
  tr.transaction_code = StoredAccessCode(code);
  tr.access_code = tr.transaction_code;
  if (!IsReleasedCode(code)) {
    t.Log("Transacao %d, Num Reg %d", tr.access_code, tr.num_reg);
    t.action.state = GravaLog;
    return;
  }
  t.Log("analise_acao_nodar...");
  t.action.state = tr.num_reg < 1 ? GravaLog : AtualizaTabela;
}

void RepeatAnswer(Terminal& t) {
  TransactionRecord& tr = t.tr;
  tr.answer_len =
      BuildRepeatAnswer(std::span<const uint8_t>(t.access.bytes)
                            .subspan(access_pos::kDuressBlock, wire::access_answer::kRepeatBlock),
                        tr.answer);
  SendAnswer(t, PrepRecAcaoNodar);
}

}  // namespace

void EstInicioAcao(Terminal& t) {
  t.Log("EstInicioAcao");
  const uint8_t link = t.link().LinkFlag(Channel::kConsulta);
  if (link != 1) {
    if (link == 2) {
      t.action.Stop();  // the link comes back with the next event; do not spin
      return;
    }
    t.event_code.store(event_code::kLinkDown);
    AvisaCpbb(t, notice_code::kCommunication, WarmStart);
    return;
  }
  std::vector<uint8_t> payload;
  if (!t.link().TakeFrame(Channel::kAcao, &payload) || payload.empty()) {
    t.Log("Buffer Vazio");
    t.action.state = EstRepouso;
    return;
  }

  TransactionRecord& tr = t.tr;
  ResetRequest(&tr);
  // Nothing of the previous person may reach this request's decision.
  t.access = AccessRecord{};
  t.regisnovo = Regisnovo{};
  t.regisha = RegisHA{};
  t.awaited_reply = AwaitedReply::kAccess;
  std::memset(t.credit_copy, 0, sizeof t.credit_copy);
  t.credit_exhausted = false;
  t.debt_kind = 0;
  t.after_debt = nullptr;
  t.failure_notice = 0;
  t.card_pending = CardPending{};
  t.card_flags = 0;
  const uint8_t id = payload[0];
  t.Log("IDENTIFICADOR = %02X", id);
  const std::span<const uint8_t> message(payload);
  if (id != kIdConsultation) {
    // The action is kept whole beside its decoded form, for the notices' texts.
    const size_t n = std::min(payload.size(), sizeof tr.answer);
    std::memcpy(tr.answer, payload.data(), n);
    tr.answer_len = static_cast<int32_t>(n);
  }
  // An action without a row, or one that is dropped, leaves the state as it is: the next
  // pass takes the next action waiting, or finds none ("Buffer Vazio") and rests.
  switch (id) {
    case kIdConsultation:
      DispatchConsultation(t, message);
      break;
    case kIdIdentification:
      DispatchIdentification(t, message);
      break;
    case kIdOfflineTransaction:
      DispatchOfflineTransaction(t, message);
      break;
    case kIdOfflineRecord:
      DispatchOfflineRecord(t, message);
      break;
    case kIdInputStates:
      t.Log("Recebeu situacao das 24 entradas. bytes rec = %04X",
            static_cast<unsigned>(payload.size()));
      DispatchReport(t, id, true, SituacaoEntradas);
      break;
    case kIdEmergency:
      t.Log("RECEBEU EMERGENCIA !!!!!!!!!!");
      DispatchReport(t, id, false, GravaAlarme);
      break;
    case kIdCardPending:
      DispatchCardPending(t, message);
      break;
    case kIdCardUpdateReport:
      DispatchReport(t, id, false, RelatorioSmart);
      break;
    case kIdPendingCounts:
      DispatchReport(t, id, false, ContagemPendencia);
      break;
    case kIdMessageRequest:
      DispatchMessageRequest(t, message);
      break;
    case kIdEnrolment:
    case kIdTemplateRequest:
      DropAction(t, id, "tratamento nao disponivel");
      break;
    default:
      break;
  }
}

void PrepRecAcaoNodar(Terminal& t) {
  t.Log("PrepRecAcaoNodar");
  ExpectReply(t, Side::kConsulta, kReplySeconds, AnaliseAcaoNodar);
}

void AnaliseAcaoNodar(Terminal& t) {
  TransactionRecord& tr = t.tr;
  t.Log("AnaliseAcaoNodar");
  t.Log("Nodar numero: %d", t.nt());
  t.Log("Num Reg %d", tr.num_reg);
  const std::span<const uint8_t> reply(tr.answer, static_cast<size_t>(tr.answer_len));
  const uint8_t id = reply.empty() ? 0 : reply[0];
  if (t.awaited_reply == AwaitedReply::kBenefit) {
    t.action.state = ResultadoBeneficio;  // a W, or notice 30
  } else if (id == kIdPendingResult) {
    t.Log("Nodar responde atualizacao pendencia online");
    tr.retry1 = 0;
    tr.retry2 = 0;
    if (t.awaited_reply == AwaitedReply::kPendingUpdate) {
      t.action.state = RespostaPendencia;
    } else {
      AvisaCpbb(t, notice_code::kUnexpectedReply, EstRepouso);  // no update was sent
    }
  } else if (t.awaited_reply == AwaitedReply::kPendingUpdate) {
    t.awaited_reply = AwaitedReply::kAccess;
    AvisaCpbb(t, notice_code::kUnexpectedReply, EstRepouso);
  } else if (id == kIdPassageResult &&
             DecodePassageResult(reply, &tr.passage_result) == kMessageOk) {
    PassageResultReply(t);
  } else if (id == kIdRepeatRequest && tr.second_block_wanted == kDuressFound) {
    RepeatAnswer(t);
  } else {
    AvisaCpbb(t, notice_code::kUnexpectedReply, EstRepouso);
  }
}

void DesativaProcesso(Terminal& t) {
  t.Log("desativa processo nt=%d", t.nt());
  StopExpecting(t, Side::kConsulta);
  t.action.running.store(true);
  t.event_code.store(event_code::kNoReply);
  AvisaCpbb(t, notice_code::kCommunication, WarmStart);
}

void EstRepouso(Terminal& t) {
  t.Log("EstRepouso");
  StopExpecting(t, Side::kConsulta);
  t.action.Stop();
  t.consultation_active = false;
  // Actions that came while this one was handled are taken up next, in order.
  t.deferred_action = t.link().PendingFrames(Channel::kAcao) > 0;
}

void DropAction(Terminal& t, uint8_t id, const char* why) {
  t.Log("Acao %c descartada: %s", static_cast<char>(id), why);
}

}  // namespace vonel
