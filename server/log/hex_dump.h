// The message file's dump of a frame: " %02X" per byte, kDumpBytesPerLine bytes to a line.
// Bytes that a DumpMask names (a person's personal code) are written " **", so that no
// PIN reaches the file in clear.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vonel {

inline constexpr size_t kDumpBytesPerLine = 28;

enum class DumpKind : uint8_t {
  kFrame,     // a frame received or sent
  kRejected,  // a frame dropped as malformed or out of place: its dumps are rate-limited
};

// Up to kMaxRanges byte ranges of a frame to hide in its dump.
class DumpMask {
 public:
  static constexpr size_t kMaxRanges = 4;

  // Hides bytes [begin, end); a range past kMaxRanges widens the last one.
  void Add(size_t begin, size_t end);
  bool Hides(size_t i) const;
  bool empty() const { return count_ == 0; }

 private:
  struct Range {
    size_t begin = 0;
    size_t end = 0;
  };
  std::array<Range, kMaxRanges> ranges_{};
  size_t count_ = 0;
};

// The dump's lines, in order.
std::vector<std::string> HexDumpLines(std::span<const uint8_t> bytes, const DumpMask& mask = {});

}  // namespace vonel
