/*
 * Turns the four passage payloads a terminal sends into their records. Each decoder first runs
 * CheckMessage on the identifier and the fixed-part length. It then reads the fixed fields through
 * a PayloadReader at offsets from its wire namespace. The optional tail goes to ScanRequestItems,
 * with the message's own tag table and its own rule for unknown bytes. Every record is built in a
 * local and moved into *out only on the success path, so any early return leaves the caller's
 * record as it was.
 */
#include "server/protocol/message_passages.h"

#include <utility>

#include "server/protocol/message_payload.h"

namespace vonel {

int32_t DecodeConsultation(std::span<const uint8_t> payload, ConsultationRequest* out) {
  namespace v = wire::consultation;
  if (int32_t r = CheckMessage(payload, kIdConsultation, v::kFixedSize); r != kMessageOk) {
    return r;
  }
  const PayloadReader in(payload);
  ConsultationRequest req;
  req.matricula = in.Matricula(v::kMatricula);
  req.flags = in.Byte(v::kFlags);
  req.pin_wanted = req.flags & kFlagPin;
  req.meal_request = req.flags & kFlagMeal;
  req.biometric = req.flags & kFlagBiometric;
  req.exit = req.flags & kFlagExit;
  req.templates_wanted = req.flags & kFlagTemplates;
  // The weekday is not a byte of its own but the masked part of the request flags: flags 0xDD give
  // weekday 5 and 0x22 give 2. The date follows the hour and minute directly, two bytes after
  // kTime.
  req.time = in.Time(v::kTime, v::kTime + 2, req.flags & kFlagWeekdayMask);
  // Consultation is the one decoder whose unknown item bytes become the function code instead of
  // ending the list. A later unknown byte replaces an earlier one.
  ScanRequestItems(in, v::kItems, kConsultationTags, UnknownItem::kFunctionCode, &req.items);
  *out = std::move(req);
  return kMessageOk;
}

int32_t DecodeIdentification(std::span<const uint8_t> payload, IdentificationRequest* out) {
  namespace i = wire::identification;
  if (int32_t r = CheckMessage(payload, kIdIdentification, i::kFixedSize); r != kMessageOk) {
    return r;
  }
  const PayloadReader in(payload);
  IdentificationRequest req;
  // The flags are read first because the PIN bit decides how long the payload must be.
  req.flags = in.Byte(i::kFlags);
  req.pin_present = req.flags & kFlagPin;
  // A second length check is needed here. With the PIN bit set the fixed part grows by the PIN
  // bytes, so a payload that ends inside them is refused before anything reaches *out.
  if (req.pin_present && payload.size() < i::kFixedSizeWithPin) return kMessageTooShort;
  req.matricula = in.Matricula(i::kMatricula);
  req.meal_request = req.flags & kFlagMeal;
  req.check_function = req.flags & kFlagCheckFunction;
  req.exit = req.flags & kFlagExit;
  req.templates_wanted = req.flags & kFlagTemplates;
  req.checks = in.Byte(i::kChecks);
  req.time = in.Time(i::kTime, i::kTime + 2, req.flags & kFlagWeekdayMask);
  req.function_code = in.Byte(i::kFunctionCode);
  req.position_counter = in.Byte(i::kPositionCounter);
  req.access_column = in.Byte(i::kAccessColumn);
  // Without a PIN the field is six NUL characters, not an empty string, so it has the same length
  // as a received PIN.
  req.pin = req.pin_present ? in.Hex(i::kPin, i::kPinBytes) : std::string(6, '\0');
  // Items follow the PIN when there is one and otherwise start right after the access column. Here
  // an unknown byte ends the list.
  ScanRequestItems(in, req.pin_present ? i::kItemsAfterPin : i::kItems, kIdentificationTags,
                   UnknownItem::kEndsList, &req.items);
  *out = std::move(req);
  return kMessageOk;
}

int32_t DecodeOfflineTransaction(std::span<const uint8_t> payload, OfflineTransaction* out) {
  namespace k = wire::offline_transaction;
  if (int32_t r = CheckMessage(payload, kIdOfflineTransaction, k::kFixedSize); r != kMessageOk) {
    return r;
  }
  const PayloadReader in(payload);
  OfflineTransaction rec;
  // One byte carries both the direction bit and the decision code. For 0x85 the exit bit is set
  // and the code is 5.
  const uint8_t transaction = in.Byte(k::kTransaction);
  rec.exit = transaction & kTransactionExit;
  rec.transaction_code = transaction & kTransactionCodeMask;
  // Hour-minute and date lie apart here, with the event byte between them, so the two offsets are
  // passed separately and the weekday is fixed at 0.
  rec.time = in.Time(k::kHourMinute, k::kDate, 0);
  rec.event = in.Byte(k::kEvent);
  rec.zone = in.Byte(k::kZone);
  // Only the low six bits are the access column, so 0xC7 reads as 7.
  rec.access_column = in.Byte(k::kAccessColumn) & kAccessColumnMask;
  rec.reader = in.Byte(k::kReader);
  rec.matricula = in.Matricula(k::kMatricula);
  rec.byte17 = in.Byte(k::kByte17);
  // The raw byte is kept beside the derived flag, so values other than the compared one stay
  // visible to the caller.
  rec.benefit_terminal = rec.byte17 == k::kBenefitTerminal;
  rec.byte18 = in.Byte(k::kByte18);
  rec.byte19 = in.Byte(k::kByte19);
  rec.consult_anyway = rec.byte19 == k::kConsultAnyway;
  rec.byte20 = in.Byte(k::kByte20);
  ScanRequestItems(in, k::kItems, kOfflineTransactionTags, UnknownItem::kEndsList, &rec.items);
  *out = std::move(rec);
  return kMessageOk;
}

int32_t DecodeOfflineRecord(std::span<const uint8_t> payload, OfflineRecord* out) {
  namespace o = wire::offline_record;
  if (int32_t r = CheckMessage(payload, kIdOfflineRecord, o::kFixedSize); r != kMessageOk) {
    return r;
  }
  const PayloadReader in(payload);
  const size_t n = payload.size();
  OfflineRecord rec;
  rec.matricula = in.Matricula(o::kMatricula);
  rec.time = in.Time(o::kHourMinute, o::kDate, 0);
  const uint8_t transaction = in.Byte(o::kTransaction);
  rec.exit = transaction & kTransactionExit;
  rec.transaction_code = transaction & kTransactionCodeMask;
  rec.access_column = in.Byte(o::kAccessColumn) & kAccessColumnMask;
  rec.reader = in.Byte(o::kReader);

  // The total length tells what follows the fixed part.
  if (n == o::kWithIdentifier) {
    rec.identifier = in.Hex(o::kTail, o::kIdentifierBytes);
  } else if (n == o::kWithCoordinates || n == o::kWithCoordinatesAndIdentifier) {
    // Both coordinate lengths put the coordinates at the start of the tail. The identifier, when
    // present, follows the whole coordinate block.
    rec.coordinates = ReadCoordinates(in, o::kTail);
    if (n == o::kWithCoordinatesAndIdentifier) {
      rec.identifier = in.Hex(o::kTail + kCoordinateBlock, o::kIdentifierBytes);
    }
  } else if (n > o::kFixedSize) {
    ScanRequestItems(in, o::kTail, kOfflineRecordTags, UnknownItem::kEndsList, &rec.items);
  }
  // Where the record carries items, a 0xFA just before the last byte makes the last byte
  // the event. The fixed variants carry binary identifiers and coordinate text instead,
  // whose bytes are no tags.
  const bool fixed_variant =
      n == o::kWithIdentifier || n == o::kWithCoordinates || n == o::kWithCoordinatesAndIdentifier;
  // Here n is at least the fixed size plus one, so n - 2 stays inside the payload. For a 16-byte
  // record that index is the reader byte itself, so a reader of 0xFA makes the single tail byte
  // the event.
  if (n > o::kFixedSize && !fixed_variant && payload[n - 2] == kTagEvent) {
    rec.items.event = payload[n - 1];
  }
  *out = std::move(rec);
  return kMessageOk;
}

}  // namespace vonel
