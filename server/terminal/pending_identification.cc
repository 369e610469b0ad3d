/*
 * Serves a terminal's request for pending field updates through states that share the terminal's
 * CardPending and tr.retry1. TakeCardPending fills CardPending from the request. PendenciaOnline
 * reads what is pending and either sends the update answer, marking the pending-update reply as
 * awaited, or hands over to SemPendencia, which sends the no-pending answer and rests.
 * RespostaPendencia decodes the terminal's reply and writes its outcome back. A failing database
 * call returns with the state unchanged, so the machine reruns the routine while the counters
 * decide when to give up.
 */
#include "server/terminal/pending_identification.h"
#include "server/terminal/terminal_codes.h"

#include <cstdlib>
#include <string>

#include "server/access/event_records.h"
#include "server/db/db_status.h"
#include "server/protocol/card_updates.h"
#include "server/protocol/field_text.h"
#include "server/protocol/message_answers.h"
#include "server/protocol/message_queries.h"
#include "server/protocol/message_replies.h"
#include "server/terminal/action_machine.h"
#include "server/terminal/exchange.h"

namespace vonel {

namespace {

constexpr uint8_t kMaxRetries = 4;
constexpr uint8_t kMaxRefusals = 5;
// The update answer's fixed part: G, the card (7), the serial (4), the presence map (9).
constexpr size_t kUpdateAnswerFixed = 21;
// The event text written with the outcome: 19 when the request carried a nonzero flag, otherwise
// 16.
constexpr char kEventFlagged[] = "19";
constexpr char kEventPlain[] = "16";

// True only when text has exactly n characters, each a hexadecimal digit of either case.
bool HexText(std::string_view text, size_t n) {
  if (text.size() != n) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// A decimal serial number text; `otherwise` when it is not one.
uint32_t SerialOf(const std::string& text, uint32_t otherwise) {
  // At least one character, and digits only: "0042" gives 42, while "42A" or " 42" gives
  // `otherwise`.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return otherwise;
  return static_cast<uint32_t>(std::strtoull(text.c_str(), nullptr, 10));
}

// DDMMYYhhmmss of the database's clock, or zeros.
std::string DatabaseNow(Terminal& t) {
  uint8_t bcd[7];
  // Only the first six of the seven clock bytes become text. Any nonzero result from get_dh gives
  // twelve '0' characters.
  return t.db().get_dh(bcd) == 0 ? BytesToHex(bcd, 6) : std::string(12, '0');
}

}  // namespace

bool TakeCardPending(Terminal& t, std::span<const uint8_t> payload) {
  CardPendingRequest g;
  if (DecodeCardPendingRequest(payload, &g) != kMessageOk) return false;
  CardPending& p = t.card_pending;
  // Resetting the whole struct clears refusals and batch_serial left over from an earlier request.
  p = CardPending{};
  p.identifier = CheckedIdentifier(g.identifier, t.settings().valdh);
  if (t.settings().valdh) t.Log("teste ////resultado FINAL IDENTIFR = %s", p.identifier.c_str());
  p.serial = g.serial;
  // The flag counts only when the request carries the flag byte and that byte is nonzero.
  p.flagged = g.flag_present && g.flag != 0;
  return true;
}

void PendenciaOnline(Terminal& t) {
  TransactionRecord& tr = t.tr;
  CardPending& p = t.card_pending;
  t.Log("PendenciaOnline");
  // retry1 goes above 4 only after five failed reads, so the sixth visit falls back to the
  // no-pending answer.
  if (tr.retry1 > kMaxRetries) {
    tr.retry1 = 0;
    t.action.state = SemPendencia;
    return;
  }
  PendingIdentification found;
  const int32_t r =
      t.db().sqller_atupendon2(p.identifier, std::to_string(p.serial), t.end_ip(), &found);
  // A negative result is a failed read: the state stays and the routine runs again. A result of 0
  // means nothing is pending.
  if (r < 0) {
    ++tr.retry1;
    return;
  }
  tr.retry1 = 0;
  if (r == 0) {
    t.action.state = SemPendencia;
    return;
  }
  t.Log("CAMPOS = %s", found.campos.c_str());
  t.Log("VALORES = %s", found.valores.c_str());
  t.Log("IDENTIF = %s", found.identifs.c_str());
  const FieldUpdates updates =
      BuildFieldUpdates(found.campos, found.valores, kMaxPayload - kUpdateAnswerFixed);
  for (const std::string& line : updates.refused) t.Log("%s", line.c_str());
  if (updates.codes.empty()) {
    t.Log("Atualizacao sem campos a enviar, identificador %s", p.identifier.c_str());
    t.action.state = SemPendencia;
    return;
  }
  // The database's identifier is used as the card only when it is exactly 14 hex characters.
  // Otherwise the request's identifier stands.
  const std::string card = HexText(found.identifs, 14) ? found.identifs : p.identifier;
  // batch_serial keeps the database's serial text for RespostaPendencia. The numeric serial in the
  // answer falls back to the request's when that text is not decimal.
  p.batch_serial = found.identif;
  tr.answer_len = BuildPendingUpdateAnswer(card, SerialOf(found.identif, p.serial), updates.map,
                                           updates.values, tr.answer);
  if (tr.answer_len < 1) {
    t.Log("Atualizacao nao montada (%d), identificador %s", tr.answer_len, p.identifier.c_str());
    t.action.state = SemPendencia;
    return;
  }
  t.Log("Atualizacao pendencia online ..Num Serial %s", found.identif.c_str());
  // Set before the answer goes out. RespostaPendencia restores kAccess as soon as it runs.
  t.awaited_reply = AwaitedReply::kPendingUpdate;
  SendAnswer(t, PrepRecAcaoNodar);
}

void SemPendencia(Terminal& t) {
  TransactionRecord& tr = t.tr;
  tr.answer_len = BuildNoPendingAnswer(t.card_pending.serial, tr.answer);
  t.Log("Atualizacao SEM pendencia online ..Num Serial %s",
        std::to_string(t.card_pending.serial).c_str());
  SendAnswer(t, EstRepouso);
}

void RespostaPendencia(Terminal& t) {
  TransactionRecord& tr = t.tr;
  CardPending& p = t.card_pending;
  // Restored first, so a reply that fails to decode also leaves kAccess awaited.
  t.awaited_reply = AwaitedReply::kAccess;
  PendingResult h;
  if (DecodePendingResult(std::span<const uint8_t>(tr.answer, static_cast<size_t>(tr.answer_len)),
                          &h) != kMessageOk) {
    AvisaCpbb(t, notice_code::kUnexpectedReply, EstRepouso);
    return;
  }
  t.Log("Tentativa atualizacao pendon001");
  // This check follows the decode, so each rerun decodes the same reply again before giving up.
  if (tr.retry1 > kMaxRetries) {
    tr.retry1 = 0;
    t.event_code.store(event_code::kPendingAnswer);
    AvisaCpbb(t, notice_code::kUpdate, WarmStart);
    return;
  }
  // The single result byte is written as hex text for the database.
  const std::string resp = BytesToHex(&h.result, 1);
  const std::string now = DatabaseNow(t);
  PendingUpdateAnswer answer;
  answer.resp = resp;
  answer.n_serial = p.batch_serial;
  answer.end_ip = t.end_ip();
  answer.livre = h.free_online;
  answer.data_cod = p.identifier;
  answer.data_fim = now;
  answer.evento = p.flagged ? kEventFlagged : kEventPlain;
  const int32_t r = t.db().sqlatu_atupendon(answer);
  if (r == 0) {
    t.Log("Atualizacao pendon001 ok");
    tr.retry1 = 0;
    t.action.state = EstRepouso;
  } else if (r == kResultFailed) {
    if (++p.refusals >= kMaxRefusals) {
      p.refusals = 0;
      t.event_code.store(event_code::kPendingRefused);
      AvisaCpbb(t, notice_code::kUpdate, WarmStart);
    }
  } else {
    ++tr.retry1;
  }
}

}  // namespace vonel
