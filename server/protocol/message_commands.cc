/*
 * Builds the command payloads sent to a terminal. The text of a pending command gives its number
 * and parameter, CommandCatalogue gives the row for that number, and the row's kind chooses how
 * the parameter is encoded after the code byte. Each builder writes through a PayloadWriter over
 * out and returns what Finish gives, or an error code when an input is refused.
 * BuildDateTimeCommand does not use the catalogue and packs a local time text into BCD pairs.
 */
#include "server/protocol/message_commands.h"

#include "server/protocol/command_catalogue.h"
#include "server/protocol/conversions.h"
#include "server/protocol/message_payload.h"

namespace vonel {

namespace {

constexpr size_t kHexWordChars = 4;
constexpr size_t kHexParameterChars = 12;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The parameter text as a number 0..255, or -1 when it is empty, not all digits, or
// larger: a value the byte cannot carry is not sent cut down to another value.
int32_t DecimalByte(std::string_view text) {
  if (text.empty()) return -1;
  int32_t value = 0;
  for (char c : text) {
    if (!IsDigit(static_cast<uint8_t>(c))) return -1;
    value = value * 10 + (c - '0');
    // The limit is checked after each digit, so a long digit string returns -1 before value can
    // overflow: "256" fails at its third digit.
    if (value > 255) return -1;
  }
  return value;
}

}  // namespace

int32_t PendingCommandNumber(PendingCommandText pending) {
  return TwoDigitsValue(pending.data() + wire::pending_command::kNumber);
}

std::string PendingCommandParameter(PendingCommandText pending) {
  std::string text;
  for (size_t i = 0; i < wire::pending_command::kParameterSize; ++i) {
    const char c = pending[wire::pending_command::kParameter + i];
    // The parameter ends at the first blank or NUL, or after kParameterSize characters, so "AB  "
    // gives "AB".
    if (c == ' ' || c == '\0') break;
    text.push_back(c);
  }
  return text;
}

int32_t BuildCommandHeader(int32_t number, std::span<uint8_t> out) {
  const CommandEntry* row = CommandCatalogue::Find(number);
  // An unknown number gives kMessageBadInput here but kMessageNotBuilt in BuildCatalogueCommand.
  if (row == nullptr) return kMessageBadInput;
  PayloadWriter w(out);
  w.Byte(row->code);
  w.Byte(row->param);
  return w.Finish();
}

int32_t BuildCatalogueCommand(int32_t number, std::string_view parameter, std::span<uint8_t> out) {
  const CommandEntry* row = CommandCatalogue::Find(number);
  if (row == nullptr) return kMessageNotBuilt;
  PayloadWriter w(out);
  switch (row->kind) {
    case CommandKind::kPlain:
    case CommandKind::kPlainCollection:
      w.Byte(row->code);
      // A row of length 1 sends only the code byte; length 2 or more adds the param byte.
      if (row->length >= 2) w.Byte(row->param);
      break;
    case CommandKind::kHexWord:
      // Only the first four characters are used, packed into two bytes and followed by two zero
      // bytes.
      if (parameter.size() < kHexWordChars) return kMessageBadInput;
      w.Byte(row->code);
      w.HexText(parameter.substr(0, kHexWordChars));
      w.Byte(0);
      w.Byte(0);
      break;
    case CommandKind::kForcedUpdate:
      // Twelve characters give six bytes after the code and param bytes; kHexParameter below sends
      // the same six bytes without the param byte.
      if (parameter.size() < kHexParameterChars) return kMessageBadInput;
      w.Byte(row->code);
      w.Byte(row->param);
      w.HexText(parameter.substr(0, kHexParameterChars));
      break;
    case CommandKind::kDecimal: {
      const int32_t value = DecimalByte(parameter);
      if (value < 0) return kMessageBadInput;
      w.Byte(row->code);
      w.Byte(static_cast<uint8_t>(value));
      break;
    }
    case CommandKind::kHexParameter:
      if (parameter.size() < kHexParameterChars) return kMessageBadInput;
      w.Byte(row->code);
      w.HexText(parameter.substr(0, kHexParameterChars));
      break;
    // Kinds not handled here fail without a payload.
    default:
      return kMessageNotBuilt;
  }
  return w.Finish();
}

int32_t BuildDateTimeCommand(std::string_view local_time, std::span<uint8_t> out) {
  // Positions of hh, mm, ss, DD, MM, YY and the weekday in the text.
  static constexpr size_t kPairs[] = {11, 14, 17, 0, 3, 8, 19};
  constexpr uint8_t kDateTimeCode = 'A';
  PayloadWriter w(out);
  w.Byte(kDateTimeCode);
  // Each pair of decimal digits becomes one BCD byte, sent in the order of kPairs: time first,
  // then date and weekday.
  for (size_t at : kPairs) {
    // The text must reach at + 2 for every listed position; a shorter text fails, and the bytes
    // already written go unused.
    if (at + 2 > local_time.size()) return kMessageBadInput;
    const uint8_t high = static_cast<uint8_t>(local_time[at]);
    const uint8_t low = static_cast<uint8_t>(local_time[at + 1]);
    if (!IsDigit(high) || !IsDigit(low)) return kMessageBadInput;
    // Worked: "31" gives 3 << 4 | 1 = 0x31.
    w.Byte(static_cast<uint8_t>((high - '0') << 4 | (low - '0')));
  }
  return w.Finish();
}

}  // namespace vonel
