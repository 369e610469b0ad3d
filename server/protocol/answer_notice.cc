/*
 * Maps a command's answer to a 30-character notice text and the recorder that stores it. The
 * choice follows the answer's first byte and, for some codes, the command number. Texts start with
 * the code and are padded or cut by Text. 'k' and 't' hex the whole answer instead, and command 64
 * defers to the version check. An answer too short for the fields a special recorder needs returns
 * `plain`, which is the code plus the data as hex under kCommand.
 */
#include "server/protocol/answer_notice.h"

#include <algorithm>

#include "server/protocol/conversions.h"
#include "server/protocol/message_command_answers.h"
#include "server/protocol/message_layout.h"
#include "server/protocol/message_payload.h"
#include "server/protocol/notice_record.h"

namespace vonel {

namespace {

constexpr int32_t kReloadCommand = 35;
constexpr int32_t kVersionCommand = 64;
constexpr int32_t kPendingCountsCommand = 74;
constexpr uint8_t kBothCounts = '2';
// The server's protocol version 18.14, as the two characters a version answer carries.
constexpr char kProtocolVersion[] = {48 + 18, 48 + 14};
// A count shown in the notice's 4 digits.
constexpr uint32_t kCountLimit = 9999;

std::string Hex(std::span<const uint8_t> bytes) { return BytesToHex(bytes.data(), bytes.size()); }

// The code followed by `rest`, blank-padded and cut to the text's width.
std::string Text(uint8_t code, const std::string& rest) {
  std::string text(1, static_cast<char>(code));
  text += rest;
  // resize both pads with blanks and cuts, so every text comes out kNoticeTextSize long.
  text.resize(kNoticeTextSize, ' ');
  return text;
}

std::string Count(uint16_t value) {
  // A count above 9999, such as 12345, shows as 9999.
  return FixedDecimal(std::min<uint32_t>(value, kCountLimit), 4);
}

}  // namespace

AnswerNotice NoticeOfAnswer(int32_t command, std::span<const uint8_t> answer,
                            const Version& expected) {
  // An empty answer takes the code ' ', which has no case and so returns plain.
  const uint8_t code = answer.empty() ? ' ' : answer[0];
  const std::span<const uint8_t> data = AnswerData(answer);
  const PayloadReader in(answer);
  const AnswerNotice plain{Text(code, Hex(data)), AnswerRecorder::kCommand};
  switch (code) {
    case '&':
    case 'g': {
      // The result byte goes in as a raw character; the rest of the data follows as hex.
      std::string rest(1, data.empty() ? ' ' : static_cast<char>(data[0]));
      if (data.size() > 1) rest += Hex(data.subspan(1));
      return {Text(code, rest),
              command == kReloadCommand ? AnswerRecorder::kReload : AnswerRecorder::kCommand};
    }
    case '-':
      return {Text(code, Hex(data)), AnswerRecorder::kPendingDeletion};
    case 'R':
      return {Text(code, InputStateText(data.data(), data.size())), AnswerRecorder::kCommand};
    case 'c': {
      if (command != kVersionCommand) {
        // A 'c' answer to any other command gets the two version characters appended to its hex.
        return {Text(code, Hex(data) + std::string(kProtocolVersion, 2)), AnswerRecorder::kCommand};
      }
      VersionAnswer reported;
      DecodeVersionAnswer(answer, &reported);  // a short answer reports version 0.0.0
      return {VersionNoticeText(reported, expected, CheckVersion(reported, expected)),
              AnswerRecorder::kCommand};
    }
    case 'm': {
      const uint8_t kind = in.Byte(1);
      std::string rest(1, static_cast<char>(kind));
      rest += Count(in.Word(2));
      if (command == kPendingCountsCommand && kind == kBothCounts) {
        // The second count needs two bytes at offset 4; without them the answer is recorded as
        // plain.
        if (!in.Has(4, 2)) return plain;
        rest += Count(in.Word(4));
        return {Text(code, rest), AnswerRecorder::kPendingCounts};
      }
      return {Text(code, rest), AnswerRecorder::kCommand};
    }
    case '{': {
      if (!in.Has(1, 2)) return plain;
      std::string rest(1, static_cast<char>('0' + in.Byte(1)));
      rest += in.Hex(2, 1);
      return {Text(code, rest), AnswerRecorder::kForcedUpdate};
    }
    case 'k':
    case 't': {
      // No separate code is put first: the code is already the first byte of the hexed answer.
      std::string text = Hex(answer);
      text.resize(kNoticeTextSize, ' ');
      return {text, AnswerRecorder::kTemplateLoad};
    }
    case 'n':
      return {Text(code, Hex(data)), AnswerRecorder::kTemplateDeletion};
    default:
      return plain;
  }
}

std::string NotImplementedText() {
  std::string text(kNotImplemented, kNotImplementedSize);
  text.resize(kNoticeTextSize, ' ');
  return text;
}

}  // namespace vonel
