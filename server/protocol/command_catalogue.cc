/*
 * Holds the fixed table of the 100 pending-command numbers, one constant row per number giving
 * payload length, code byte, parameter byte and kind. Find checks the number and returns a pointer
 * into the constant array, which lives for the whole program, so rows can be read from any thread.
 * RefusedFromDatabase builds on Find to tell which numbers a database request may not send.
 */
#include "server/protocol/command_catalogue.h"

#include <array>
#include <cstddef>

namespace vonel {

namespace {

using K = CommandKind;
// kNone marks a row without a parameter byte, and kBlank fills rows 0, 25 and 99, whose length is
// 0; several real parameters are also 0x00, so param alone does not tell a missing byte from a
// zero one.
constexpr uint8_t kNone = 0x00;  // no parameter byte in the row
constexpr uint8_t kBlank = ' ';

// A row's position is its command number, so inserting or removing a row moves every later number;
// the trailing comments only mirror the position. Codes repeat across rows, for example ',' at 30
// and 34, and '4','1' at 63 (kPlainCollection) and 88 (kRefused), so the number and not the code
// picks the row. More than kSize rows fails to compile, while fewer would leave zero-filled rows
// at the end.
constexpr std::array<CommandEntry, CommandCatalogue::kSize> kRows = {{
    {0, 'z', kBlank, K::kRefused},         // 0
    {1, 'a', kNone, K::kPlain},            // 1
    {1, 'b', kNone, K::kPlain},            // 2
    {1, 'c', kNone, K::kPlain},            // 3
    {1, 'd', kNone, K::kPlain},            // 4
    {1, 'f', kNone, K::kPlain},            // 5
    {2, 'g', '0', K::kPlain},              // 6
    {2, 'g', '1', K::kPlain},              // 7
    {2, 'g', '2', K::kPlain},              // 8
    {2, 'g', 'G', K::kPlain},              // 9
    {1, 'e', kNone, K::kPlain},            // 10
    {1, '!', kNone, K::kPlain},            // 11
    {1, '"', kNone, K::kPlain},            // 12
    {1, '#', kNone, K::kPlain},            // 13
    {1, '$', kNone, K::kPlain},            // 14
    {1, '+', kNone, K::kPlain},            // 15
    {2, '&', '1', K::kPlain},              // 16
    {2, '&', '2', K::kPlain},              // 17
    {5, 'e', kNone, K::kHexWord},          // 18
    {8, 'A', kNone, K::kDateTime},         // 19
    {4, 'B', '0', K::kBlockTransfer},      // 20
    {4, 'B', '1', K::kBlockTransfer},      // 21
    {4, 'B', '2', K::kBlockTransfer},      // 22
    {1, '1', kNone, K::kPlainCollection},  // 23
    {1, '%', kNone, K::kPlain},            // 24
    {0, 'z', kBlank, K::kNotSent},         // 25
    {1, 'f', kNone, K::kNotSent},          // 26
    {1, '\'', kNone, K::kPlain},           // 27
    {1, '(', kNone, K::kPlain},            // 28
    {1, ')', kNone, K::kRefused},          // 29
    {1, ',', kNone, K::kRefused},          // 30
    {1, '2', kNone, K::kPlainCollection},  // 31
    {1, '0', kNone, K::kPlainCollection},  // 32
    {1, 'h', kNone, K::kRefused},          // 33
    {1, ',', kNone, K::kRefused},          // 34
    {2, '&', '0', K::kPlain},              // 35
    {1, '3', kNone, K::kPlainCollection},  // 36
    {4, 'B', 'D', K::kBlockTransfer},      // 37
    {8, 't', 0x00, K::kTemplateLoad},      // 38
    {8, 't', 0x01, K::kTemplateLoad},      // 39
    {2, 'g', '3', K::kRefused},            // 40
    {2, 'g', '6', K::kRefused},            // 41
    {1, 'j', kNone, K::kRefused},          // 42
    {4, 'B', '5', K::kBlockTransfer},      // 43
    {2, 'g', '5', K::kPlain},              // 44
    {2, '&', '5', K::kPlain},              // 45
    {4, 'B', '4', K::kBlockTransfer},      // 46
    {2, 'g', '4', K::kPlain},              // 47
    {2, '&', '4', K::kPlain},              // 48
    {8, '{', 0x01, K::kForcedUpdate},      // 49
    {2, '{', 0x00, K::kPlain},             // 50
    {1, 'p', kNone, K::kPlain},            // 51
    {1, 's', kNone, K::kPlain},            // 52
    {2, 'n', 0x00, K::kTemplateDelete},    // 53
    {2, 'n', 0x01, K::kTemplateDelete},    // 54
    {2, '&', '3', K::kPlain},              // 55
    {8, 'k', 0x00, K::kTemplateLoad},      // 56
    {8, 'k', 0x01, K::kTemplateLoad},      // 57
    {2, 'q', 0x00, K::kDecimal},           // 58
    {2, 'r', 0x00, K::kDecimal},           // 59
    {2, 'P', 0x00, K::kDecimal},           // 60
    {2, 'S', 0x00, K::kDecimal},           // 61
    {2, 'Q', 0x00, K::kDecimal},           // 62
    {2, '4', '1', K::kPlainCollection},    // 63
    {1, 'c', kNone, K::kPlain},            // 64
    {7, 'U', 0x00, K::kHexParameter},      // 65
    {2, 'u', kNone, K::kSmartUpdate},      // 66
    {8, 'o', kNone, K::kSmartUpdate},      // 67
    {4, 'B', '7', K::kBlockTransfer},      // 68
    {2, 'g', '7', K::kPlain},              // 69
    {2, '&', '7', K::kPlain},              // 70
    {4, 'B', 'E', K::kBlockTransfer},      // 71
    {1, 'M', kNone, K::kPlain},            // 72
    {1, 'N', kNone, K::kPlain},            // 73
    {2, 'm', '2', K::kPlain},              // 74
    {2, '-', '0', K::kPlain},              // 75
    {1, 'l', '0', K::kListLoad},           // 76
    {4, 'B', 'F', K::kBlockTransfer},      // 77
    {4, 'B', 'G', K::kBlockTransfer},      // 78
    {4, 'B', '9', K::kBlockTransfer},      // 79
    {2, 'g', '9', K::kPlain},              // 80
    {4, 'B', 'A', K::kBlockTransfer},      // 81
    {2, 'g', 'A', K::kPlain},              // 82
    {2, '&', 'A', K::kPlain},              // 83
    {2, '4', '0', K::kPlainCollection},    // 84
    {4, 'B', 'B', K::kBlockTransfer},      // 85
    {2, 'g', 'B', K::kPlain},              // 86
    {2, '&', 'B', K::kPlain},              // 87
    {2, '4', '1', K::kRefused},            // 88
    {4, 'B', 'C', K::kBlockTransfer},      // 89
    {2, 'g', 'C', K::kPlain},              // 90
    {2, '&', 'C', K::kPlain},              // 91
    {2, '&', 'D', K::kPlain},              // 92
    {2, '&', 'E', K::kPlain},              // 93
    {2, '&', 'F', K::kPlain},              // 94
    {2, '&', 'G', K::kPlain},              // 95
    {2, 'g', 'D', K::kPlain},              // 96
    {2, 'g', 'E', K::kPlain},              // 97
    {2, 'g', 'F', K::kPlain},              // 98
    {0, 'X', kBlank, K::kRefused},         // 99
}};

}  // namespace

// The negative check comes first, so the cast to size_t never sees a negative number, which would
// become a huge index; -1 and 100 both give nullptr.
const CommandEntry* CommandCatalogue::Find(int32_t number) {
  if (number < 0 || number >= kSize) return nullptr;
  return &kRows[static_cast<std::size_t>(number)];
}

// Row 76 exists but counts as refused when asked for from the database; the not-sent rows 25 and
// 26 are not counted here, so they are closed as not sent rather than refused.
bool CommandCatalogue::RefusedFromDatabase(int32_t number) {
  const CommandEntry* row = Find(number);
  return row == nullptr || row->kind == CommandKind::kRefused ||
         row->kind == CommandKind::kListLoad;
}

}  // namespace vonel
