// What the command machine records of a command's answer: the 30-character notice text
// and the recorder that writes it, by the answer's code. The answer begins with the code
// of the command that was sent (AnswersCommand); the text starts as blanks with that code
// at position 0.
//
//   code    text after the code                                   recorder
//   & g     the result byte, then the data from byte 2 as hex     kCommand (35: kReload)
//   -       the data as hex                                       kPendingDeletion
//   R       the input-state text of the 3 or 9 data bytes         kCommand
//   c       64: the version check (version_check.h), text 'i'...  kCommand
//           others: the data as hex, then 'B' '>' (the server's
//           protocol version 18.14 as 48 + 18, 48 + 14)
//   m       the kind byte, the count as 4 digits; 74 with kind    kPendingCounts (74, '2')
//           '2': the second count as 4 digits                     kCommand (the others)
//   {       '0' + the result number, the status byte as hex       kForcedUpdate
//   k t     the whole answer as hex                               kTemplateLoad
//   n       the identifiers as hex                                kTemplateDeletion
//   other   the data as hex                                       kCommand
//
// Texts are cut to 30 characters. An answer too short for the fields its recorder writes
// to the database (a 74 count answer without its second count, a `{` without its status
// byte) is recorded by kCommand with the data as hex. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "server/protocol/version_check.h"

namespace vonel {

enum class AnswerRecorder : uint8_t {
  kCommand,           // the notice alone
  kReload,            // the on-line list was reloaded (command 35)
  kPendingCounts,     // the free on-line and off-line counts (command 74, kind '2')
  kPendingDeletion,   // the terminal's pending list was deleted
  kForcedUpdate,      // the outcome of a forced update
  kTemplateLoad,      // a template load step, for the template transfer
  kTemplateDeletion,  // the templates deleted, for the template transfer
};

struct AnswerNotice {
  std::string text;  // 30 characters
  AnswerRecorder recorder = AnswerRecorder::kCommand;
};

// The notice of `answer` to command `command`. `expected` is the version expected of a
// terminal that answers command 64 (all zeros when none is known).
AnswerNotice NoticeOfAnswer(int32_t command, std::span<const uint8_t> answer,
                            const Version& expected);

// "NAO IMPLEMENTADO" followed by blanks: the text of a command the terminal does not know.
std::string NotImplementedText();

}  // namespace vonel
