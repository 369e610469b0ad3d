// Helpers shared by the access rule tests: records filled from text, and a capture of
// the log lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/access/access_record.h"
#include "server/access/record_fields.h"
#include "server/startup/operator_log.h"

namespace vonel::test {

// A record filled with '0' characters, as a consulted record without data would read.
template <class Record>
Record Zeroed() {
  Record r;
  r.bytes.fill('0');
  return r;
}

// Binary band bytes at `pos`.
inline void SetBand(AccessRecord* r, size_t pos, int sh, int sm, int eh, int em) {
  r->bytes[pos] = static_cast<uint8_t>(sh);
  r->bytes[pos + 1] = static_cast<uint8_t>(sm);
  r->bytes[pos + 2] = static_cast<uint8_t>(eh);
  r->bytes[pos + 3] = static_cast<uint8_t>(em);
}

// Captures every log line while alive.
class LogCapture {
 public:
  LogCapture() {
    SetLineObserver([this](const std::string& line) { lines_.push_back(line); });
  }
  ~LogCapture() { SetLineObserver(nullptr); }
  const std::vector<std::string>& lines() const { return lines_; }
  bool Has(std::string_view line) const {
    for (const auto& l : lines_) {
      if (l == line) return true;
    }
    return false;
  }

 private:
  std::vector<std::string> lines_;
};

}  // namespace vonel::test
