/*
 * Decodes the three query payloads a terminal sends. Each decoder runs CheckMessage for the
 * identifier and length, then reads its fields at fixed offsets. The record is built locally and
 * moved into *out only on success. The G query has an optional flag byte after its fixed part,
 * while the two person queries split their request byte into bits.
 */
#include "server/protocol/message_queries.h"

#include <utility>

#include "server/protocol/message_payload.h"

namespace vonel {

int32_t DecodeCardPendingRequest(std::span<const uint8_t> payload, CardPendingRequest* out) {
  namespace g = wire::card_pending;
  if (int32_t r = CheckMessage(payload, kIdCardPending, g::kFixedSize); r != kMessageOk) return r;
  const PayloadReader in(payload);
  CardPendingRequest req;
  req.card = in.Hex(g::kCard, g::kCardBytes);
  // An all-zero card is looked up under kZeroCardText, not under its own fourteen zeros.
  req.identifier =
      req.card == std::string(2 * g::kCardBytes, '0') ? std::string(g::kZeroCardText) : req.card;
  req.serial = in.DoubleWord(g::kSerial);
  // The flag is optional. A 12-byte payload has none, and the flag then reads as 0, not as the
  // 0xFF the reader gives past the end.
  req.flag_present = in.Has(g::kFlag, 1);
  req.flag = req.flag_present ? in.Byte(g::kFlag) : 0;
  *out = std::move(req);
  return kMessageOk;
}

int32_t DecodeMessageRequest(std::span<const uint8_t> payload, MessageRequest* out) {
  namespace q = wire::person_query;
  if (int32_t r = CheckMessage(payload, kIdMessageRequest, q::kFixedSize); r != kMessageOk) {
    return r;
  }
  const PayloadReader in(payload);
  MessageRequest req;
  req.matricula = in.Matricula(q::kMatricula);
  req.request = in.Byte(q::kRequest);
  req.wants_message = req.request & q::kWantsMessage;
  *out = std::move(req);
  return kMessageOk;
}

int32_t DecodeTemplateRequest(std::span<const uint8_t> payload, TemplateRequest* out) {
  namespace q = wire::person_query;
  if (int32_t r = CheckMessage(payload, kIdTemplateRequest, q::kFixedSize); r != kMessageOk) {
    return r;
  }
  const PayloadReader in(payload);
  TemplateRequest req;
  req.matricula = in.Matricula(q::kMatricula);
  req.request = in.Byte(q::kRequest);
  // Bits 0-1 choose the templates and bit 2 asks for the message as well, so 0x07 gives selector 3
  // with the message.
  req.selector = req.request & q::kTemplateSelectorMask;
  req.wants_message = req.request & q::kTemplateMessage;
  *out = std::move(req);
  return kMessageOk;
}

}  // namespace vonel
