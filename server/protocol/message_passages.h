// Decoders of the passage requests and records a terminal sends as actions:
//
//   V  on-line access consultation             DecodeConsultation
//   I  on-line identification, rule selection  DecodeIdentification
//   K  off-line passage with transaction       DecodeOfflineTransaction
//   O  off-line passage record                 DecodeOfflineRecord
//
// Each takes the received payload (offset 0 = identifier) and fills its record; the
// result is kMessageOk, kMessageWrongIdentifier, or kMessageTooShort when the payload
// does not hold the message's fixed part (the record is then left as it was). Pure
// functions: they read nothing outside the payload and keep no state.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "server/protocol/message_items.h"
#include "server/protocol/message_layout.h"

namespace vonel {

struct ConsultationRequest {  // V
  std::string matricula;      // 12 digits
  uint8_t flags = 0;          // request flags as received
  bool pin_wanted = false;    // the answer carries the person's PIN
  bool meal_request = false;
  bool biometric = false;
  bool exit = false;  // direction: false entry, true exit
  bool templates_wanted = false;
  PassageTime time;    // weekday from the request flags
  RequestItems items;  // event, function code, auxiliary, vehicle, marker
};

struct IdentificationRequest {  // I
  std::string matricula;
  uint8_t flags = 0;
  bool pin_present = false;
  bool meal_request = false;
  bool check_function = false;
  bool exit = false;
  bool templates_wanted = false;
  uint8_t checks = 0;  // check selection as received (kCheck* bits and bits 5-7)
  PassageTime time;    // weekday from the request flags
  uint8_t function_code = 0;
  uint8_t position_counter = 0;  // binary
  uint8_t access_column = 0;
  std::string pin;     // 6 hex characters; 6 zero bytes when absent
  RequestItems items;  // event, vehicle, marker
};

struct OfflineTransaction {  // K
  bool exit = false;
  uint8_t transaction_code = 0;  // the terminal's decision code, bits 0-6 of byte 1
  PassageTime time;              // no weekday
  uint8_t event = 0;             // byte 4
  uint8_t zone = 0;              // byte 8, BCD
  uint8_t access_column = 0;     // bits 0-5 of byte 9
  uint8_t reader = 0;
  std::string matricula;
  uint8_t byte17 = 0;
  bool benefit_terminal = false;  // byte 17 is 0x99
  uint8_t byte18 = 0;
  uint8_t byte19 = 0;
  bool consult_anyway = false;  // byte 19 is 1
  uint8_t byte20 = 0;
  RequestItems items;  // vehicle, marker
};

struct OfflineRecord {  // O
  std::string matricula;
  PassageTime time;  // no weekday
  bool exit = false;
  uint8_t transaction_code = 0;
  uint8_t access_column = 0;  // bits 0-5 of byte 13
  uint8_t reader = 0;
  std::string identifier;   // 8 hex characters (lengths 19 and 37), else empty
  Coordinates coordinates;  // lengths 33 and 37
  RequestItems items;       // other lengths above 15: event, vehicle, marker; the
                            // event also comes from the last byte after a 0xFA
};

int32_t DecodeConsultation(std::span<const uint8_t> payload, ConsultationRequest* out);
int32_t DecodeIdentification(std::span<const uint8_t> payload, IdentificationRequest* out);
int32_t DecodeOfflineTransaction(std::span<const uint8_t> payload, OfflineTransaction* out);
int32_t DecodeOfflineRecord(std::span<const uint8_t> payload, OfflineRecord* out);

}  // namespace vonel
