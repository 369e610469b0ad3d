// Builders of the server's answers in the consultation exchange:
//
//   Z  acknowledgement                          BuildAcknowledgement
//   Y  access answer, full form                 BuildAccessAnswer
//   Y  short forms (refused, unknown, blocked)  BuildShortAccessAnswer, BuildRefusalAnswer,
//                                               BuildUnknownPersonAnswer
//   Y  benefit answer                           BuildBenefitAnswer
//   Y  repeat answer (to })                     BuildRepeatAnswer
//   J  decision answer (to I)                   BuildDecisionAnswer
//   y  templates and message (to y)             BuildTemplateAnswer
//   G  card without pending updates             BuildNoPendingAnswer
//   G  card with pending updates                BuildPendingUpdateAnswer
//   8  display message (to 8)                   BuildMessageAnswer
//
// Every builder writes the payload into `out` (at most kMaxPayload bytes are used) and
// returns its length, kMessageBadInput when an input is outside what the layout can
// carry, or kMessageNoRoom when `out` is too small. The decision values (flag bytes,
// position, trailer) are the access decision's; the builders place them and add what
// the layout fixes. A display message is always 32 characters: a longer text is cut, a
// shorter one padded with blanks. A `8` request that does not ask for the message is
// answered by sending the request back unchanged; that needs no builder.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "server/protocol/message_layout.h"

namespace vonel {

// The position byte of a Y answer: the two position characters of the person's access
// record read as one hex byte ("99" gives 0x99, "03" gives 0x03).
uint8_t PositionByte(char high, char low);

int32_t BuildAcknowledgement(std::span<uint8_t> out);

struct AccessAnswer {
  uint8_t flags1 = 0;                   // decision flags 1: situation code and rule results
  uint8_t flags2 = 0;                   // decision flags 2
  uint8_t position = 0;                 // see PositionByte
  uint8_t decision_bits = 0;            // bits 4-7 of the block flags; bits 0-3 follow the blocks
  std::optional<std::string_view> pin;  // 6 digits, sent as 3 BCD bytes
  std::optional<std::string_view> message;  // display message
  char template_family = '0';               // gives the size of the template blocks
  bool first_template = false;
  std::span<const uint8_t> first_area;  // at least AccessTemplateBlockSize(family) bytes
  bool second_template = false;
  std::span<const uint8_t> second_area;
  std::optional<uint8_t> template_level;  // present whenever templates were wanted
  uint8_t trailer = 0;                    // trailer flags
};

// Full answer: Y, flags 1, flags 2, position, block flags, the blocks whose flags are set
// (PIN, message, first and second template; a family without templates sends an empty
// block with the flag set), the template level when given, and the trailer byte.
int32_t BuildAccessAnswer(const AccessAnswer& answer, std::span<uint8_t> out);

// Short answer: Y, flags 1, flags 2, position, block flags; with `pin`, block flag bit 0
// and three zero bytes in place of the PIN (length 8 instead of 5).
int32_t BuildShortAccessAnswer(uint8_t flags1, uint8_t flags2, uint8_t position, bool pin,
                               std::span<uint8_t> out);
// Refused before the rules: flags 1 = the situation code, flags 2 = 0x80, position 0.
int32_t BuildRefusalAnswer(uint8_t situation, bool pin, std::span<uint8_t> out);
// Person not registered, after the black-list check: flags 1 = 0x30 + 8 x listed + the
// situation code (2 when not listed, 0 when listed), flags 2 = 0, position 0x99.
int32_t BuildUnknownPersonAnswer(bool listed, bool pin, std::span<uint8_t> out);

// Benefit answer: Y, flags 1, 0x80, 0x00, 0x00, 0x90.
int32_t BuildBenefitAnswer(uint8_t flags1, std::span<uint8_t> out);

// Repeat answer: Y followed by the first 413 bytes of `block` (the person's second
// template block); kMessageBadInput when `block` is shorter.
int32_t BuildRepeatAnswer(std::span<const uint8_t> block, std::span<uint8_t> out);

// J, the decision code, flags (bit 0: a message follows), then the message if any.
int32_t BuildDecisionAnswer(uint8_t decision_code, std::optional<std::string_view> message,
                            std::span<uint8_t> out);

struct TemplateAnswer {
  uint8_t selector = 0;        // 0..3, echoed in byte 1
  char template_family = '0';  // block size: QueryTemplateBlockSize(family)
  // The blocks in the order they are sent: one for selector 1 or 2, two for selector 3.
  std::span<const uint8_t> first_block;
  std::span<const uint8_t> second_block;
  std::optional<std::string_view> message;  // adds bit 2 to byte 1
};

// y, selector plus bit 2 when a message is included, the blocks, then the message.
int32_t BuildTemplateAnswer(const TemplateAnswer& answer, std::span<uint8_t> out);

// G, the card serial number, "SEMPENDENCIA" (17 bytes).
int32_t BuildNoPendingAnswer(uint32_t serial, std::span<uint8_t> out);

// G, the card identifier (14 hex characters as 7 bytes), the serial number, the 9-byte
// update header and the update bytes (21 + n bytes).
int32_t BuildPendingUpdateAnswer(std::string_view card_hex, uint32_t serial,
                                 std::span<const uint8_t> header, std::span<const uint8_t> updates,
                                 std::span<uint8_t> out);

// 8, then 1 and the 32-character message, or 0 when the person has no message.
int32_t BuildMessageAnswer(std::optional<std::string_view> message, std::span<uint8_t> out);

}  // namespace vonel
