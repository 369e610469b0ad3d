/*
 * Reads the terminal's answers to commands. Small predicates test the code byte and the
 * not-implemented marker. Each decoder checks the identifier and minimum length, mostly through
 * CheckMessage, before reading bytes at fixed positions. out is written only after all checks
 * pass, so a rejected answer leaves the caller's record as it was.
 */
#include "server/protocol/message_command_answers.h"

#include <algorithm>
#include <utility>

#include "server/protocol/message_layout.h"
#include "server/protocol/message_payload.h"

namespace vonel {

namespace {

constexpr int32_t kPendingCountsCommand = 74;
constexpr uint8_t kBothCounts = '2';
constexpr size_t kVersionAnswerWithModel = 13;
constexpr size_t kTemplateIdBytes = 6;

}  // namespace

bool AnswersCommand(std::span<const uint8_t> answer, uint8_t expected_code) {
  return !answer.empty() && answer[0] == expected_code;
}

bool IsNotImplemented(std::span<const uint8_t> answer) {
  return answer.size() >= kNotImplementedSize &&
         std::equal(answer.begin(), answer.begin() + kNotImplementedSize, kNotImplemented);
}

std::span<const uint8_t> AnswerData(std::span<const uint8_t> answer) {
  // The check avoids calling subspan(1) on an empty span.
  return answer.empty() ? answer : answer.subspan(1);
}

int32_t DecodeResultAnswer(std::span<const uint8_t> answer, ResultAnswer* out) {
  if (answer.empty()) return kMessageTooShort;
  // '&' and 'g' share one layout; the identifier is checked before the length, so a one-byte
  // answer with another code reports a wrong identifier.
  if (answer[0] != '&' && answer[0] != 'g') return kMessageWrongIdentifier;
  if (answer.size() < 2) return kMessageTooShort;
  out->result = answer[1];
  // Everything after the result byte is copied, so a 2-byte answer yields empty data.
  out->data.assign(answer.begin() + 2, answer.end());
  return kMessageOk;
}

int32_t DecodeCountAnswer(std::span<const uint8_t> answer, int32_t command, CountAnswer* out) {
  if (int32_t r = CheckMessage(answer, 'm', 4); r != kMessageOk) return r;
  const PayloadReader in(answer);
  CountAnswer counts;
  counts.kind = in.Byte(1);
  counts.count = in.Word(2);
  // Only command 74 with kind '2' carries a second count at bytes 4-5; if those bytes are missing
  // the whole answer fails rather than returning the first count alone.
  if (command == kPendingCountsCommand && counts.kind == kBothCounts) {
    if (!in.Has(4, 2)) return kMessageTooShort;
    counts.second_present = true;
    counts.second = in.Word(4);
  }
  *out = counts;
  return kMessageOk;
}

int32_t DecodeForcedUpdateAnswer(std::span<const uint8_t> answer, ForcedUpdateAnswer* out) {
  if (int32_t r = CheckMessage(answer, '{', 3); r != kMessageOk) return r;
  out->result = answer[1];
  out->status = answer[2];
  return kMessageOk;
}

int32_t DecodeVersionAnswer(std::span<const uint8_t> answer, VersionAnswer* out) {
  if (int32_t r = CheckMessage(answer, 'c', 4); r != kMessageOk) return r;
  VersionAnswer v;
  v.version = {answer[2], answer[3], 0};
  // Only an answer of exactly 13 bytes carries the model and the third version part; any other
  // length of 4 or more leaves version[2] at 0.
  if (answer.size() == kVersionAnswerWithModel) {
    v.model_present = true;
    v.model = answer[11];
    v.version[2] = answer[12];
  }
  *out = v;
  return kMessageOk;
}

int32_t DecodeDeletedTemplates(std::span<const uint8_t> answer, std::vector<std::string>* out) {
  if (int32_t r = CheckMessage(answer, 'n', 1); r != kMessageOk) return r;
  const PayloadReader in(answer);
  std::vector<std::string> ids;
  // Identifiers start after the code byte and only whole ones are taken: a 14-byte answer gives
  // two identifiers and ignores its last byte.
  for (size_t pos = 1; in.Has(pos, kTemplateIdBytes); pos += kTemplateIdBytes) {
    ids.push_back(in.Hex(pos, kTemplateIdBytes));
  }
  *out = std::move(ids);
  return kMessageOk;
}

}  // namespace vonel
