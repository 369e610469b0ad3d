#include "server/access/record_fields.h"

#include <charconv>
#include <cstdio>

namespace vonel {

namespace {

// Skips leading blanks as the C library's number readers do.
std::string_view SkipBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  return text.substr(i);
}

}  // namespace

int DecimalValue(std::string_view text) {
  text = SkipBlanks(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > 1000000000L) break;  // fields are a few digits; keep the value bounded
  }
  return static_cast<int>(negative ? -value : value);
}

double DecimalNumber(std::string_view text) {
  text = SkipBlanks(text);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  double value = 0;
  // from_chars stops at the first character that cannot continue the number.
  auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  (void)end;
  return ec == std::errc() ? value : 0.0;
}

std::string DecimalDigits(long value, int width) {
  char text[32];
  snprintf(text, sizeof text, "%0*ld", width, value);
  return std::string(text, static_cast<size_t>(width));
}

}  // namespace vonel
