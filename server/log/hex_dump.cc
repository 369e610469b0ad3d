/*
 * Formats bytes as text lines of kDumpBytesPerLine bytes, each byte written as a space and two
 * uppercase hex digits; bytes inside a DumpMask range are written as "**".
 */
#include "server/log/hex_dump.h"

#include <algorithm>

namespace vonel {

void DumpMask::Add(size_t begin, size_t end) {
  if (end <= begin) return;
  if (count_ < kMaxRanges) {
    ranges_[count_++] = Range{begin, end};
    return;
  }
  // Once kMaxRanges ranges are held, each new range widens the last one to cover both, which can
  // also hide the bytes that lie between them.
  Range& last = ranges_[kMaxRanges - 1];
  last.begin = std::min(last.begin, begin);
  last.end = std::max(last.end, end);
}

bool DumpMask::Hides(size_t i) const {
  for (size_t k = 0; k < count_; ++k) {
    if (i >= ranges_[k].begin && i < ranges_[k].end) return true;
  }
  return false;
}

std::vector<std::string> HexDumpLines(std::span<const uint8_t> bytes, const DumpMask& mask) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::vector<std::string> lines;
  lines.reserve((bytes.size() + kDumpBytesPerLine - 1) / kDumpBytesPerLine);
  for (size_t i = 0; i < bytes.size(); i += kDumpBytesPerLine) {
    const size_t end = std::min(bytes.size(), i + kDumpBytesPerLine);
    std::string line(3 * (end - i), ' ');
    for (size_t j = i; j < end; ++j) {
      // The offset 3*(j-i)+1 skips the leading space: bytes 0A, FF with byte 1 masked give " 0A
      // **".
      char* out = &line[3 * (j - i) + 1];
      if (mask.Hides(j)) {
        out[0] = out[1] = '*';
      } else {
        out[0] = kHex[bytes[j] >> 4];
        out[1] = kHex[bytes[j] & 0x0F];
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace vonel
