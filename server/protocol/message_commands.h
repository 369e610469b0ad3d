// The command request of a terminal (PendingCommand) and the commands built straight
// from the CommandCatalogue.
//
// A PendingCommand is 19 bytes: status character, command number as two decimal digits,
// list selector, and a 15-character parameter text padded with blanks. The builders
// take the parameter text cut at its first blank.
//
//   PendingCommandNumber      the command number
//   PendingCommandParameter   the parameter text cut at the first blank
//   BuildCommandHeader        code and parameter byte: the start of every longer command
//   BuildCatalogueCommand     plain rows and the rows filled from the parameter text
//   BuildDateTimeCommand      19: the terminal's local date and time
//
// Builders return the payload length, kMessageNotBuilt for a row that is refused, not
// sent or built by a transfer, kMessageBadInput when the parameter text cannot fill the
// row's fields, or kMessageNoRoom when `out` is too small.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "server/protocol/message_layout.h"

namespace vonel {

// The 19 characters of a PendingCommand as the protocol record keeps them.
using PendingCommandText = std::span<const char, wire::pending_command::kSize>;

// Bytes 1-2 read as a decimal number the way the digit conversions read two characters
// (leading digits: "07" gives 7, "7x" gives 7, "x7" gives 0). A number without a
// catalogue row (CommandCatalogue::Find gives nullptr) is refused.
int32_t PendingCommandNumber(PendingCommandText pending);
// Bytes 4-18 up to the first blank (or zero byte).
std::string PendingCommandParameter(PendingCommandText pending);

// The row's code and parameter byte (2 bytes); kMessageBadInput outside 0..99.
int32_t BuildCommandHeader(int32_t number, std::span<uint8_t> out);

// The command of row `number` for the rows this module builds:
//   plain rows          the code, and the parameter byte when the length is 2
//   18 (kHexWord)       'e', bytes 1-2 from the first 4 hex characters, bytes 3-4 zero
//   49 (kForcedUpdate)  '{', 0x01, bytes 2-7 from the first 12 hex characters
//   58-62 (kDecimal)    the code, the decimal value 0..255 of the parameter text
//   65 (kHexParameter)  'U', bytes 1-6 from the first 12 hex characters
// Hex characters become bytes by the rule of message_payload.h.
int32_t BuildCatalogueCommand(int32_t number, std::string_view parameter, std::span<uint8_t> out);

// Command 19 from the terminal's local date and time as the database gives it,
// "DD/MM/YYYY hh:mm:ssWW" (WW the weekday 01 Sunday .. 07): 'A', then hh mm ss DD MM YY
// WW, each pair of digits as one BCD byte (YY the last two digits of the year). 8, or
// kMessageBadInput when a pair is not two digits (the text is shorter than 21 characters
// or not of that form).
int32_t BuildDateTimeCommand(std::string_view local_time, std::span<uint8_t> out);

}  // namespace vonel
