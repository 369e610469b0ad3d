// Decoders of the replies a terminal sends inside a consultation exchange:
//
//   W  passage confirmation after a Y answer   DecodePassageResult
//   H  result of the updates of a G answer     DecodePendingResult
//   }  repeat request for the long Y answer    DecodeRepeatRequest
//
// Same contract as message_passages.h: kMessageOk, kMessageWrongIdentifier or
// kMessageTooShort (record left as it was); nothing outside the payload is read.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "server/protocol/message_items.h"
#include "server/protocol/message_layout.h"

namespace vonel {

struct PassageResult {  // W
  bool exit = false;
  uint8_t transaction_code = 0;  // what the terminal did, bits 0-6 of byte 1
  PassageTime time;              // no weekday
  uint8_t position_counter = 0;  // BCD
  uint8_t access_column = 0;     // bits 0-5 of byte 8
  bool reader_present = false;   // false when the length is below 10
  uint8_t reader = 0;            // 0 when absent
  // Extra identifier: 8 hex characters (length 14, or after the coordinates at length
  // 32) or 12 hex characters (item 0xFC); empty when none. A later one replaces an
  // earlier one.
  std::string identifier;
  Coordinates coordinates;  // lengths above 27
};

struct PendingResult {  // H
  uint8_t result = 0;
  uint16_t free_online = 0;
  uint16_t free_offline = 0;
};

int32_t DecodePassageResult(std::span<const uint8_t> payload, PassageResult* out);
int32_t DecodePendingResult(std::span<const uint8_t> payload, PendingResult* out);
// The repeat request carries nothing but its identifier.
int32_t DecodeRepeatRequest(std::span<const uint8_t> payload);

}  // namespace vonel
