// Building and reading frames (see frame_format.h), and the small texts taken from them.
// Everything here is pure: it works on buffers, never on sockets, so that the reader can be
// fed a stream split at any byte.
//
//   BuildFrame / BuildRegistrationReply / BuildPoll   frames the server sends
//   FrameReader                                       resumable reader of a byte stream
//   RegistrationText / RegistrationAddress            the registration's text and address
//   PeerText                                          an IPv4 address as "127.000.000.005"
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/link/frame_format.h"

namespace vonel::frame {

// A frame of `type` around `n` data bytes (n at most kMaxData).
std::vector<uint8_t> BuildFrame(uint8_t type, const uint8_t* data, size_t n);
// The 28-byte type-2 frame "Connectado ao HOST!!!" and its NUL.
std::vector<uint8_t> BuildRegistrationReply();
// The 6-byte type-9 poll frame.
std::vector<uint8_t> BuildPoll();

// Collects frames from a byte stream that arrives in pieces of any size. The caller hands
// over what it has read; the reader keeps a partial frame until the rest comes, so a peer
// that stops half-way through a frame holds up nobody but itself.
//
// A header whose signature is not 0xCC, or whose total length lies outside 6..2054, is
// dropped together with its 6 bytes and reading goes on with the next byte after it.
class FrameReader {
 public:
  enum class Result {
    kNeedMore,      // every byte given was taken; no frame is complete yet
    kFrame,         // a frame is complete: type(), data(), data_size()
    kBadSignature,  // a header did not start with 0xCC; its 6 bytes were dropped
    kBadLength,     // a header gave a total length outside 6..2054; dropped
  };

  // Takes bytes from data[0..n) up to the end of the next frame or bad header and sets
  // *consumed to how many it took. Call again with the rest while *consumed < n.
  Result Feed(const uint8_t* data, size_t n, size_t* consumed);

  // The frame of the last kFrame result, valid until the next Feed or Reset.
  uint8_t type() const { return buffer_[kOffsetType]; }
  const uint8_t* data() const { return buffer_ + kOffsetData; }
  size_t data_size() const { return total_ - kHeaderSize; }
  // The total length of the last frame or bad header.
  size_t total() const { return total_; }

  // Bytes of an incomplete frame held now.
  size_t pending() const { return have_; }
  void Reset();

 private:
  uint8_t buffer_[kMaxTotal];
  size_t have_ = 0;
  size_t total_ = 0;
};

// The registration text: the data up to its NUL (or all of it when there is none). False
// when the text is longer than 31 characters.
bool RegistrationText(const uint8_t* data, size_t n, std::string* text);

// The terminal's address in a registration text: characters 7..21, split at the dots and
// each group left-padded with "0" to three digits ("10.1.20.5" gives "010.001.020.005").
// Blanks after the address are ignored. False unless that gives four groups of one to three
// digits.
bool RegistrationAddress(std::string_view text, std::string* end_ip);

// An IPv4 address in host byte order as four zero-padded groups: "127.000.000.005".
std::string PeerText(uint32_t address);

}  // namespace vonel::frame
