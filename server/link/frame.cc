/*
 * Builds and parses link frames. Each frame has a header with a signature byte, a little-endian
 * 16-bit total length that includes the header, and a type byte, followed by the data.
 * FrameReader::Feed gathers bytes across calls, checks the header before trusting its length, and
 * ends at each complete frame. The caller must feed the unconsumed rest again. The registration
 * helpers extract the text and a zero-padded dotted address, and PeerText prints an address in
 * that same form.
 */
#include "server/link/frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vonel::frame {

std::vector<uint8_t> BuildFrame(uint8_t type, const uint8_t* data, size_t n) {
  // Data beyond kMaxData is cut off, so the written length always matches what was copied.
  n = std::min(n, kMaxData);
  std::vector<uint8_t> out(kHeaderSize + n, 0);
  const size_t total = kHeaderSize + n;
  out[kOffsetSignature] = kSignature;
  out[kOffsetLength] = static_cast<uint8_t>(total & 0xff);
  out[kOffsetLength + 1] = static_cast<uint8_t>(total >> 8);
  out[kOffsetType] = type;
  if (n > 0) std::copy_n(data, n, out.begin() + kOffsetData);
  return out;
}

std::vector<uint8_t> BuildRegistrationReply() {
  return BuildFrame(kTypeServerData, reinterpret_cast<const uint8_t*>(kRegistrationReply),
                    sizeof kRegistrationReply);
}

std::vector<uint8_t> BuildPoll() {
  static constexpr uint8_t kNoData[1] = {};
  return BuildFrame(kTypePoll, kNoData, 0);
}

FrameReader::Result FrameReader::Feed(const uint8_t* data, size_t n, size_t* consumed) {
  *consumed = 0;
  // The header first, whole, before its length is believed.
  if (have_ < kHeaderSize) {
    size_t take = std::min(n, kHeaderSize - have_);
    std::memcpy(buffer_ + have_, data, take);
    have_ += take;
    *consumed += take;
    if (have_ < kHeaderSize) return Result::kNeedMore;
    // Little-endian: bytes 0x10 0x00 give a total of 16.
    total_ = buffer_[kOffsetLength] | static_cast<size_t>(buffer_[kOffsetLength + 1]) << 8;
    if (buffer_[kOffsetSignature] != kSignature) {
      have_ = 0;
      return Result::kBadSignature;
    }
    if (total_ < kHeaderSize || total_ > kMaxTotal) {
      have_ = 0;
      return Result::kBadLength;
    }
  }
  // Takes no more than the rest of this frame; bytes of the next frame stay with the caller, as
  // *consumed shows.
  size_t take = std::min(n - *consumed, total_ - have_);
  std::memcpy(buffer_ + have_, data + *consumed, take);
  have_ += take;
  *consumed += take;
  if (have_ < total_) return Result::kNeedMore;
  // have_ is cleared so the next Feed starts a new header; buffer_ still holds the finished frame.
  have_ = 0;
  return Result::kFrame;
}

void FrameReader::Reset() {
  have_ = 0;
  total_ = 0;
}

bool RegistrationText(const uint8_t* data, size_t n, std::string* text) {
  const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data, 0, n));
  size_t length = end ? static_cast<size_t>(end - data) : n;
  if (length > kRegistrationTextMax) return false;
  text->assign(reinterpret_cast<const char*>(data), length);
  return true;
}

bool RegistrationAddress(std::string_view text, std::string* end_ip) {
  // The text must reach past the address offset. The field is then cut to its length and stripped
  // of trailing spaces.
  if (text.size() <= kRegistrationAddressOffset) return false;
  std::string_view field = text.substr(kRegistrationAddressOffset, kRegistrationAddressLength);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  std::string out;
  int groups = 0;
  while (true) {
    size_t dot = field.find('.');
    std::string_view group = field.substr(0, dot);
    if (group.empty() || group.size() > 3) return false;
    for (char c : group) {
      if (c < '0' || c > '9') return false;
    }
    if (groups > 0) out += '.';
    out.append(3 - group.size(), '0');
    out.append(group);
    ++groups;
    if (dot == std::string_view::npos) break;
    field.remove_prefix(dot + 1);
  }
  // Exactly four groups are required; an empty group, as in "1..2.3", was already refused above.
  if (groups != 4) return false;
  *end_ip = out;
  return true;
}

std::string PeerText(uint32_t address) {
  char text[32];
  // %.03d pads each octet to three digits, the same form RegistrationAddress produces.
  snprintf(text, sizeof text, "%.03d.%.03d.%.03d.%.03d", static_cast<int>(address >> 24 & 0xff),
           static_cast<int>(address >> 16 & 0xff), static_cast<int>(address >> 8 & 0xff),
           static_cast<int>(address & 0xff));
  return text;
}

}  // namespace vonel::frame
