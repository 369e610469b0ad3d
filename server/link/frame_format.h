// The frame envelope on the terminals' TCP link: every byte between a terminal and the
// server travels in a frame of a 6-byte header and at most 2048 data bytes.
//
//   offset 0  1 byte   signature 0xCC
//          1  1 byte   not used (0 from the server, ignored on receipt)
//          2  2 bytes  total length, header included, little-endian: 6..2054
//          4  1 byte   type
//          5  1 byte   not used
//          6  n bytes  data
//
// Types from a terminal: 1 and 10 register it (the number is its terminal type), 7 carries
// data for the protocol engine, 2 3 4 5 9 are ignored; anything else is invalid. Types
// from the server: 2 carries data, 9 is an empty poll.
//
// A registration's data is a NUL-terminated text of at most 31 characters whose
// characters 7..21 hold the terminal's dotted address. The server answers it with a type-2
// frame holding "Connectado ao HOST!!!" and its NUL: 28 bytes in all.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vonel::frame {

inline constexpr uint8_t kSignature = 0xCC;
inline constexpr size_t kHeaderSize = 6;
inline constexpr size_t kMaxData = 2048;
inline constexpr size_t kMaxTotal = kHeaderSize + kMaxData;  // 2054

inline constexpr size_t kOffsetSignature = 0;
inline constexpr size_t kOffsetLength = 2;  // 16 bits, little-endian
inline constexpr size_t kOffsetType = 4;
inline constexpr size_t kOffsetData = 6;

// Frame types.
inline constexpr uint8_t kTypeRegistration = 1;
inline constexpr uint8_t kTypeRegistration10 = 10;
inline constexpr uint8_t kTypeData = 7;
inline constexpr uint8_t kTypeServerData = 2;
inline constexpr uint8_t kTypePoll = 9;

// True for the types a terminal may send that are dropped without a word.
inline constexpr bool IsIgnoredType(uint8_t type) {
  return type == 2 || type == 3 || type == 4 || type == 5 || type == 9;
}

// Where a data frame goes, by its first data byte: an action starts a new exchange, a
// reply continues the exchange waiting for it, anything else answers a command.
enum class PayloadClass { kAction, kReply, kCommandAnswer };

inline constexpr PayloadClass ClassOf(uint8_t first) {
  switch (first) {
    case '7':
    case '8':
    case '?':
    case 'E':
    case 'F':
    case 'G':
    case 'I':
    case 'K':
    case 'L':
    case 'O':
    case 'T':
    case 'V':
    case 'y':
      return PayloadClass::kAction;
    case 'H':
    case 'W':
    case '}':
      return PayloadClass::kReply;
    default:
      return PayloadClass::kCommandAnswer;
  }
}

// Each channel area between the main thread and a terminal thread holds this much.
inline constexpr size_t kChannelSize = 1024;

// Registration data.
inline constexpr size_t kRegistrationTextMax = 31;  // characters, before the NUL
inline constexpr size_t kRegistrationAddressOffset = 7;
inline constexpr size_t kRegistrationAddressLength = 15;

// The reply to a registration, and to a connection refused for want of a slot.
inline constexpr char kRegistrationReply[] = "Connectado ao HOST!!!";
inline constexpr size_t kRegistrationReplyTotal = kHeaderSize + sizeof kRegistrationReply;  // 28

// A terminal's address as the database knows it: "010.001.020.005".
inline constexpr size_t kEndIpLength = 15;

}  // namespace vonel::frame
