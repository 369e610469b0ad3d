/*
 * Implements the out-of-line parts of the payload reader and writer. The reader helpers build hex,
 * text and byte copies one Byte() call at a time, so bytes past the end come out as 0xFF instead
 * of failing. Each writer method first passes through Reserve. Reserve fails the writer for good
 * on the first write that does not fit, so later writes are skipped and Finish reports the
 * overflow.
 */
#include "server/protocol/message_payload.h"

#include <algorithm>

#include "server/protocol/conversions.h"

namespace vonel {

std::string PayloadReader::Hex(size_t offset, size_t n) const {
  const std::vector<uint8_t> bytes = Bytes(offset, n);
  return BytesToHex(bytes.data(), bytes.size());
}

std::string PayloadReader::Text(size_t offset, size_t n) const {
  std::string text;
  text.reserve(n);
  for (size_t i = 0; i < n; ++i) text.push_back(static_cast<char>(Byte(offset + i)));
  return text;
}

std::vector<uint8_t> PayloadReader::Bytes(size_t offset, size_t n) const {
  std::vector<uint8_t> bytes;
  bytes.reserve(n);
  for (size_t i = 0; i < n; ++i) bytes.push_back(Byte(offset + i));
  return bytes;
}

PassageTime PayloadReader::Time(size_t hour_minute, size_t date, uint8_t weekday) const {
  PassageTime t;
  t.hour = Byte(hour_minute);
  t.minute = Byte(hour_minute + 1);
  t.day = Byte(date);
  t.month = Byte(date + 1);
  t.year = Byte(date + 2);
  t.weekday = weekday;
  return t;
}

bool PayloadWriter::Reserve(size_t n) {
  // Comparing n with the room left, rather than size_ + n with the size, cannot overflow. Once ok_
  // is false every later call fails too, and a refused write puts down none of its bytes.
  if (!ok_ || n > out_.size() - size_) {
    ok_ = false;
    return false;
  }
  return true;
}

void PayloadWriter::Byte(uint8_t b) {
  if (Reserve(1)) out_[size_++] = b;
}

void PayloadWriter::Word(uint16_t w) {
  if (!Reserve(2)) return;
  out_[size_++] = static_cast<uint8_t>(w >> 8);
  out_[size_++] = static_cast<uint8_t>(w);
}

void PayloadWriter::DoubleWord(uint32_t d) {
  if (!Reserve(4)) return;
  // Big-endian order: shifts of 24, 16, 8 and 0 put the highest byte first.
  for (int shift = 24; shift >= 0; shift -= 8) out_[size_++] = static_cast<uint8_t>(d >> shift);
}

void PayloadWriter::Bytes(std::span<const uint8_t> bytes) {
  if (!Reserve(bytes.size())) return;
  std::copy(bytes.begin(), bytes.end(), out_.begin() + static_cast<std::ptrdiff_t>(size_));
  size_ += bytes.size();
}

void PayloadWriter::Text(std::string_view text, size_t width, char pad) {
  if (!Reserve(width)) return;
  for (size_t i = 0; i < width; ++i) {
    out_[size_++] = static_cast<uint8_t>(i < text.size() ? text[i] : pad);
  }
}

void PayloadWriter::HexText(std::string_view hex) {
  // An odd last character rounds n down and is left out.
  const size_t n = hex.size() / 2;
  if (!Reserve(n)) return;
  HexToBytes(hex.data(), n, out_.data() + size_);
  size_ += n;
}

}  // namespace vonel
