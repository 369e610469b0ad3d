/*
 * Decides and records the passages of benefit terminals, whose persons hold counted credits in a
 * benefit table. ConsultaBeneficio reads the person's credits into credit_copy and moves to the
 * on_found, on_not_found or on_failure continuation that its caller set: the action dispatch on
 * line, or RegOffBeneficio for uploads. On line, RespostaBeneficio answers and ResultadoBeneficio
 * takes the terminal's W, where a released entry spends a credit through AtualizaCreditoBenef;
 * uploads spend it through AtualizaTabelaOffBenef. Most paths end in GravaLogBenef, which stores
 * and acknowledges the passage, and retry1, retry2 and consult_failures carry counts across passes
 * of the same state.
 */
#include "server/terminal/benefit_terminal.h"
#include "server/db/db_status.h"
#include "server/terminal/terminal_codes.h"

#include <cstring>
#include <span>
#include <string>

#include "server/access/access_codes.h"
#include "server/access/calendar.h"
#include "server/access/credit_records.h"
#include "server/access/passage_direction.h"
#include "server/protocol/message_answers.h"
#include "server/protocol/message_replies.h"
#include "server/terminal/action_machine.h"
#include "server/terminal/debtor_records.h"
#include "server/terminal/exchange.h"
#include "server/terminal/passage_log.h"
#include "server/terminal/person_consultation.h"
#include "server/terminal/table_update.h"

namespace vonel {

namespace {

constexpr uint8_t kMaxRetries = 4;
constexpr uint8_t kMaxFailures = 4;
constexpr uint8_t kUpdateFailures = 5;
constexpr int kAttemptsPerPass = 2;
// Results of cons_tab_acesso_benef: -4 is retried with status 3, and -3 means no credit is left.
constexpr int32_t kBenefitRetry = -4;
constexpr int32_t kNoCredit = -3;
constexpr int32_t kCreditLogBenefit = 1;
constexpr char kDefaultList[] = "Beneficio";
constexpr char kDefaultIndex[] = "24";
// Access codes whose write-back is followed by a notice of that code.
constexpr uint8_t kNoticeCodeA = 18;
constexpr uint8_t kNoticeCodeB = 21;

// The O and K actions are uploads: they get no access-code notice and log under the off-line
// events.
bool Upload(const TransactionRecord& tr) {
  return tr.request_id == kIdOfflineRecord || tr.request_id == kIdOfflineTransaction;
}

// The field is zeroed and at most size - 1 bytes are copied, so it always ends in a NUL and longer
// text is cut.
void SetText(char* field, size_t size, std::string_view text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// The view spans the whole fixed-size copy, whatever NULs it holds.
std::string_view Copy(const Terminal& t) {
  return std::string_view(t.credit_copy, kCreditCopySize);
}

// The credit was not written back: the passage is stored and answered all the same, then
// the notice reports it.
void GiveUpCredit(Terminal& t, uint8_t event) {
  t.Log("Credito nao atualizado, matricula %s: a passagem e gravada", t.tr.matricula);
  // A nonzero update_failure_code makes GravaLogBenef continue at AvisaFalhaAtualizacao once the
  // acknowledgement is sent.
  t.tr.update_failure_code = event;
  t.failure_notice = notice_code::kUpdate;
  t.tr.retry1 = 0;
  t.tr.retry2 = 0;
  t.action.state = GravaLogBenef;
}

// The write-back of one credit, on line and for uploads alike.
void SpendCredit(Terminal& t, std::string_view registro, uint8_t give_up_event) {
  TransactionRecord& tr = t.tr;
  // retry1 counts locked results and retry2 counts other failures. Five locked results (counts 0
  // to 4) give up on the sixth pass, and the fifth other failure gives up at once.
  if (tr.retry1 > kMaxRetries) {
    GiveUpCredit(t, give_up_event);
    return;
  }
  const int32_t r = t.db().at_tab_acesso_benef(tr.benefit_index, registro, tr.position_string);
  if (r == 0) {
    tr.retry1 = 0;
    // Only on-line passages with access code 18 or 21 go through the notice of that code, which
    // continues at GravaLog.
    if (!Upload(tr) && (tr.access_code == kNoticeCodeA || tr.access_code == kNoticeCodeB)) {
      AvisaCpbb(t, tr.access_code, GravaLog);
      return;
    }
    t.action.state = GravaLogBenef;
  } else if (r == kResultNotFound) {
    // No credit left: another terminal spent it since the consultation.
    t.Log("DevedorBenefOn");
    NoteDebt(t, kDebtBenefit, GravaLogBenef);
  } else if (r == kResultLocked) {
    ++tr.retry1;
  } else if (++tr.retry2 >= kUpdateFailures) {
    GiveUpCredit(t, give_up_event);
  }
}

// An uploaded entry of a person without credit (or not in the table) is charged.
void DevedorOffBenef(Terminal& t) { NoteDebt(t, kDebtBenefit, GravaLogBenef); }

}  // namespace

bool LookUpBenefitList(Terminal& t) {
  TransactionRecord& tr = t.tr;
  // lista_beneficio returns nonzero when it finds the terminal's list. Otherwise the defaults
  // "Beneficio" and "24" are used and false is returned.
  std::memset(tr.benefit_list, 0, sizeof tr.benefit_list);
  std::string list, index;
  if (t.db().lista_beneficio(t.end_ip(), &list, &index) != 0) {
    SetText(tr.benefit_list, sizeof tr.benefit_list, list);
    SetText(tr.benefit_index, sizeof tr.benefit_index, index);
    return true;
  }
  SetText(tr.benefit_list, sizeof tr.benefit_list, kDefaultList);
  SetText(tr.benefit_index, sizeof tr.benefit_index, kDefaultIndex);
  return false;
}

void ConsultaBeneficio(Terminal& t) {
  TransactionRecord& tr = t.tr;
  std::string credits = "00";
  // The copy is seeded with "00" credits before the lookup, so the failure path that follows
  // leaves a copy with no credits.
  std::memcpy(t.credit_copy, CreditCopy(tr.matricula, credits).c_str(), kCreditCopySize);
  t.Log("  ***** Estou em consulta beneficio *******");
  // Reached after more than four -4 results. The lookup is given up with status 3 and the caller's
  // failure continuation.
  if (tr.retry1 > kMaxRetries) {
    tr.status = 3;
    t.credit_exhausted = false;
    tr.retry1 = 0;
    t.action.state = t.on_failure;
    return;
  }
  std::string position;
  const int32_t r =
      t.db().cons_tab_acesso_benef(tr.benefit_index, tr.matricula, &credits, &position);
  std::strncpy(tr.position_string, position.c_str(), kPositionTextLength);
  std::memcpy(t.credit_copy, CreditCopy(tr.matricula, credits).c_str(), kCreditCopySize);
  // The raw result is kept, negative ones included.
  tr.num_reg = r;
  t.Log("\nRetorno de consulta BENEFICIO = %d", r);
  if (r >= 1) {
    tr.consult_failures = 0;
    tr.status = 0;
    t.credit_exhausted = false;
    tr.retry1 = 0;
    t.action.state = t.on_found;
  } else if (r == kResultNotFound) {
    tr.consult_failures = 0;
    // The matricula is put back to the one received, which the lookup may have changed.
    std::memcpy(tr.matricula, tr.received_matricula, sizeof tr.matricula);
    tr.status = 2;
    tr.retry1 = 0;
    t.action.state = t.on_not_found;
  } else if (r == kNoCredit) {
    tr.consult_failures = 0;
    tr.status = 0;
    // Credit is marked exhausted only on an entry. An exit without credit also goes to the
    // not-found continuation, but with the flag clear.
    t.credit_exhausted = tr.direction == kEntry;
    t.Log(t.credit_exhausted ? "\nESTOU EM CREDITO ESGOTADO !!!!!!"
                             : "\nESTOU EM SAIDA DE BENEFICIO COM CREDITO ESGOTADO  !!!!!!");
    tr.retry1 = 0;
    t.action.state = t.on_not_found;
  } else if (r == kBenefitRetry) {
    tr.status = 3;
    ++tr.retry1;
  } else if (++tr.consult_failures > kMaxFailures) {
    tr.consult_failures = 0;
    tr.retry1 = 0;
    t.event_code.store(event_code::kBenefitConsultation);
    AvisaCpbb(t, notice_code::kConsultation, WarmStart, true, ConsultationGivenUp);
  }
}

void LimiteCreditoBeneficio(Terminal& t) {
  TransactionRecord& tr = t.tr;
  tr.listed = false;
  // The person is listed only on an entry when the credit_time lookup is installed and returns 0.
  if (tr.direction == kEntry && t.db().lookups().credit_time &&
      t.db().lookups().credit_time(t.nt(), tr.matricula, PassageDateTimeText(tr.passage_time),
                                   kCreditLogBenefit) == 0) {
    tr.listed = true;
  }
  t.action.state = RespostaBeneficio;
}

void RespostaBeneficio(Terminal& t) {
  TransactionRecord& tr = t.tr;
  tr.answer_len =
      BuildBenefitAnswer(BenefitFlags1(tr.listed, t.credit_exhausted, tr.status), tr.answer);
  // AnaliseAcaoNodar sends the reply to this answer to ResultadoBeneficio because of this flag.
  t.awaited_reply = AwaitedReply::kBenefit;
  SendAnswer(t, PrepRecAcaoNodar);
}

void ResultadoBeneficio(Terminal& t) {
  t.Log("ResultadoBeneficio");
  TransactionRecord& tr = t.tr;
  // The flag is reset first, so any later reply is analysed as an access reply.
  t.awaited_reply = AwaitedReply::kAccess;
  const std::span<const uint8_t> reply(tr.answer, static_cast<size_t>(tr.answer_len));
  if (reply.empty() || reply[0] != kIdPassageResult ||
      DecodePassageResult(reply, &tr.passage_result) != kMessageOk) {
    AvisaCpbb(t, notice_code::kUnexpectedReply, EstRepouso);
    return;
  }
  const PassageResult& w = tr.passage_result;
  const uint8_t code = ReportedAccessCode(w.transaction_code, w.access_column);
  t.Log("Transacao %d", code);
  tr.direction = w.exit ? kExit : kEntry;
  tr.access_code = StoredAccessCode(code);
  tr.retry1 = 0;
  tr.retry2 = 0;
  // A refused passage or an exit is stored without spending a credit.
  if (!IsReleasedCode(code) || w.exit) {
    t.action.state = GravaLogBenef;
    return;
  }
  t.db().at_credlog(tr.matricula, CreditLogDate(w.time, tr.request_event), kCreditLogBenefit);
  // One credit is taken off the copy here once. AtualizaCreditoBenef then writes that same value
  // back on each retry, and with no credit left the passage is charged as a debt.
  if (CopyCredits(Copy(t)) > 0) {
    std::memcpy(t.credit_copy, SpendOne(Copy(t)).c_str(), kCreditCopySize);
    t.action.state = AtualizaCreditoBenef;
    return;
  }
  t.Log("DevedorBenefOn");
  NoteDebt(t, kDebtBenefit, GravaLogBenef);
}

void AtualizaCreditoBenef(Terminal& t) {
  t.Log("AtualizaCreditoBenef");
  SpendCredit(t, Copy(t), event_code::kBenefitUpdate);
}

void GravaLogBenef(Terminal& t) {
  t.Log("GravaLogBenef");
  TransactionRecord& tr = t.tr;
  PassageRecord record;
  // A passage that cannot be built is dropped: the machine rests and the terminal gets no
  // acknowledgement.
  if (BuildBenefitPassageOf(tr, t.end_ip(), tr.benefit_list, &record) < 0) {
    t.Log("Registro de passagem nao montado: acao %c", static_cast<char>(tr.request_id));
    t.action.state = EstRepouso;
    return;
  }
  // Gives up after five failed passes of two inserts each, ten tries in all, and logs the whole
  // record under the benefit or benefit off-line event.
  if (tr.retry1 > kMaxRetries) {
    const std::string text(record.Text());
    t.LogTerminalError("Passagem nao gravada, nt = %d: %s", t.nt(), text.c_str());
    t.event_code.store(Upload(tr) ? event_code::kBenefitOfflineLog : event_code::kBenefitLog);
    AvisaCpbb(t, notice_code::kPassageLog, WarmStart);
    return;
  }
  for (int attempt = 0; attempt < kAttemptsPerPass; ++attempt) {
    t.Log("nt = %d, Antes de Gravalog, Numbytes = %d", t.nt(), record.length());
    t.Log("matricula = %.12s", record.Text().data());
    if (t.db().grava_off_auto_benef(record.Text(), record.Type()) == 0) {
      tr.retry1 = 0;
      tr.answer_len = BuildAcknowledgement(tr.answer);
      SendAnswer(t, tr.update_failure_code != 0 ? AvisaFalhaAtualizacao : EstRepouso);
      return;
    }
  }
  ++tr.retry1;
}

void RegOffBeneficio(Terminal& t) {
  TransactionRecord& tr = t.tr;
  t.Log("Reg off , E_S = %d", tr.direction);
  // Only an entry spends a credit; an exit is stored as it came.
  if (tr.direction != kEntry) {
    t.action.state = GravaLogBenef;
    return;
  }
  if (t.db().at_credlog(tr.matricula, CreditLogDate(tr.passage_time, tr.request_event),
                        kCreditLogBenefit) != 0) {
    // Counted already (the passage came on line), or the log could not be written.
    t.action.state = GravaLogBenef;
    return;
  }
  // The lookup that follows spends a credit when the person is found, charges a debt when the
  // person is not found, and stores the passage alone when it fails.
  t.on_found = AtualizaTabelaOffBenef;
  t.on_not_found = DevedorOffBenef;
  t.on_failure = GravaLogBenef;
  tr.retry1 = 0;
  t.action.state = ConsultaBeneficio;
}

void AtualizaTabelaOffBenef(Terminal& t) {
  t.Log("AtualizaTabelaOffBenef");
  // The copy itself is left unchanged, so each retry writes the same value, one credit less than
  // the consultation read.
  SpendCredit(t, SpendOne(Copy(t)), event_code::kBenefitOfflineUpdate);
}

}  // namespace vonel
