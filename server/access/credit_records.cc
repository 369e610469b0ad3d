/*
 * Builds the fixed-width texts of the credit rules: the debtor record, the credit log's date
 * reference, the credit copy and its one-credit spend, the benefit passage record and the benefit
 * answer's flags byte. Every text field goes through Fit, so each field lands at its fixed offset
 * whatever the input's length. The copy functions form a chain: CreditCopy makes the 14-character
 * text, CopyCredits reads its last two digits, and SpendOne rebuilds it with one credit less.
 */
#include "server/access/credit_records.h"

#include <algorithm>

#include "server/access/record_fields.h"
#include "server/protocol/field_text.h"

namespace vonel {

namespace {

// Cuts to `width`, then pads on the right, so "123" at width 12 with '0' gives "123000000000", and
// "Beneficio" at 15 gets six trailing spaces.
std::string Fit(std::string_view text, size_t width, char pad = ' ') {
  std::string out(text.substr(0, width));
  out.resize(width, pad);
  return out;
}

}  // namespace

std::string BuildDebtorRecord(const DebtorFields& f) {
  // The time fields are BCD, so their hex digits read as the decimal date: day 0x04 gives "04".
  const uint8_t date[3] = {f.time.day, f.time.month, f.time.year};
  const uint8_t time[2] = {f.time.hour, f.time.minute};
  // The first byte is the binary length of the text after it: 12 + 6 + 4 + 2 + 15 + 15 + 1 = 55.
  // With this byte and the CR, the record is 57 bytes.
  std::string r(1, static_cast<char>(kDebtorTextLength));
  r += Fit(f.matricula, 12, '0');
  r += BytesToHex(date, 3);
  r += BytesToHex(time, 2);
  r += BytesToHex(&f.event, 1);
  r += Fit(f.end_ip, 15);
  r += Fit(f.benefit_table, 15);
  r += f.kind;
  r += '\r';
  return r;
}

std::string CreditLogDate(const PassageTime& t, uint8_t event) {
  const uint8_t fields[6] = {t.year, t.month, t.day, t.hour, t.minute, event};
  // Year first: kNoon with event 0x99 gives "20" + "240604" + "1230" + "99".
  return "20" + BytesToHex(fields, 6);
}

std::string CreditCopy(std::string_view matricula, std::string_view credits) {
  return Fit(matricula, 12, '0') + Fit(credits, 2, '0');
}

int CopyCredits(std::string_view copy) {
  // A copy shorter than 14 characters counts as 0 credits. Otherwise characters 12-13 are the
  // credits.
  return copy.size() < kCreditCopySize ? 0 : DecimalValue(copy.substr(12, 2));
}

std::string SpendOne(std::string_view copy) {
  // The count clamps at 0, so "00" stays "00". The credential is the copy's first 12 characters.
  const int left = CopyCredits(copy) > 0 ? CopyCredits(copy) - 1 : 0;
  return CreditCopy(copy.substr(0, 12), DecimalDigits(left, 2));
}

int32_t BuildBenefitPassageOf(const TransactionRecord& tr, std::string_view end_ip,
                              std::string_view table_name, PassageRecord* out) {
  // On failure `out` is left as BuildPassageOf left it.
  if (BuildPassageOf(tr, end_ip, out) < 0) return kPassageNotBuilt;
  const std::string name = Fit(table_name, passage_pos::kExtraSize);
  std::copy(name.begin(), name.end(), out->bytes.begin() + passage_pos::kExtra);
  // After the name is placed, everything from the coordinates field to the record's end is zeroed.
  std::fill(out->bytes.begin() + passage_pos::kCoordinates, out->bytes.end(), uint8_t{0});
  out->bytes[passage_pos::kLength] = kPassageBaseLength + passage_pos::kExtraSize;
  return out->bytes[passage_pos::kLength];
}

uint8_t BenefitFlags1(bool listed, bool exhausted, uint8_t status) {
  // 0x30 is always set and `status` is ORed in unmasked: listed, exhausted, status 2 gives 0x08 |
  // 0x30 | 0x04 | 0x02 = 0x3E.
  return static_cast<uint8_t>((listed ? 0x08 : 0) | 0x30 | (exhausted ? 0x04 : 0) | status);
}

}  // namespace vonel
