// The registration's text and the terminal address in it, on any data: the text is at
// most 31 characters, and an address, when one is found, is four groups of three digits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "server/link/frame.h"

namespace {

bool IsEndIp(const std::string& end_ip) {
  if (end_ip.size() != vonel::frame::kEndIpLength) return false;
  for (size_t i = 0; i < end_ip.size(); ++i) {
    const bool dot = i % 4 == 3;
    if (dot ? end_ip[i] != '.' : (end_ip[i] < '0' || end_ip[i] > '9')) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text, end_ip;
  if (vonel::frame::RegistrationText(data, size, &text)) {
    FUZZ_CHECK(text.size() <= vonel::frame::kRegistrationTextMax);
    FUZZ_CHECK(text.find('\0') == std::string::npos);
    if (vonel::frame::RegistrationAddress(text, &end_ip)) FUZZ_CHECK(IsEndIp(end_ip));
  }
  // The address parser also on the raw bytes, whatever their length.
  end_ip.clear();
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  if (vonel::frame::RegistrationAddress(raw, &end_ip)) FUZZ_CHECK(IsEndIp(end_ip));
  return 0;
}
