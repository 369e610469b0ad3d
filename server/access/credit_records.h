// What the credit rules of benefit and interval terminals write: the debtor record of an
// entry released without credit, the date reference of the credit log, the credit copy
// that the benefit consultation fills and the write-back takes, and the flags byte of the
// benefit answer. Pure functions.
//
// Debtor record (57 bytes): byte 0 = 55 (the length of what follows), 1-12 credential,
// 13-18 passage date DDMMYY, 19-22 time hhmm, 23-24 event code (2 hex digits), 25-39
// terminal, 40-54 benefit table name padded with spaces (spaces on interval terminals),
// 55 debt kind, 56 CR.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/access/passage_record.h"
#include "server/protocol/message_layout.h"

namespace vonel {

inline constexpr size_t kDebtorRecordSize = 57;
inline constexpr uint8_t kDebtorTextLength = 55;

// Debt kinds.
inline constexpr char kDebtBenefit = '1';          // a benefit terminal
inline constexpr char kDebtInsideInterval = '3';   // an interval terminal, in an interval
inline constexpr char kDebtOutsideInterval = '4';  // an interval terminal, outside them all

struct DebtorFields {
  std::string_view matricula;
  PassageTime time;
  uint8_t event = kDefaultEvent;
  std::string_view end_ip;
  std::string_view benefit_table;  // empty on interval terminals
  char kind = kDebtBenefit;
};
std::string BuildDebtorRecord(const DebtorFields& f);

// The credit log's date reference: "20", year, month, day, hour, minute (two digits
// each), then the event code as two hex digits.
std::string CreditLogDate(const PassageTime& t, uint8_t event);

// The credit copy (14 characters): the credential and the credits as 2 decimal digits.
inline constexpr size_t kCreditCopySize = 14;
std::string CreditCopy(std::string_view matricula, std::string_view credits);
// The credits of a copy (its last two characters read as a decimal number).
int CopyCredits(std::string_view copy);
// The copy with one credit less (not below 0).
std::string SpendOne(std::string_view copy);

// The passage record of a benefit terminal: the record of the passage in hand
// (BuildPassageOf) with the benefit table name, padded with spaces, in its extra field
// (L = 60). Returns L, or kPassageNotBuilt.
int32_t BuildBenefitPassageOf(const TransactionRecord& tr, std::string_view end_ip,
                              std::string_view table_name, PassageRecord* out);

// Byte 1 of the benefit answer: listed * 8 | 0x30 | credit exhausted * 4 | status.
uint8_t BenefitFlags1(bool listed, bool exhausted, uint8_t status);

}  // namespace vonel
