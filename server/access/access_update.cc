/*
 * Builds the values written back after a released passage. The 81-character access summary is
 * concatenated field by field from the AccessRecord, and the date-time summary is one 60-character
 * slice of RegisHA. The message and interval credit counters are edited in place through one
 * helper that reads a two-digit decimal and writes it back one lower, floored at zero. Position
 * and anti-double text only format their inputs and touch no record.
 */
#include "server/access/access_update.h"

#include "server/access/record_fields.h"

namespace vonel {

namespace {

inline constexpr size_t kIntervalCount = 6;

// Lowers the two-digit count at `pos` by one, not below 0.
void LowerCount(AccessRecord* record, size_t pos) {
  // Example: "10" becomes "09", and "00" stays "00", so repeated consumption never goes negative.
  const int count = DecimalValue(FieldText(*record, pos, 2));
  SetField(record, pos, DecimalDigits(count > 0 ? count - 1 : 0, 2));
}

}  // namespace

std::string AccessSummary(const AccessRecord& r) {
  namespace a = access_pos;
  std::string s;
  s.reserve(kAccessSummarySize);
  s += FieldText(r, a::kMatricula, 12);
  s += FieldText(r, a::kStatus, 1);
  s += FieldText(r, a::kPosition, 2);
  s += FieldText(r, a::kPassageGroup, 3);
  s += FieldText(r, a::kLastPassageDate, 6);
  s += FieldText(r, a::kLastPassageTime, 4);
  s += FieldText(r, a::kLastTerminal, 15);
  s += FieldText(r, a::kMealTaken, 11);  // meal-taken flag and last meal
  s += FieldText(r, a::kMessageCounter, 2);
  // Interval k starts kIntervalSize characters after interval k-1, and only its first two
  // characters, the credit count, enter the summary.
  for (size_t k = 0; k < kIntervalCount; ++k) {
    s += FieldText(r, a::kIntervals + k * a::kIntervalSize, 2);
  }
  s += FieldText(r, a::kLastIntervalPassage, 10);
  s += FieldText(r, a::kSecondCode, 3);
  return s;
}

std::string DateTimeSummary(const RegisHA& regisha) {
  return std::string(FieldText(regisha, regisha_pos::kDateTimes, regisha_pos::kDateTimesSize));
}

std::string PositionAfterPassage(int position, bool exit) {
  if (exit) position = position > 0 ? position - 1 : 0;
  return DecimalDigits(position, 2);
}

void ConsumeMessageUnit(AccessRecord* record) { LowerCount(record, access_pos::kMessageCounter); }

void ConsumeIntervalCredit(AccessRecord* record, int index) {
  // Out-of-range indexes are dropped, so no write lands beyond the six intervals.
  if (index < 0 || index >= static_cast<int>(kIntervalCount)) return;
  LowerCount(record,
             access_pos::kIntervals + static_cast<size_t>(index) * access_pos::kIntervalSize);
}

std::string AntiDoubleText(int tempoantid, char anti_double_control, std::string_view ddmmyyhhmm) {
  if (tempoantid == 0 || anti_double_control != '1') return regisha_pos::kNoAntiDouble;
  // Example: "0406240805" gives "040624080500", a 12-character date-time with zero seconds.
  return std::string(ddmmyyhhmm.substr(0, 10)) + "00";
}

}  // namespace vonel
