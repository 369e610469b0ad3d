// Fixed-position text fields of the person's records (AccessRecord, Regisnovo, RegisHA):
// views of a field, decimal numbers read the way the C library reads them, and writes
// of text and zero-padded numbers. Positions are zero-based; a field that would run
// past the end of its record is cut at the end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/access/access_record.h"

namespace vonel {

inline constexpr size_t kDateTextSize = 6;       // DDMMYY
inline constexpr size_t kDateTimeTextSize = 10;  // DDMMYYhhmm

template <class Record>
std::string_view FieldText(const Record& record, size_t pos, size_t len) {
  const size_t size = record.bytes.size();
  if (pos >= size) return {};
  return std::string_view(reinterpret_cast<const char*>(record.bytes.data()) + pos,
                          std::min(len, size - pos));
}

template <class Record>
char FieldChar(const Record& record, size_t pos) {
  return pos < record.bytes.size() ? static_cast<char>(record.bytes[pos]) : '\0';
}

// Copies `text` to `pos` (cut at the record's end).
template <class Record>
void SetField(Record* record, size_t pos, std::string_view text) {
  const size_t size = record->bytes.size();
  if (pos >= size) return;
  const size_t n = std::min(text.size(), size - pos);
  std::copy_n(text.data(), n, reinterpret_cast<char*>(record->bytes.data()) + pos);
}

// The value of a decimal text as atoi reads it: leading blanks, an optional sign, then
// digits; anything else ends the number ("1x" is 1, "x1" and "" are 0).
int DecimalValue(std::string_view text);
// The same as atof reads it, with an optional fraction after '.' ("1.5" is 1.5).
double DecimalNumber(std::string_view text);

// `value` as `width` decimal digits with leading zeros; a value with more digits keeps
// its leading `width` digits (what a printf into a field of that width leaves).
std::string DecimalDigits(long value, int width);

}  // namespace vonel
