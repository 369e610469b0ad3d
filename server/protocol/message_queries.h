// Decoders of the queries a terminal sends as actions:
//
//   G  pending on-line updates of a card        DecodeCardPendingRequest
//   8  the person's display message             DecodeMessageRequest
//   y  the person's templates and message       DecodeTemplateRequest
//
// Same contract as message_passages.h: kMessageOk, kMessageWrongIdentifier or
// kMessageTooShort (record left as it was); nothing outside the payload is read.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "server/protocol/message_layout.h"

namespace vonel {

struct CardPendingRequest {   // G
  std::string card;           // the 7 bytes as 14 hex characters
  std::string identifier;     // what is looked up: `card`, or "01010100000000" for all zeros
  uint32_t serial = 0;        // double word
  bool flag_present = false;  // false when the length is 12
  uint8_t flag = 0;           // 0 when absent
};

struct MessageRequest {  // 8
  std::string matricula;
  uint8_t request = 0;
  bool wants_message = false;  // bit 0; when clear the request is echoed back as it came
};

struct TemplateRequest {  // y
  std::string matricula;
  uint8_t request = 0;
  uint8_t selector = 0;        // bits 0-1: 1 first, 2 second, 3 both, 0 no template
  bool wants_message = false;  // bit 2
};

int32_t DecodeCardPendingRequest(std::span<const uint8_t> payload, CardPendingRequest* out);
int32_t DecodeMessageRequest(std::span<const uint8_t> payload, MessageRequest* out);
int32_t DecodeTemplateRequest(std::span<const uint8_t> payload, TemplateRequest* out);

}  // namespace vonel
