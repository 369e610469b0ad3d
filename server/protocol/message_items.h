// The optional tagged items that follow the fixed part of a request.
//
// An item list starts at a fixed offset and ends at the first byte 0xFF or at the end of
// the payload, whichever comes first. Each item starts with a tag byte; the tags a
// message accepts are given as a set of kAccept* bits (message_layout.h). What a byte
// that is not an accepted tag does depends on the message: it ends the list (most
// messages), is taken as a one-byte function code (V), or is skipped (F). An item whose
// value runs past the end of the payload reads 0xFF for the missing bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "server/protocol/message_layout.h"
#include "server/protocol/message_payload.h"

namespace vonel {

enum class UnknownItem { kEndsList, kFunctionCode, kSkipped };

// What the items of a request carried; fields keep their defaults when absent. A tag
// that occurs twice leaves the later value.
struct RequestItems {
  uint8_t event = kDefaultEvent;                 // 0xFA
  uint8_t function_code = kDefaultFunctionCode;  // V: a byte that is not a tag
  uint8_t auxiliary = 0;                         // 0xFE
  bool marker_a2 = false;                        // 0xA2
  bool vehicle_present = false;                  // 0xFB
  std::string vehicle;                           // 12 hex characters
  bool aux_inputs_present = false;               // 0xC0
  uint8_t aux_inputs = 0;
};

// The coordinate block of O and W: 17 ASCII characters and a number byte.
struct Coordinates {
  bool present = false;
  std::string text;  // 17 characters as received
  uint8_t number = 0;
};

// The block at `offset`; absent unless all 18 bytes lie inside the payload.
Coordinates ReadCoordinates(const PayloadReader& reader, size_t offset);

// Reads the items from `start` into `items` (which keeps what it held for absent tags).
void ScanRequestItems(const PayloadReader& reader, size_t start, uint8_t accepted,
                      UnknownItem unknown, RequestItems* items);

}  // namespace vonel
