// The PassageRecord: one passage as the passage log stores it, an 84-byte, length-
// prefixed text record built from the request or reply in hand.
//
//   offset size
//    0      1  L, the length of the text that follows (binary): 45, +15 with an extra
//              identifier field, +22 with a coordinates block (and +15 for a vehicle
//              plate beside an extra identifier, see below)
//    1     12  credential
//   13      6  passage date DDMMYY
//   19      4  passage time hhmm
//   23      2  event code, two hex digits
//   25      2  access code, two decimal digits
//   27      1  direction '0' entry, '1' exit
//   28     15  terminal identifier
//   43      2  auxiliary byte of the message, two hex digits
//   45      1  '1', or '0' for an uploaded record stored directly
//   46     15  extra identifier: hex text of 4 or 6 message bytes, or a vehicle plate,
//              padded with spaces; a zero byte when absent
//   61     22  coordinates: 2 chars '.' 3 chars, 4 chars '.' 2 chars, 4 chars '.' 2 chars,
//              then the block's number byte as two decimal digits; a zero byte when absent
//              (a block byte that is not a printable character is kept as '?')
//   83      1  zero
//
// A vehicle plate that comes with an extra identifier takes the 15 characters after it
// (offset 61, L = 75) so that both are kept and the text holds no zero byte; with a
// coordinates block as well, the plate takes the extra identifier's field.
//
// The builders are pure: they read the message bytes (offset 0 = identifier) and the
// request's values they are given, and fill the record. An uploaded K (a passage with its
// transaction) takes its date from bytes 5-7, its time from 2-3, its direction from bit 7
// of byte 1 and its auxiliary byte from the reader byte 10; the event code, the access
// code and a vehicle plate come with the fields as for the others.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "server/protocol/message_layout.h"

namespace vonel {

inline constexpr size_t kPassageRecordSize = 84;

namespace passage_pos {
inline constexpr size_t kLength = 0;
inline constexpr size_t kCredential = 1;
inline constexpr size_t kDate = 13;
inline constexpr size_t kTime = 19;
inline constexpr size_t kEvent = 23;
inline constexpr size_t kAccessCode = 25;
inline constexpr size_t kDirection = 27;
inline constexpr size_t kTerminal = 28;
inline constexpr size_t kAuxiliary = 43;
inline constexpr size_t kOrigin = 45;
inline constexpr size_t kExtra = 46;
inline constexpr size_t kCoordinates = 61;
inline constexpr size_t kExtraSize = 15;
inline constexpr size_t kCoordinatesSize = 22;
}  // namespace passage_pos

inline constexpr uint8_t kPassageBaseLength = 45;

struct PassageRecord {
  std::array<uint8_t, kPassageRecordSize> bytes{};
  // Set by an uploaded record's item 162 (0xA2).
  bool marker_162 = false;

  uint8_t length() const { return bytes[passage_pos::kLength]; }
  // The record text without its length byte (cReg).
  std::string_view Text() const {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()) + 1, length());
  }
  // The length byte and the text: one record of a block for the passage store.
  std::string_view Block() const {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), length() + 1u);
  }
  // nTipo: 1 for L 45, 2 for L 60, 3 otherwise.
  int Type() const;
};

// The request's values the record takes besides the message bytes.
struct PassageFields {
  std::string_view matricula;           // the credential decided
  std::string_view received_matricula;  // the credential as received (I, W)
  std::string_view end_ip;              // the terminal identifier, 15 characters
  uint8_t event_code = kDefaultEvent;
  uint8_t access_code = 0;
  PassageTime time;              // I: the request's passage time
  uint8_t direction = 0;         // I: 0 entry, 1 exit
  bool vehicle_present = false;  // I, W, K: the request carried a vehicle plate
  std::string_view vehicle;      // 12 hex characters
  bool marker_162 = false;       // W: the V request carried item 162 (0xA2)
  bool stored_directly = false;  // O: stored without consultation
};

inline constexpr int32_t kPassageNotBuilt = -1;

// Builds the record of an I request, a W passage result or an uploaded O or K record, by
// the message's identifier. Returns L, or kPassageNotBuilt (the record cleared) when the
// message is none of these or shorter than its fixed part.
int32_t BuildPassageRecord(const PassageFields& fields, std::span<const uint8_t> message,
                           PassageRecord* out);

}  // namespace vonel
