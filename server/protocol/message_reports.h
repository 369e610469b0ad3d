// Decoders of the reports a terminal sends as actions:
//
//   E  emergency                                DecodeEmergency
//   F  state of the 24 inputs                   DecodeInputStates
//   L  smart-card update report                 DecodeCardUpdateReport
//   7  free positions of the pending list       DecodePendingCounts
//   T  biometric enrolment at the terminal      DecodeEnrolment
//
// Same contract as message_passages.h: kMessageOk, kMessageWrongIdentifier or
// kMessageTooShort (record left as it was); nothing outside the payload is read.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "server/protocol/message_layout.h"

namespace vonel {

struct Emergency {        // E
  uint8_t point = 0;      // low nibble of byte 1
  char point_hex = '0';   // the point as one hex character
  uint8_t kind_byte = 0;  // byte 6 as received
  uint8_t kind = 0;       // 1..4, or 5 for any other byte
  PassageTime time;       // no weekday
};

struct InputStates {                // F
  bool three_bit = false;           // false: the 14-byte form, one bit per input
  std::vector<uint8_t> states;      // 3 bytes (one bit per input) or 9 (three bits per input)
  std::vector<uint8_t> second;      // 3 bytes, one bit per input
  std::string date;                 // 6 hex characters
  std::string time;                 // 6 hex characters
  uint8_t extra = 0;                // bit 4 and bit 0: one more state for each set
  bool aux_inputs_present = false;  // item 0xC0 (three-bit form only)
  uint8_t aux_inputs = 0;
};

struct CardUpdateReport {   // L
  std::string card;         // 14 hex characters
  uint32_t number = 0;      // double word of bytes 8-11
  std::string number_text;  // the same as 10 decimal digits, zero-padded
  std::string date;         // 6 hex characters
  std::string time;         // 4 hex characters
  bool flag_present = false;
  bool expired = false;  // the flag byte is present and not zero
  bool count_present = false;
  uint16_t count = 1;  // 1 when absent
};

struct PendingCounts {  // 7
  uint16_t first = 0;
  bool second_present = false;
  uint16_t second = 1;  // 1 when absent
};

struct Enrolment {  // T
  std::string matricula;
  uint8_t parameter = 0;       // template parameter byte (byte 8)
  std::vector<uint8_t> templ;  // EnrolmentTemplateSize(family) bytes from offset 9
};

int32_t DecodeEmergency(std::span<const uint8_t> payload, Emergency* out);
// Length 14: the one-bit form; 20 or more: the three-bit form; anything else is short.
int32_t DecodeInputStates(std::span<const uint8_t> payload, InputStates* out);
int32_t DecodeCardUpdateReport(std::span<const uint8_t> payload, CardUpdateReport* out);
int32_t DecodePendingCounts(std::span<const uint8_t> payload, PendingCounts* out);
// `family` is the terminal's template family character; the template must be whole.
int32_t DecodeEnrolment(std::span<const uint8_t> payload, char family, Enrolment* out);

}  // namespace vonel
