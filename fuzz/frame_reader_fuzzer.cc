// The frame reader on a byte stream from the fuzzer. The stream is read twice: in one piece,
// and in pieces whose sizes come from the first bytes of the input. Both readings must give
// the same frames and bad headers in the same order (the reader resumes wherever a read
// ends), every frame must lie within the envelope's bounds, and every frame goes through
// what the main thread does with it first: a registration's text and address, and the mask
// of the personal code for the dump of a data frame.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "server/link/frame.h"
#include "server/protocol/personal_code_bytes.h"

namespace {

using vonel::frame::FrameReader;

struct Event {
  FrameReader::Result result;
  uint8_t type = 0;
  std::vector<uint8_t> data;
  size_t total = 0;
};

void Inspect(const FrameReader& reader) {
  FUZZ_CHECK(reader.total() >= vonel::frame::kHeaderSize);
  FUZZ_CHECK(reader.total() <= vonel::frame::kMaxTotal);
  FUZZ_CHECK(reader.data_size() <= vonel::frame::kMaxData);
  const uint8_t type = reader.type();
  const std::span<const uint8_t> data(reader.data(), reader.data_size());
  if (type == vonel::frame::kTypeRegistration || type == vonel::frame::kTypeRegistration10) {
    std::string text, end_ip;
    if (vonel::frame::RegistrationText(data.data(), data.size(), &text)) {
      FUZZ_CHECK(text.size() <= vonel::frame::kRegistrationTextMax);
      if (vonel::frame::RegistrationAddress(text, &end_ip)) {
        FUZZ_CHECK(end_ip.size() == vonel::frame::kEndIpLength);
      }
    }
  } else {
    vonel::PersonalCodeBytes(data, vonel::FrameSide::kFromTerminal);
  }
}

// Feeds `stream` in pieces of the given sizes (cycled); records every result but
// "need more".
std::vector<Event> Read(std::span<const uint8_t> stream, std::span<const uint8_t> sizes) {
  FrameReader reader;
  std::vector<Event> events;
  size_t at = 0, piece = 0;
  while (at < stream.size()) {
    size_t n = stream.size() - at;
    if (!sizes.empty()) {
      const size_t want = static_cast<size_t>(sizes[piece++ % sizes.size()]) + 1;
      if (want < n) n = want;
    }
    const uint8_t* p = stream.data() + at;
    at += n;
    while (n > 0) {
      size_t used = 0;
      const FrameReader::Result r = reader.Feed(p, n, &used);
      FUZZ_CHECK(used <= n);
      FUZZ_CHECK(used > 0);  // every call makes progress
      FUZZ_CHECK(reader.pending() <= vonel::frame::kMaxTotal);
      p += used;
      n -= used;
      if (r == FrameReader::Result::kNeedMore) {
        FUZZ_CHECK(n == 0);
        continue;
      }
      Event e{r, 0, {}, reader.total()};
      if (r == FrameReader::Result::kFrame) {
        Inspect(reader);
        e.type = reader.type();
        e.data.assign(reader.data(), reader.data() + reader.data_size());
      }
      events.push_back(std::move(e));
    }
  }
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Byte 0: how many of the next bytes give the piece sizes (0..15).
  if (size == 0) return 0;
  const size_t count = data[0] & 0x0F;
  if (size < 1 + count) return 0;
  const std::span<const uint8_t> sizes(data + 1, count);
  const std::span<const uint8_t> stream(data + 1 + count, size - 1 - count);

  const std::vector<Event> whole = Read(stream, {});
  const std::vector<Event> pieces = Read(stream, sizes);
  FUZZ_CHECK(whole.size() == pieces.size());
  for (size_t i = 0; i < whole.size(); ++i) {
    FUZZ_CHECK(whole[i].result == pieces[i].result);
    FUZZ_CHECK(whole[i].type == pieces[i].type);
    FUZZ_CHECK(whole[i].total == pieces[i].total);
    FUZZ_CHECK(whole[i].data == pieces[i].data);
  }
  return 0;
}
