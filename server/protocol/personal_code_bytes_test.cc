#include "server/protocol/personal_code_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/log/hex_dump.h"

namespace vonel {
namespace {

// Which bytes of each payload the dump hides, as a string of '.' (shown) and '*' (hidden).
std::string Hidden(const std::vector<uint8_t>& payload, FrameSide side) {
  const DumpMask mask = PersonalCodeBytes(payload, side);
  std::string out;
  for (size_t i = 0; i < payload.size(); ++i) out += mask.Hides(i) ? '*' : '.';
  return out;
}

TEST(PersonalCodeBytesTest, OnlyThePinOfAnIdentificationAndOfAnAnswerIsHidden) {
  // 22 bytes with 0x08 at offset 7, so the PIN at offsets 17 to 19 is hidden.
  std::vector<uint8_t> identification(22, 0);
  identification[0] = 'I';
  identification[7] = 0x08;  // PIN present
  std::vector<uint8_t> no_pin = identification;
  no_pin[7] = 0x00;
  // Block flags 0x01 at offset 4 put the 3-byte code at offsets 5 to 7.
  const std::vector<uint8_t> answer = {'Y', 0x30, 0x00, 0x99, 0x01, 0x12, 0x34, 0x56, 0x00};
  // The flag alone decides, so a refusal that carries it also hides offsets 5 to 7.
  const std::vector<uint8_t> refusal = {'Y', 0x31, 0x80, 0x00, 0x01, 0x00, 0x00, 0x00};
  const std::vector<uint8_t> no_block = {'Y', 0x30, 0x00, 0x99, 0x00, 0x00};
  // At the repeat length nothing is hidden, even though the flag byte is 0x01.
  std::vector<uint8_t> repeat(414, 0x01);
  repeat[0] = 'Y';
  // Every byte is 0x08, but the identifier V is not I, so nothing is hidden.
  std::vector<uint8_t> consultation(13, 0x08);
  consultation[0] = 'V';
  const std::vector<uint8_t> empty;

  struct Case {
    const char* name;
    const std::vector<uint8_t>& payload;
    FrameSide side;
    std::string hidden;
  };
  const Case cases[] = {
      {"I with its PIN", identification, FrameSide::kFromTerminal,
       std::string(17, '.') + "***" + ".."},
      {"I without PIN", no_pin, FrameSide::kFromTerminal, std::string(22, '.')},
      {"V asks for the PIN, carries none", consultation, FrameSide::kFromTerminal,
       std::string(13, '.')},
      {"Y with the PIN block", answer, FrameSide::kToTerminal, ".....***."},
      {"refusal with room for the PIN", refusal, FrameSide::kToTerminal, ".....***"},
      {"Y without the PIN block", no_block, FrameSide::kToTerminal, "......"},
      {"duress templates", repeat, FrameSide::kToTerminal, std::string(414, '.')},
      {"a command coded I", identification, FrameSide::kToTerminal, std::string(22, '.')},
      {"empty", empty, FrameSide::kToTerminal, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Hidden(c.payload, c.side), c.hidden) << c.name;
}

}  // namespace
}  // namespace vonel
