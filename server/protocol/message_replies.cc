#include "server/protocol/message_replies.h"

#include <utility>

#include "server/protocol/message_payload.h"

namespace vonel {

namespace {

// Items of a W from offset 10: 0xFC and its 6-byte identifier; on a long reply any other
// byte starts a coordinate block. Reading ends at 0xFF, at the end of the payload, at a
// byte that is neither, or at a coordinate block that does not fit.
void ReadPassageItems(const PayloadReader& in, PassageResult* res) {
  namespace w = wire::passage_result;
  const size_t n = in.size();
  size_t pos = w::kTail;
  while (pos < n && in.Byte(pos) != kItemListEnd) {
    if (in.Byte(pos) == kTagIdentifier) {
      if (!in.Has(pos + 1, w::kTaggedIdentifierBytes)) return;  // cut short: no identifier
      res->identifier = in.Hex(pos + 1, w::kTaggedIdentifierBytes);
      pos += 1 + w::kTaggedIdentifierBytes;
      continue;
    }
    if (n <= w::kCoordinatesAbove) return;
    res->coordinates = ReadCoordinates(in, pos);
    if (!res->coordinates.present) return;
    pos += kCoordinateBlock;
    if (n == w::kCoordinatesAndIdentifier) {
      if (in.Has(pos, w::kIdentifierBytes)) res->identifier = in.Hex(pos, w::kIdentifierBytes);
      return;
    }
  }
}

}  // namespace

int32_t DecodePassageResult(std::span<const uint8_t> payload, PassageResult* out) {
  namespace w = wire::passage_result;
  if (int32_t r = CheckMessage(payload, kIdPassageResult, w::kFixedSize); r != kMessageOk) {
    return r;
  }
  const PayloadReader in(payload);
  const size_t n = payload.size();
  PassageResult res;
  const uint8_t transaction = in.Byte(w::kTransaction);
  res.exit = transaction & kTransactionExit;
  res.transaction_code = transaction & kTransactionCodeMask;
  res.time = in.Time(w::kHourMinute, w::kDate, 0);
  res.position_counter = in.Byte(w::kPositionCounter);
  res.access_column = in.Byte(w::kAccessColumn) & kAccessColumnMask;
  res.reader_present = n > w::kReader;
  res.reader = res.reader_present ? in.Byte(w::kReader) : 0;
  if (n == w::kWithIdentifier) {
    res.identifier = in.Hex(w::kTail, w::kIdentifierBytes);
  } else if (n > w::kItemsAbove) {
    ReadPassageItems(in, &res);
  }
  *out = std::move(res);
  return kMessageOk;
}

int32_t DecodePendingResult(std::span<const uint8_t> payload, PendingResult* out) {
  namespace h = wire::pending_result;
  if (int32_t r = CheckMessage(payload, kIdPendingResult, h::kFixedSize); r != kMessageOk) {
    return r;
  }
  const PayloadReader in(payload);
  out->result = in.Byte(h::kResult);
  out->free_online = in.Word(h::kFreeOnline);
  out->free_offline = in.Word(h::kFreeOffline);
  return kMessageOk;
}

int32_t DecodeRepeatRequest(std::span<const uint8_t> payload) {
  return CheckMessage(payload, kIdRepeatRequest, 1);
}

}  // namespace vonel
