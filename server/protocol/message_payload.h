// Bounded reading and writing of one terminal payload.
//
// PayloadReader never reads outside the payload it was given: a byte past the end reads
// as 0xFF, which is also the byte that ends an item list, so a list cut short by the end
// of the payload simply ends. Decoders check the length of a message's fixed part before
// they read it; the 0xFF rule only serves the optional parts.
//
// PayloadWriter fills a caller's buffer (at most kMaxPayload bytes of it) and remembers
// when something did not fit; Finish() then reports kMessageNoRoom.
//
// Text forms use the protocol's conversions (conversions.h): bytes become upper-case hex
// text, high nibble first (a BCD byte thus gives its two digits); hex text becomes bytes
// pair by pair, a character other than 0-9 and A-F counting as 255 (low bits kept).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/protocol/message_layout.h"

namespace vonel {

class PayloadReader {
 public:
  explicit PayloadReader(std::span<const uint8_t> payload) : payload_(payload) {}

  size_t size() const { return payload_.size(); }
  // True when bytes [offset, offset + n) lie inside the payload.
  bool Has(size_t offset, size_t n) const {
    return offset <= payload_.size() && n <= payload_.size() - offset;
  }

  uint8_t Byte(size_t offset) const {
    return offset < payload_.size() ? payload_[offset] : kItemListEnd;
  }
  uint16_t Word(size_t offset) const {
    return static_cast<uint16_t>(Byte(offset) << 8 | Byte(offset + 1));
  }
  uint32_t DoubleWord(size_t offset) const {
    return static_cast<uint32_t>(Byte(offset)) << 24 |
           static_cast<uint32_t>(Byte(offset + 1)) << 16 |
           static_cast<uint32_t>(Byte(offset + 2)) << 8 | Byte(offset + 3);
  }
  // n bytes as 2n upper-case hex characters.
  std::string Hex(size_t offset, size_t n) const;
  // n bytes copied as they are (characters of a text field).
  std::string Text(size_t offset, size_t n) const;
  std::vector<uint8_t> Bytes(size_t offset, size_t n) const;
  // The 6 BCD bytes at `offset` as the 12-digit matrícula text.
  std::string Matricula(size_t offset) const { return Hex(offset, kMatriculaBytes); }
  // hh mm at `hour_minute` and DD MM YY at `date` (BCD bytes kept as they are).
  PassageTime Time(size_t hour_minute, size_t date, uint8_t weekday) const;

 private:
  std::span<const uint8_t> payload_;
};

class PayloadWriter {
 public:
  explicit PayloadWriter(std::span<uint8_t> out)
      : out_(out.first(out.size() < kMaxPayload ? out.size() : kMaxPayload)) {}

  void Byte(uint8_t b);
  void Word(uint16_t w);
  void DoubleWord(uint32_t d);
  void Bytes(std::span<const uint8_t> bytes);
  // `text` cut or padded with `pad` to exactly `width` characters.
  void Text(std::string_view text, size_t width, char pad);
  // 2n hex characters as n bytes (an odd last character is dropped).
  void HexText(std::string_view hex);

  size_t size() const { return size_; }
  bool ok() const { return ok_; }
  // The payload length, or kMessageNoRoom when something did not fit.
  int32_t Finish() const { return ok_ ? static_cast<int32_t>(size_) : kMessageNoRoom; }

 private:
  bool Reserve(size_t n);

  std::span<uint8_t> out_;
  size_t size_ = 0;
  bool ok_ = true;
};

// Checks a received payload against a message's identifier and fixed-part length:
// kMessageOk, kMessageWrongIdentifier, or kMessageTooShort (also for an empty payload).
inline int32_t CheckMessage(std::span<const uint8_t> payload, uint8_t id, size_t fixed_size) {
  if (payload.empty()) return kMessageTooShort;
  if (payload[0] != id) return kMessageWrongIdentifier;
  if (payload.size() < fixed_size) return kMessageTooShort;
  return kMessageOk;
}

}  // namespace vonel
