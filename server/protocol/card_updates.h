// Field updates of a card or an identifier as the terminal takes them: a 9-byte presence
// map and the field values one behind the other, each encoded at its full catalogue size
// (field_catalogue.h). Built from the two lists the database gives: the field codes
// ("CAMPOS") and the values ("VALORES"), each entry ended by '['; a ';' in place of the
// next field code, or the code 0, ends both lists.
//
// The presence map (bit 0 is the lowest bit of a byte):
//
//   byte  codes, bit 0 first
//   0     1-8
//   1     9-12 in bits 0-3, 80-81 in bits 4-5, 69 in bit 6
//   2     13-20          5   37-44
//   3     21-28          6   45-52
//   4     29-36          7   53-60
//                        8   61-68
//
// Codes 70-79 have no bit; their values are carried all the same.
//
// An entry the terminal could not take is refused, with the reason, and the others go on:
// a code that is not a number of 1..81 (it has no catalogue entry and no bit), a code that
// came before (a second value would shift every later one), and an entry whose value no
// longer fits the room the message leaves. Pure functions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vonel {

inline constexpr size_t kPresenceMapSize = 9;

struct FieldUpdates {
  std::array<uint8_t, kPresenceMapSize> map{};
  std::vector<uint8_t> values;       // the encoded values, in the lists' order
  std::vector<int> codes;            // the codes carried, in order
  std::vector<std::string> refused;  // one line per entry left out, for the log
};

// The map byte and bit of field `code`; false when it has none (70-79, or no entry).
bool PresenceBit(int code, size_t* byte, uint8_t* bit);

// Reads the lists and encodes every entry that fits in `room` bytes of values.
FieldUpdates BuildFieldUpdates(std::string_view campos, std::string_view valores, size_t room);

}  // namespace vonel
