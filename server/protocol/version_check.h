// The check of a terminal's program version (command 64, answer `c`): the version the
// terminal reports against the version an installation expects, with a minimum version
// per terminal model.
//
//   CheckVersion       1 nothing expected (all zeros); 2 a 13-byte answer whose model has
//                      a minimum, reported at or above it, whose third reported byte differs
//                      from the expected second byte; 0 otherwise
//   MinimumVersion     the minimum of a model byte (models 1..9), nullptr for the others
//   VersionNoticeText  the 30-character notice text of the check
//   PlainFileName      whether a name read from the database may be opened as the file
//                      that holds the expected version: a plain name in the working folder
//
// Pure functions; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/protocol/message_command_answers.h"

namespace vonel {

using Version = std::array<uint8_t, 3>;

const Version* MinimumVersion(uint8_t model);

int32_t CheckVersion(const VersionAnswer& reported, const Version& expected);

// 'i'; the model as two digits for a 13-byte answer, else "00"; the reported and the
// expected version as 6 hex characters each; the result as two digits; blanks.
std::string VersionNoticeText(const VersionAnswer& reported, const Version& expected,
                              int32_t result);

// True for a non-empty name without '/' and other than "." and "..", without a NUL: what
// the database names is read only from the server's own folder.
bool PlainFileName(std::string_view name);

}  // namespace vonel
