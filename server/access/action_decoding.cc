#include "server/access/action_decoding.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "server/access/access_codes.h"
#include "server/access/calendar.h"
#include "server/protocol/message_passages.h"

namespace vonel {

namespace {

template <size_t N>
void CopyText(const std::string& text, char (&out)[N]) {
  // Text longer than the array is cut to N-1 characters, and the terminator is always written, so
  // empty text gives "".
  const size_t n = std::min(text.size(), N - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

void SetMatricula(const std::string& matricula, TransactionRecord* tr) {
  CopyText(matricula, tr->matricula);
  // Both copies hold the same text at decode time.
  CopyText(matricula, tr->received_matricula);
}

void SetItems(const RequestItems& items, TransactionRecord* tr) {
  tr->request_event = items.event;
  tr->auxiliary = items.auxiliary;
  tr->marker_a2 = items.marker_a2;
  tr->vehicle_present = items.vehicle_present;
  CopyText(items.vehicle, tr->vehicle);
}

// Uploaded records carry no weekday; the rules that read one get the date's.
uint8_t WeekdayOfDate(const PassageTime& t) {
  return static_cast<uint8_t>(WeekdayOf(PassageCivil(t)));
}

}  // namespace

void ResetRequest(TransactionRecord* tr) {
  // A default-built record supplies every cleared field: for example status1 0, answer_len 0, an
  // empty matrícula and function_code 0xFF.
  TransactionRecord fresh;
  fresh.command_number = tr->command_number;
  fresh.expected_code = tr->expected_code;
  fresh.command_length = tr->command_length;
  std::memcpy(fresh.command, tr->command, sizeof fresh.command);
  std::memcpy(fresh.command_notice_text, tr->command_notice_text, sizeof fresh.command_notice_text);
  fresh.retry1 = tr->retry1;
  fresh.retry2 = tr->retry2;
  fresh.notice_code = tr->notice_code;
  fresh.consult_failures = tr->consult_failures;
  *tr = fresh;
}

int32_t TakeConsultation(std::span<const uint8_t> payload, TransactionRecord* tr) {
  ConsultationRequest v;
  if (int32_t r = DecodeConsultation(payload, &v); r != kMessageOk) return r;
  tr->request_id = kIdConsultation;
  SetMatricula(v.matricula, tr);
  tr->request_flags = v.flags;
  tr->passage_time = v.time;
  tr->pin_present = v.pin_wanted;
  tr->meal_request = v.meal_request;
  tr->second_block_wanted = v.biometric ? 1 : 0;
  tr->direction = v.exit ? 1 : 0;
  tr->templates_wanted = v.templates_wanted;
  SetItems(v.items, tr);
  tr->function_code = v.items.function_code;
  return kMessageOk;
}

int32_t TakeIdentification(std::span<const uint8_t> payload, TransactionRecord* tr) {
  IdentificationRequest i;
  if (int32_t r = DecodeIdentification(payload, &i); r != kMessageOk) return r;
  tr->request_id = kIdIdentification;
  SetMatricula(i.matricula, tr);
  tr->request_flags = i.flags;
  tr->passage_time = i.time;
  tr->pin_present = i.pin_present;
  tr->meal_request = i.meal_request;
  tr->chk_function = i.check_function;
  tr->direction = i.exit ? 1 : 0;
  tr->templates_wanted = i.templates_wanted;
  // Each chk_ field receives its own bit of the checks byte; bits 0x20, 0x40 and 0x80 have no
  // named constant.
  tr->chk_position = i.checks & kCheckPosition;
  tr->chk_period = i.checks & kCheckDateRange;
  tr->chk_validity = i.checks & kCheckValidity;
  tr->chk_groups = i.checks & kCheckGroups;
  tr->chk_band = i.checks & kCheckTimeBand;
  tr->chk_restriction = i.checks & 0x20;
  tr->chk_update_position = i.checks & 0x40;
  tr->chk_group_window = i.checks & 0x80;
  tr->function_code = i.function_code;
  tr->terminal_position = i.position_counter;
  tr->access_column = i.access_column;
  // Without a PIN, pin_entered keeps its previous contents.
  if (i.pin_present) CopyText(i.pin, tr->pin_entered);
  SetItems(i.items, tr);
  return kMessageOk;
}

namespace {

// What an uploaded passage (K or O) carries alike: the terminal decided it off line, so
// the access code comes from its own transaction code and column.
template <typename Upload>
void TakeStoredPassage(uint8_t request_id, const Upload& u, TransactionRecord* tr) {
  tr->request_id = request_id;
  SetMatricula(u.matricula, tr);
  tr->passage_time = u.time;
  // The decoded weekday is replaced by the date's, on the 1 (Sunday) to 7 scale of WeekdayOf.
  tr->passage_time.weekday = WeekdayOfDate(u.time);
  tr->direction = u.exit ? 1 : 0;
  tr->access_column = u.access_column;
  tr->transaction_code = StoredAccessCode(LookupAccessCode(u.transaction_code, u.access_column));
  // Both code fields carry the same mapped value.
  tr->access_code = tr->transaction_code;
  SetItems(u.items, tr);
  // This runs after SetItems so that the reader byte replaces the items' auxiliary value.
  tr->auxiliary = u.reader;
}

}  // namespace

int32_t TakeOfflineTransaction(std::span<const uint8_t> payload, TransactionRecord* tr) {
  OfflineTransaction k;
  if (int32_t r = DecodeOfflineTransaction(payload, &k); r != kMessageOk) return r;
  TakeStoredPassage(kIdOfflineTransaction, k, tr);
  // Set after TakeStoredPassage, so the K's own event overrides the items' event.
  tr->request_event = k.event;
  // The move comes last because every field above is read from k.
  tr->offline_transaction = std::move(k);
  return kMessageOk;
}

int32_t TakeOfflineRecord(std::span<const uint8_t> payload, TransactionRecord* tr) {
  OfflineRecord o;
  if (int32_t r = DecodeOfflineRecord(payload, &o); r != kMessageOk) return r;
  TakeStoredPassage(kIdOfflineRecord, o, tr);
  tr->offline_record = std::move(o);
  return kMessageOk;
}

}  // namespace vonel
