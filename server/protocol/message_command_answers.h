// Decoders of the terminal's answers to commands.
//
// An answer belongs to the command that was sent only when it begins with that command's
// code (AnswersCommand); the 16 characters "NAO IMPLEMENTADO" at its start mean the
// terminal does not know the command (IsNotImplemented). The answers that carry data:
//
//   & g  result character, then data           DecodeResultAnswer
//   m    kind character and counts             DecodeCountAnswer
//   {    result number and status byte         DecodeForcedUpdateAnswer
//   c    program version (command 64)          DecodeVersionAnswer
//   n    identifiers of deleted templates      DecodeDeletedTemplates
//   any  data after the code                   AnswerData
//
// Decoders return kMessageOk, kMessageWrongIdentifier, or kMessageTooShort (record left
// as it was); nothing outside the answer is read.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vonel {

bool AnswersCommand(std::span<const uint8_t> answer, uint8_t expected_code);
bool IsNotImplemented(std::span<const uint8_t> answer);
// The bytes after the code byte (empty for an empty answer).
std::span<const uint8_t> AnswerData(std::span<const uint8_t> answer);

struct ResultAnswer {  // & and g
  uint8_t result = 0;  // result character
  std::vector<uint8_t> data;
};

struct CountAnswer {  // m
  uint8_t kind = 0;   // kind character
  uint16_t count = 0;
  bool second_present = false;  // command 74 with kind '2'
  uint16_t second = 0;
};

struct ForcedUpdateAnswer {  // {
  uint8_t result = 0;        // 0..9
  uint8_t status = 0;
};

struct VersionAnswer {  // c, answer to command 64
  // The first two parts from bytes 2-3; the third from byte 12 of a 13-byte answer, else 0.
  std::array<uint8_t, 3> version{};
  bool model_present = false;  // 13-byte answer
  uint8_t model = 0;           // byte 11
};

int32_t DecodeResultAnswer(std::span<const uint8_t> answer, ResultAnswer* out);
// `command` is the number of the command that was sent (74 carries a second count).
int32_t DecodeCountAnswer(std::span<const uint8_t> answer, int32_t command, CountAnswer* out);
int32_t DecodeForcedUpdateAnswer(std::span<const uint8_t> answer, ForcedUpdateAnswer* out);
int32_t DecodeVersionAnswer(std::span<const uint8_t> answer, VersionAnswer* out);
// Each whole 6-byte identifier after the code as 12 hex characters; an incomplete last
// one is left out.
int32_t DecodeDeletedTemplates(std::span<const uint8_t> answer, std::vector<std::string>* out);

}  // namespace vonel
