// The PassageRecord: one passage as the passage log stores it, a length-prefixed text
// record built from the request or reply in hand, as its decoder read it.
//
//   offset size
//    0      1  L, the length of the text that follows (binary): 45, +15 with the extra
//              identifier field, +22 with the coordinates field, +15 with a plate field
//    1     12  credential
//   13      6  passage date DDMMYY
//   19      4  passage time hhmm
//   23      2  event code, two hex digits
//   25      2  access code, two decimal digits
//   27      1  direction '0' entry, '1' exit
//   28     15  terminal identifier
//   43      2  auxiliary byte of the message, two hex digits
//   45      1  '1', or '0' for an uploaded record stored directly
//   46     15  extra identifier: hex text of 4 or 6 message bytes, or else the vehicle
//              plate, padded with spaces; a zero byte when absent
//   61     22  coordinates: 2 chars '.' 3 chars, 4 chars '.' 2 chars, 4 chars '.' 2 chars,
//              then the block's number byte as two decimal digits (a block byte that is
//              not a printable character is kept as '?'); a zero byte when absent
//   83     15  the vehicle plate, only when the passage carries both an extra identifier
//              and a plate (the coordinates field is then present, blank without a block)
//   98      1  zero
//
// So L is 45, 60, 82 or 97: the record read as a zero-terminated string ends after its
// last part, and every part keeps its offset whichever parts come before it.
//
// Where the fields come from, by the message the passage ended with:
//   I  the request: its passage time, direction, function-code byte (auxiliary), plate
//   W  the passage result: its date, time, direction, reader byte, identifier (length 14,
//      item 0xFC, or after the coordinates of a 32-byte result), coordinates; the plate and
//      item 162 of the V request
//   O  the upload: its date, time, direction, reader byte, identifier (length 19 and 37, or
//      item 0xFB), coordinates (lengths 33 and 37), item 162
//   K  the upload: its date, time, direction, reader byte, plate
// The credential is the one received when it differs from the one decided (a substitute
// card) for I and W, the decided one for uploads. Item 162 turns access code 01 into 19.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/access/transaction_record.h"
#include "server/protocol/message_items.h"
#include "server/protocol/message_layout.h"

namespace vonel {

inline constexpr size_t kPassageRecordSize = 99;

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
inline constexpr size_t kPlate = 83;
inline constexpr size_t kExtraSize = 15;
inline constexpr size_t kCoordinatesSize = 22;
inline constexpr size_t kPlateSize = 15;
}  // namespace passage_pos

inline constexpr uint8_t kPassageBaseLength = 45;

struct PassageRecord {
  std::array<uint8_t, kPassageRecordSize> bytes{};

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

// What the record takes from the passage's message.
struct PassageFacts {
  PassageTime time;
  bool exit = false;
  uint8_t auxiliary = 0;
  std::string identifier;  // hex text of the extra identifier; empty when none
  Coordinates coordinates;
  bool marker_162 = false;  // item 162 of the message or of the request it answers
};

// What the record takes from the request besides the message.
struct PassageFields {
  std::string_view matricula;           // the credential decided
  std::string_view received_matricula;  // I, W: the credential as received
  std::string_view end_ip;              // the terminal identifier, 15 characters
  uint8_t event_code = kDefaultEvent;
  uint8_t access_code = 0;
  bool vehicle_present = false;  // I, W, K: the request carried a vehicle plate
  std::string_view vehicle;      // 12 hex characters
  bool stored_directly = false;  // an upload stored without consultation
};

// The facts of each kind of passage message.
PassageFacts FactsOfIdentification(const TransactionRecord& tr);
PassageFacts FactsOf(const PassageResult& w);
PassageFacts FactsOf(const OfflineRecord& o);
PassageFacts FactsOf(const OfflineTransaction& k);

// Builds the record; returns L.
int32_t BuildPassageRecord(const PassageFields& fields, const PassageFacts& facts,
                           PassageRecord* out);

inline constexpr int32_t kPassageNotBuilt = -1;

// The record of the passage the transaction ended with (an I request, the W result of a
// V, an uploaded O or K) at terminal `end_ip`; kPassageNotBuilt for any other request.
int32_t BuildPassageOf(const TransactionRecord& tr, std::string_view end_ip, PassageRecord* out);

}  // namespace vonel
