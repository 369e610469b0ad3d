// What is recorded of a command's answer (the notice text and its recorder, by code), the
// version check of command 64, the date-and-time command built from the database's text,
// and the file names accepted for the expected version.
#include "server/protocol/answer_notice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "server/protocol/message_commands.h"
#include "server/protocol/message_test_bytes.h"
#include "server/protocol/version_check.h"

namespace vonel {
namespace {

using namespace testing_bytes;
using R = AnswerRecorder;

// Notice texts are 30 characters: resize pads a shorter text with spaces, so Pad("a") is "a" and
// 29 spaces, and cuts a longer one to its first 30 characters.
std::string Pad(std::string text) {
  text.resize(30, ' ');
  return text;
}

// Each row gives a command number, the answer bytes and the exact 30-character text and recorder
// expected; a failing row is named by its what text.
TEST(AnswerNoticeTest, TextAndRecorderByCode) {
  struct Case {
    const char* what;
    int32_t command;
    Bytes answer;
    std::string text;
    R recorder;
  };
  // In the last row the answer is 'a' and 18 data bytes, but only 29 characters fit after the
  // code: 0x01 to 0x0E take 28 and the 0 of 0x0F takes the last, so the hex is cut inside a byte.
  // The two R rows both fill 24 digits: 3 data bytes give 24 bits, and 9 bytes give 72 bits read
  // in threes, so 0xFF then zeros reads 111 111 110 000..., that is 776 and 21 zeros.
  const Case cases[] = {
      {"plain code alone", 1, T("a"), Pad("a"), R::kCommand},
      {"plain code with data as hex", 27, B({'\'', 0x01, 0xAB}), Pad("'01AB"), R::kCommand},
      {"g: result character, then hex", 6, B({'g', '0', 0x12, 0x34}), Pad("g01234"), R::kCommand},
      {"g without its result byte", 6, T("g"), Pad("g"), R::kCommand},
      {"& of command 35 reloads", 35, B({'&', '1', 0x0F}), Pad("&10F"), R::kReload},
      {"& of another command", 16, B({'&', '1'}), Pad("&1"), R::kCommand},
      {"-: data as hex", 75, B({'-', 0x00, 0x07}), Pad("-0007"), R::kPendingDeletion},
      {"R: one bit per input", 3, B({'R', 0x80, 0x00, 0x01}), Pad("R100000000000000000000001"),
       R::kCommand},
      {"R: three bits per input", 3, B({'R', 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}),
       Pad("R776" + std::string(21, '0')), R::kCommand},
      {"c of another command: hex and the protocol version", 3, B({'c', 0x09, 0x14}),
       Pad("c0914B>"), R::kCommand},
      {"m: kind and count", 74, B({'m', '1', 0x00, 0x2A}), Pad("m10042"), R::kCommand},
      {"m of 74 with kind 2: both counts", 74, B({'m', '2', 0x01, 0x00, 0x00, 0x07}),
       Pad("m202560007"), R::kPendingCounts},
      {"m of 74 with kind 2 without the second count", 74, B({'m', '2', 0x01, 0x00}),
       Pad("m320100"), R::kCommand},
      {"m count above four digits shown as 9999", 74, B({'m', '1', 0xFF, 0xFF}), Pad("m19999"),
       R::kCommand},
      {"{: result digit and status byte", 49, B({'{', 1, 0x3C}), Pad("{13C"), R::kForcedUpdate},
      {"{ without its status byte", 50, B({'{', 1}), Pad("{01"), R::kCommand},
      {"t: the whole answer as hex", 38, B({'t', 0x01}), Pad("7401"), R::kTemplateLoad},
      {"n: the identifiers as hex", 53, B({'n', 0, 0, 0, 0, 0, 1}), Pad("n000000000001"),
       R::kTemplateDeletion},
      {"hex cut to the text", 1,
       B({'a', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}),
       "a0102030405060708090A0B0C0D0E0", R::kCommand},
  };
  for (const Case& c : cases) {
    // Version{} is passed as the expected version because no row here is command 64.
    const AnswerNotice n = NoticeOfAnswer(c.command, c.answer, Version{});
    EXPECT_EQ(n.text, c.text) << c.what;
    EXPECT_EQ(n.recorder, c.recorder) << c.what;
  }
  // The fixed text is also 30 characters, padded with spaces.
  EXPECT_EQ(NotImplementedText(), "NAO IMPLEMENTADO              ");
}

// A 'c' answer: the program version at bytes 2-3; a 13-byte answer adds the model
// (byte 11) and the third part (byte 12).
Bytes VersionAnswerBytes(uint8_t v1, uint8_t v2, std::optional<std::pair<uint8_t, uint8_t>> model) {
  // Byte 1 is left 0; only bytes 2-3 carry the version.
  Bytes b = {'c', 0x00, v1, v2};
  if (model) {
    // Growing to 13 bytes zero-fills bytes 4-10, so the rows differ only in the version, the model
    // and the third part.
    b.resize(13, 0);
    b[11] = model->first;
    b[12] = model->second;
  }
  return b;
}

// Expected texts are 17 characters: 'i', two for the model, six hex for the answer's version and
// third part, six for the expected version and two for the result; Pad then fills them to 30.
TEST(VersionCheckTest, ResultAndNoticeText) {
  struct Case {
    const char* what;
    Bytes answer;
    Version expected;
    int32_t result;
    std::string text;
  };
  const Case cases[] = {
      {"nothing expected",
       VersionAnswerBytes(0x09, 0x14, {{2, 0x00}}),
       {0, 0, 0},
       1,
       "i02091400000000"
       "01"},
      {"below the model's minimum",
       VersionAnswerBytes(0x09, 0x13, {{2, 0x05}}),
       {0x09, 0x14, 0x00},
       0,
       "i02091305091400"
       "00"},
      {"at the minimum, third byte differs from the expected second",
       VersionAnswerBytes(0x09, 0x14, {{2, 0x00}}),
       {0x09, 0x14, 0x00},
       2,
       "i02091400091400"
       "02"},
      {"above the minimum, third byte equals the expected second",
       VersionAnswerBytes(0x0A, 0x00, {{2, 0x14}}),
       {0x09, 0x14, 0x00},
       0,
       "i020A0014091400"
       "00"},
      {"short answer: no model",
       VersionAnswerBytes(0x09, 0x14, std::nullopt),
       {0x09, 0x14, 0x00},
       0,
       "i00091400091400"
       "00"},
      {"model without a minimum",
       VersionAnswerBytes(0x09, 0x14, {{10, 0x00}}),
       {0x09, 0x14, 0x00},
       0,
       "i10091400091400"
       "00"},
      {"model byte above the table",
       VersionAnswerBytes(0x09, 0x14, {{200, 0x00}}),
       {0x09, 0x14, 0x00},
       0,
       "i20091400091400"
       "00"},
  };
  for (const Case& c : cases) {
    const AnswerNotice n = NoticeOfAnswer(64, c.answer, c.expected);
    EXPECT_EQ(n.text, Pad(c.text)) << c.what;
    // The result is checked again on its own at characters 15-16, so a wrong result is reported
    // apart from the rest of the text.
    EXPECT_EQ(n.text.substr(15, 2), c.text.substr(15, 2)) << c.what;
    EXPECT_EQ(n.recorder, R::kCommand) << c.what;
  }
  // ASSERT stops the test before the dereference below when model 4 has no minimum.
  ASSERT_NE(MinimumVersion(4), nullptr);
  EXPECT_EQ(*MinimumVersion(4), (Version{0x08, 0x10, 0x1C}));
  // Model numbers 0 and 24 have no minimum entry.
  EXPECT_EQ(MinimumVersion(0), nullptr);
  EXPECT_EQ(MinimumVersion(24), nullptr);
}

TEST(VersionCheckTest, OnlyPlainNamesInTheWorkingFolder) {
  // Two dots inside a name are accepted; among the dot cases only the whole names "." and ".." are
  // refused.
  for (const char* ok : {"versao.txt", "APL_0914.BIN", "a..b"})
    EXPECT_TRUE(PlainFileName(ok)) << ok;
  // A slash anywhere, leading, inside or trailing, refuses the name, as does the empty name.
  for (const char* bad : {"", ".", "..", "/etc/passwd", "../versao.txt", "sub/versao.txt", "sub/"})
    EXPECT_FALSE(PlainFileName(bad)) << bad;
  // The length 3 keeps the NUL inside the view, so an embedded NUL is checked rather than ending
  // the string.
  EXPECT_FALSE(PlainFileName(std::string_view("a\0b", 3)));
}

// The text is DD/MM/YYYY hh:mm:ss followed by two weekday digits; after the command code 'A', each
// pair becomes one byte whose hex digits repeat the decimal ones, and only the last two year
// digits are used.
TEST(DateTimeCommandTest, BytesFromTheLocalTimeText) {
  struct Case {
    const char* text;
    int32_t result;
    Bytes bytes;
  };
  // First row: "04/06/2024 10:05:5903" gives A 10 05 59 04 06 24 03, that is hour, minute, second,
  // day, month, year, weekday. Text after the 21 characters is ignored, as the second row shows,
  // while a missing weekday, a non-digit or an empty text gives kMessageBadInput.
  const Case cases[] = {
      {"04/06/2024 10:05:5903", 8, B({'A', 0x10, 0x05, 0x59, 0x04, 0x06, 0x24, 0x03})},
      {"31/12/1999 23:59:0007 and more", 8, B({'A', 0x23, 0x59, 0x00, 0x31, 0x12, 0x99, 0x07})},
      {"04/06/2024 10:05:59", kMessageBadInput, {}},  // no weekday
      {"04/06/2024 1x:05:5903", kMessageBadInput, {}},
      {"", kMessageBadInput, {}},
  };
  for (const Case& c : cases) {
    // A 64-byte buffer is room enough; the result is the number of bytes written, 8 on success.
    Bytes out(64);
    const int32_t n = BuildDateTimeCommand(c.text, out);
    EXPECT_EQ(n, c.result) << c.text;
    // Bytes are compared only on success, after trimming the buffer to the returned length.
    if (n > 0) {
      out.resize(static_cast<size_t>(n));
      EXPECT_EQ(out, c.bytes) << c.text;
    }
  }
}

}  // namespace
}  // namespace vonel
