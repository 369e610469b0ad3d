// The fuzz pass's seeded fault, kept on purpose: the frame reader's frames go through a
// routine with a planted out-of-bounds read, reached only by a data frame whose payload
// begins with "BUG". The fuzzer, starting from a data frame (corpus/planted_crash), must
// find it within its bounded run and AddressSanitizer must report it; scripts/fuzz.sh requires this
// target to fail, so that a fuzz pass that no longer finds anything is noticed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "server/link/frame.h"

namespace {

volatile uint8_t sink;

void Planted(const uint8_t* data, size_t n) {
  if (n >= 3 && std::memcmp(data, "BUG", 3) == 0) {
    std::vector<uint8_t> copy(data, data + n);
    sink = copy[n];  // one past the end
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vonel::frame::FrameReader reader;
  while (size > 0) {
    size_t used = 0;
    if (reader.Feed(data, size, &used) == vonel::frame::FrameReader::Result::kFrame &&
        reader.type() == vonel::frame::kTypeData) {
      Planted(reader.data(), reader.data_size());
    }
    data += used;
    size -= used;
  }
  return 0;
}
