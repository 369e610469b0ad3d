/*
 * Builds each server answer payload by writing its bytes in layout order through a PayloadWriter
 * over the caller's buffer and returning what Finish gives. Inputs the layout cannot carry return
 * kMessageBadInput at once, leaving whatever was already written in out unused. PutBlock copies
 * fixed-size template blocks for the access, repeat and template answers, and the refusal and
 * unknown-person forms reuse BuildShortAccessAnswer.
 */
#include "server/protocol/message_answers.h"

#include "server/protocol/conversions.h"
#include "server/protocol/message_payload.h"

namespace vonel {

namespace {

constexpr char kPad = ' ';

// Writes one template block of `size` bytes taken from `area`; false when it is short.
bool PutBlock(PayloadWriter& w, std::span<const uint8_t> area, size_t size) {
  // A longer area is cut to its first size bytes; a shorter one fails instead of being read past
  // its end.
  if (area.size() < size) return false;
  w.Bytes(area.first(size));
  return true;
}

}  // namespace

uint8_t PositionByte(char high, char low) {
  const char text[2] = {high, low};
  uint8_t value = 0;
  HexToBytes(text, 1, &value);
  return value;
}

int32_t BuildAcknowledgement(std::span<uint8_t> out) {
  PayloadWriter w(out);
  w.Byte(kIdAcknowledgement);
  return w.Finish();
}

int32_t BuildAccessAnswer(const AccessAnswer& a, std::span<uint8_t> out) {
  namespace y = wire::access_answer;
  // The PIN text must hold two characters per byte, so "12345" fails here before anything is
  // written.
  if (a.pin && a.pin->size() != 2 * y::kPinBytes) return kMessageBadInput;
  // Only the bits under kBlockDecisionBits are kept (0xFF becomes 0xF0 in the tests); the low bits
  // are then set from the blocks that are present.
  uint8_t block_flags = a.decision_bits & kBlockDecisionBits;
  if (a.pin) block_flags |= kBlockPin;
  if (a.message) block_flags |= kBlockMessage;
  if (a.first_template) block_flags |= kBlockFirstTemplate;
  if (a.second_template) block_flags |= kBlockSecondTemplate;

  PayloadWriter w(out);
  w.Byte(kIdAccessAnswer);
  w.Byte(a.flags1);
  w.Byte(a.flags2);
  w.Byte(a.position);
  w.Byte(block_flags);
  // The PIN goes as hex text packed into bytes: "012345" becomes 0x01 0x23 0x45.
  if (a.pin) w.HexText(*a.pin);
  if (a.message) w.Text(*a.message, kMessageTextSize, kPad);
  // One size serves both blocks; a family whose size is 0 still has its flag set and writes no
  // bytes.
  const size_t block = AccessTemplateBlockSize(a.template_family);
  if (a.first_template && !PutBlock(w, a.first_area, block)) return kMessageBadInput;
  if (a.second_template && !PutBlock(w, a.second_area, block)) return kMessageBadInput;
  // The level byte depends only on template_level being set, not on the template flags.
  if (a.template_level) w.Byte(*a.template_level);
  w.Byte(a.trailer);
  return w.Finish();
}

int32_t BuildShortAccessAnswer(uint8_t flags1, uint8_t flags2, uint8_t position, bool pin,
                               std::span<uint8_t> out) {
  PayloadWriter w(out);
  w.Byte(kIdAccessAnswer);
  w.Byte(flags1);
  w.Byte(flags2);
  w.Byte(position);
  w.Byte(pin ? kBlockPin : 0);
  if (pin) {
    // The count of zero bytes follows kPinBytes, the same length a real PIN takes in
    // BuildAccessAnswer.
    for (size_t i = 0; i < wire::access_answer::kPinBytes; ++i) w.Byte(0);
  }
  return w.Finish();
}

int32_t BuildRefusalAnswer(uint8_t situation, bool pin, std::span<uint8_t> out) {
  return BuildShortAccessAnswer(situation, wire::access_answer::kRefusedFlags2, 0, pin, out);
}

int32_t BuildUnknownPersonAnswer(bool listed, bool pin, std::span<uint8_t> out) {
  const uint8_t situation = listed ? 0 : 2;
  // Worked: listed gives situation 0 and 0x30 + 8 + 0 = 0x38; not listed gives situation 2 and
  // 0x30 + 0 + 2 = 0x32.
  const uint8_t flags1 = static_cast<uint8_t>(0x30 + (listed ? 8 : 0) + situation);
  return BuildShortAccessAnswer(flags1, 0, wire::access_answer::kUnknownPosition, pin, out);
}

int32_t BuildBenefitAnswer(uint8_t flags1, std::span<uint8_t> out) {
  PayloadWriter w(out);
  w.Byte(kIdAccessAnswer);
  w.Byte(flags1);
  w.Byte(wire::access_answer::kRefusedFlags2);
  w.Byte(0x00);
  w.Byte(0x00);
  w.Byte(0x90);
  return w.Finish();
}

int32_t BuildRepeatAnswer(std::span<const uint8_t> block, std::span<uint8_t> out) {
  PayloadWriter w(out);
  w.Byte(kIdAccessAnswer);
  // Only kRepeatBlock bytes are sent even from a longer block, so a 500-byte block yields a
  // 414-byte answer.
  if (!PutBlock(w, block, wire::access_answer::kRepeatBlock)) return kMessageBadInput;
  return w.Finish();
}

int32_t BuildDecisionAnswer(uint8_t decision_code, std::optional<std::string_view> message,
                            std::span<uint8_t> out) {
  PayloadWriter w(out);
  w.Byte(kIdDecisionAnswer);
  w.Byte(decision_code);
  w.Byte(message ? wire::decision_answer::kMessageFollows : 0);
  if (message) w.Text(*message, kMessageTextSize, kPad);
  return w.Finish();
}

int32_t BuildTemplateAnswer(const TemplateAnswer& a, std::span<uint8_t> out) {
  // A selector beyond kTemplateSelectorMask is refused (the tests reject 4).
  if (a.selector > wire::person_query::kTemplateSelectorMask) return kMessageBadInput;
  const size_t block = QueryTemplateBlockSize(a.template_family);
  // Selector 0 sends no block, 1 and 2 send only first_block, 3 sends both; the selector sets how
  // many blocks are sent, not which one.
  const size_t blocks = a.selector == 3 ? 2 : (a.selector == 0 ? 0 : 1);
  PayloadWriter w(out);
  w.Byte(kIdTemplateAnswer);
  // Worked: selector 3 with a message gives byte 7, selector 0 with a message gives 4.
  w.Byte(static_cast<uint8_t>(a.selector | (a.message ? wire::person_query::kTemplateMessage : 0)));
  // A block shorter than the family's size fails, for example selector 3 with an empty
  // second_block.
  if (blocks >= 1 && !PutBlock(w, a.first_block, block)) return kMessageBadInput;
  if (blocks >= 2 && !PutBlock(w, a.second_block, block)) return kMessageBadInput;
  if (a.message) w.Text(*a.message, kMessageTextSize, kPad);
  return w.Finish();
}

int32_t BuildNoPendingAnswer(uint32_t serial, std::span<uint8_t> out) {
  PayloadWriter w(out);
  w.Byte(kIdCardPendingAnswer);
  w.DoubleWord(serial);
  const std::string_view text = wire::card_pending_answer::kNoPendingText;
  // The fixed text is written at its own length, so it is never padded or cut.
  w.Text(text, text.size(), kPad);
  return w.Finish();
}

int32_t BuildPendingUpdateAnswer(std::string_view card_hex, uint32_t serial,
                                 std::span<const uint8_t> header, std::span<const uint8_t> updates,
                                 std::span<uint8_t> out) {
  // The card text must be exactly two hex characters per card byte; one character fewer fails.
  if (card_hex.size() != 2 * wire::card_pending::kCardBytes) return kMessageBadInput;
  if (header.size() != wire::card_pending_answer::kHeaderBytes) return kMessageBadInput;
  PayloadWriter w(out);
  w.Byte(kIdCardPendingAnswer);
  w.HexText(card_hex);
  w.DoubleWord(serial);
  w.Bytes(header);
  // updates has no size check of its own; one too large for out shows up as kMessageNoRoom from
  // Finish.
  w.Bytes(updates);
  return w.Finish();
}

int32_t BuildMessageAnswer(std::optional<std::string_view> message, std::span<uint8_t> out) {
  PayloadWriter w(out);
  w.Byte(kIdMessageAnswer);
  w.Byte(message ? 1 : 0);
  if (message) w.Text(*message, kMessageTextSize, kPad);
  return w.Finish();
}

}  // namespace vonel
