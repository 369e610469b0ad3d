/*
 * Turns the database's field-code and value lists into a terminal update. The two '['-ended lists
 * are read in step, each code entry paired with the value entry at the same place, and each
 * accepted code has its value encoded at its catalogue size and its presence bit set. The value is
 * read before the code is checked, so a refused entry still consumes its value and later codes
 * stay paired with their own values.
 */
#include "server/protocol/card_updates.h"

#include <bitset>
#include <cstdio>

#include "server/protocol/field_catalogue.h"

namespace vonel {

namespace {

constexpr char kEntryEnd = '[';
constexpr char kListEnd = ';';

// The next '['-ended entry of a list from `*at`; false at the end of the list.
bool NextEntry(std::string_view list, size_t* at, std::string_view* entry) {
  // A ';' is seen only where an entry would begin, so "1[2[;" gives the entries 1 and 2 and then
  // stops.
  if (*at >= list.size() || list[*at] == kListEnd) return false;
  // The last entry needs no closing '['; it runs to the end of the list.
  const size_t end = list.find(kEntryEnd, *at);
  if (end == std::string_view::npos) {
    *entry = list.substr(*at);
    *at = list.size();
  } else {
    *entry = list.substr(*at, end - *at);
    *at = end + 1;
  }
  return true;
}

// A field code: 1 to 3 decimal digits; -1 for anything else.
int CodeOf(std::string_view text) {
  // At most three digits, so even a zero-padded "0001" is refused; three digits cannot overflow an
  // int.
  if (text.empty() || text.size() > 3) return -1;
  int code = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    code = code * 10 + (c - '0');
  }
  return code;
}

std::string Line(const char* why, std::string_view code) {
  // snprintf cuts a line longer than 95 characters.
  char text[96];
  snprintf(text, sizeof text, "campo %.*s recusado: %s", static_cast<int>(code.size()), code.data(),
           why);
  return text;
}

}  // namespace

// Examples: code 80 gives byte 1, bit 4 (0x10); code 44 gives byte 2 + 31/8 = 5 and bit 31%8 = 7
// (0x80); the highest, 68, lands in byte 8, the map's last.
bool PresenceBit(int code, size_t* byte, uint8_t* bit) {
  int b = -1, i = 0;
  if (code >= 1 && code <= 8) {
    b = 0, i = code - 1;
  } else if (code >= 9 && code <= 12) {
    b = 1, i = code - 9;
  } else if (code == 80 || code == 81) {
    b = 1, i = code - 76;
  } else if (code == 69) {
    b = 1, i = 6;
  } else if (code >= 13 && code <= 68) {
    b = 2 + (code - 13) / 8, i = (code - 13) % 8;
  }
  if (b < 0) return false;
  *byte = static_cast<size_t>(b);
  *bit = static_cast<uint8_t>(1u << i);
  return true;
}

FieldUpdates BuildFieldUpdates(std::string_view campos, std::string_view valores, size_t room) {
  FieldUpdates out;
  std::bitset<kFieldCodeMax + 1> seen;
  size_t at_code = 0, at_value = 0;
  std::string_view code_text, value;
  while (NextEntry(campos, &at_code, &code_text)) {
    // A missing value leaves the code to be encoded from an empty value.
    if (!NextEntry(valores, &at_value, &value)) value = {};
    const int code = CodeOf(code_text);
    // Code 0 in any spelling, "0" to "000", ends both lists.
    if (code == 0) break;
    if (code < 0 || code > kFieldCodeMax) {
      out.refused.push_back(Line("codigo fora do catalogo", code_text));
      continue;
    }
    if (seen[static_cast<size_t>(code)]) {
      out.refused.push_back(Line("codigo repetido", code_text));
      continue;
    }
    const size_t size = FieldOf(code)->size;
    // A field that does not fit is refused but not marked seen, and a smaller later field can
    // still fit: with room 10 and 8 bytes used, a 4-byte field is refused and a 2-byte one is
    // taken.
    if (out.values.size() + size > room) {
      out.refused.push_back(Line("mensagem cheia", code_text));
      continue;
    }
    seen[static_cast<size_t>(code)] = true;
    const size_t start = out.values.size();
    out.values.resize(start + size);
    EncodeField(code, value, std::span<uint8_t>(out.values).subspan(start));
    size_t byte = 0;
    uint8_t bit = 0;
    // Codes 70-79 get no bit, yet their values and codes are still appended.
    if (PresenceBit(code, &byte, &bit)) out.map[byte] |= bit;
    out.codes.push_back(code);
  }
  return out;
}

}  // namespace vonel
