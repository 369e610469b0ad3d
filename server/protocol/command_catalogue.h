// CommandCatalogue: what the server sends for each command number 0..99 of a pending
// command. Each row gives the payload length, the command code (the payload's first byte),
// the parameter byte (the second byte when the length is 2 or more) and how the command
// is produced:
//
//   kPlain           sent exactly as the row says (message_commands.h builds it)
//   kPlainCollection plain; the collection of stored records follows
//   kHexWord         18: bytes 1-2 from the first 4 hex characters of the parameter text
//   kForcedUpdate    49: bytes 2-7 from 12 hex characters of the parameter text
//   kDecimal         58-62: byte 1 is the decimal value of the parameter text
//   kHexParameter    65: bytes 1-6 from 12 hex characters of the parameter text
//   kDateTime        19: built by the date-and-time push
//   kBlockTransfer   B: block transfer from a file
//   kTemplateLoad, kTemplateDelete   template transfers
//   kSmartUpdate     66, 67: smart-card update transfer
//   kListLoad        76: pending list loads (refused when it comes from the database)
//   kNotSent         25, 26: nothing is sent; status `6`
//   kRefused         nothing is sent; status `7`
//
// A number outside 0..99 has no row and is refused. Immutable; any thread.
#pragma once

#include <cstdint>

namespace vonel {

enum class CommandKind : uint8_t {
  kPlain,
  kPlainCollection,
  kHexWord,
  kForcedUpdate,
  kDecimal,
  kHexParameter,
  kDateTime,
  kBlockTransfer,
  kTemplateLoad,
  kTemplateDelete,
  kSmartUpdate,
  kListLoad,
  kNotSent,
  kRefused,
};

struct CommandEntry {
  uint8_t length;  // payload length
  uint8_t code;    // payload byte 0, and the code the answer must begin with
  uint8_t param;   // payload byte 1 when the length is 2 or more (0 where the row has none)
  CommandKind kind;
};

class CommandCatalogue {
 public:
  static constexpr int32_t kSize = 100;

  // The row of `number`, or nullptr outside 0..99.
  static const CommandEntry* Find(int32_t number);

  // True when a request for `number` taken from the database's pending-command table is
  // closed without sending anything, with status `7`: the refused rows, the list load
  // number 76 and every number outside 0..99.
  static bool RefusedFromDatabase(int32_t number);
};

}  // namespace vonel
