/*
 * Checks the pure frame helpers without sockets: the server's frames byte for byte, the reader on
 * streams split at every offset, the dropping of bad headers, the parsing of registration texts
 * and addresses, the peer text, and the first-byte routing. ReadAll drives a FrameReader the way
 * the router's Consume does, calling Feed again while bytes of a piece remain, so a frame or bad
 * header that straddles a cut must be completed across calls.
 */
#include "server/link/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vonel::frame {
namespace {

using Bytes = std::vector<uint8_t>;

// Each int is truncated to one byte, so headers can be written as hex lists.
Bytes B(std::initializer_list<int> v) {
  Bytes out;
  for (int x : v) out.push_back(static_cast<uint8_t>(x));
  return out;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(FrameBuildTest, ServerFramesAreByteExact) {
  Bytes reply = BuildRegistrationReply();
  // The total length 28 is 0x001C, written low byte first, followed by type 2.
  Bytes expected = B({0xCC, 0x00, 0x1C, 0x00, 0x02, 0x00});
  Bytes text = Text("Connectado ao HOST!!!");
  expected.insert(expected.end(), text.begin(), text.end());
  expected.push_back(0);
  EXPECT_EQ(reply, expected);
  EXPECT_EQ(reply.size(), kRegistrationReplyTotal);
  EXPECT_EQ(reply.size(), 28u);

  EXPECT_EQ(BuildPoll(), B({0xCC, 0x00, 0x06, 0x00, 0x09, 0x00}));

  Bytes data(300, 0x5A);
  Bytes big = BuildFrame(kTypeServerData, data.data(), data.size());
  ASSERT_EQ(big.size(), 306u);
  // 306 bytes in all is 0x0132, so the length bytes read 0x32 then 0x01.
  EXPECT_EQ(Bytes(big.begin(), big.begin() + 6), B({0xCC, 0x00, 0x32, 0x01, 0x02, 0x00}));
  EXPECT_EQ(Bytes(big.begin() + 6, big.end()), data);
}

struct Got {
  uint8_t type;
  Bytes data;
  // The defaulted comparison lets a whole list of frames be checked at once, type and data
  // together.
  bool operator==(const Got&) const = default;
};

// Feeds `stream` in the given pieces; returns the frames and the count of dropped headers.
std::vector<Got> ReadAll(const Bytes& stream, const std::vector<size_t>& cuts, int* dropped) {
  FrameReader reader;
  std::vector<Got> got;
  *dropped = 0;
  size_t start = 0;
  // Cuts are end offsets of the pieces; adding the stream's size makes the last piece run to the
  // end.
  std::vector<size_t> ends = cuts;
  ends.push_back(stream.size());
  for (size_t end : ends) {
    const uint8_t* p = stream.data() + start;
    size_t n = end - start;
    while (n > 0) {
      size_t used = 0;
      FrameReader::Result r = reader.Feed(p, n, &used);
      p += used;
      n -= used;
      if (r == FrameReader::Result::kFrame) {
        got.push_back({reader.type(), Bytes(reader.data(), reader.data() + reader.data_size())});
      } else if (r != FrameReader::Result::kNeedMore) {
        ++*dropped;
      } else {
        // kNeedMore means Feed took every byte it was given, so nothing of the piece may be left.
        EXPECT_EQ(n, 0u);
      }
    }
    start = end;
  }
  return got;
}

TEST(FrameReaderTest, CompletesFramesSplitAtEveryOffset) {
  Bytes registration = Text("NODAR1 127.000.000.005");
  registration.push_back(0);
  Bytes max(kMaxData);
  for (size_t i = 0; i < max.size(); ++i) max[i] = static_cast<uint8_t>(i);
  // The list covers a frame with no data (total 6) and one of the full 2048 data bytes, the two
  // ends of the allowed length.
  std::vector<Got> frames = {{1, registration}, {7, Text(".")}, {9, {}}, {7, max}, {10, Text("x")}};
  Bytes stream;
  for (const Got& f : frames) {
    Bytes one = BuildFrame(f.type, f.data.data(), f.data.size());
    // Nonzero values in bytes 1 and 5 show that the reader does not look at them.
    one[1] = 0x77;  // the unused bytes are ignored on receipt
    one[5] = 0x88;
    stream.insert(stream.end(), one.begin(), one.end());
  }
  int dropped = 0;
  EXPECT_EQ(ReadAll(stream, {}, &dropped), frames);
  // Cutting at each offset puts the split inside every header and every data area in turn.
  for (size_t cut = 1; cut < stream.size(); ++cut) {
    ASSERT_EQ(ReadAll(stream, {cut}, &dropped), frames) << "cut at " << cut;
    ASSERT_EQ(dropped, 0);
  }
  std::vector<size_t> every;
  for (size_t i = 1; i < stream.size(); ++i) every.push_back(i);
  // One byte per piece is the hardest case: every field arrives on its own.
  EXPECT_EQ(ReadAll(stream, every, &dropped), frames);
}

TEST(FrameReaderTest, DropsBadHeadersAndGoesOn) {
  Bytes good = BuildFrame(7, Text("Z").data(), 1);
  struct Case {
    const char* name;
    Bytes bad;
  };
  const Case cases[] = {
      {"signature", B({0xCD, 0, 7, 0, 7, 0})},
      {"total below 6", B({0xCC, 0, 5, 0, 7, 0})},
      {"total 0", B({0xCC, 0, 0, 0, 7, 0})},
      {"total above 2054", B({0xCC, 0, 0x07, 0x08, 7, 0})},  // 2055
  };
  for (const Case& c : cases) {
    Bytes stream = c.bad;
    stream.insert(stream.end(), good.begin(), good.end());
    // Cut 0 and cut equal to the size both mean an unsplit stream; the others split the bad
    // header, the good frame or the gap between them.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
      int dropped = 0;
      std::vector<size_t> cuts;
      if (cut > 0 && cut < stream.size()) cuts.push_back(cut);
      std::vector<Got> got = ReadAll(stream, cuts, &dropped);
      ASSERT_EQ(got, (std::vector<Got>{{7, Text("Z")}})) << c.name << " cut " << cut;
      ASSERT_EQ(dropped, 1) << c.name;
    }
  }
  FrameReader reader;
  // 2054 is 0x0806: the reader accepts the header and waits for the data, holding the 6 bytes
  // until Reset.
  Bytes longest = B({0xCC, 0, 0x06, 0x08, 7, 0});  // 2054 is allowed
  size_t used = 0;
  EXPECT_EQ(reader.Feed(longest.data(), longest.size(), &used), FrameReader::Result::kNeedMore);
  EXPECT_EQ(reader.pending(), 6u);
  reader.Reset();
  EXPECT_EQ(reader.pending(), 0u);
}

TEST(FrameTextTest, RegistrationTextAndAddress) {
  std::string text;
  Bytes with_nul = Text("NODAR1 10.1.20.5");
  with_nul.push_back(0);
  with_nul.push_back('x');  // after the NUL: not part of the text
  ASSERT_TRUE(RegistrationText(with_nul.data(), with_nul.size(), &text));
  EXPECT_EQ(text, "NODAR1 10.1.20.5");
  Bytes without_nul = Text(std::string(31, 'a'));
  ASSERT_TRUE(RegistrationText(without_nul.data(), without_nul.size(), &text));
  EXPECT_EQ(text.size(), 31u);
  // A text of 32 characters is refused whether or not a NUL follows it.
  Bytes too_long = Text(std::string(32, 'a'));
  EXPECT_FALSE(RegistrationText(too_long.data(), too_long.size(), &text));
  too_long.push_back(0);
  EXPECT_FALSE(RegistrationText(too_long.data(), too_long.size(), &text));

  struct Case {
    const char* text;
    const char* end_ip;  // nullptr: refused
  };
  // The fifth case fails because characters 7..21 then end in "xyz", which are not blanks, while
  // the fourth keeps "xyz" outside those characters.
  const Case cases[] = {
      {"NODAR1 10.1.20.5", "010.001.020.005"},
      {"NODAR1 127.000.000.005", "127.000.000.005"},
      {"NODAR1 127.0.0.5      ", "127.000.000.005"},
      {"1234567192.168.001.025xyz", "192.168.001.025"},  // only characters 7..21 count
      {"NODAR1 192.168.1.25xyz", nullptr},
      {"NODAR1 1.2.3", nullptr},
      {"NODAR1 1.2.3.4.5", nullptr},
      {"NODAR1 1.2.a.4", nullptr},
      {"NODAR1 1234.1.1.1", nullptr},
      {"NODAR1 1..2.3", nullptr},
      {"NODAR1 ", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::string end_ip = "unchanged";
    bool ok = RegistrationAddress(c.text, &end_ip);
    EXPECT_EQ(ok, c.end_ip != nullptr) << c.text;
    if (c.end_ip) {
      EXPECT_EQ(end_ip, c.end_ip) << c.text;
    }
  }
}

TEST(FrameTextTest, PeerText) {
  EXPECT_EQ(PeerText(0x7F000005), "127.000.000.005");
  EXPECT_EQ(PeerText(0xC0A80119), "192.168.001.025");
  EXPECT_EQ(PeerText(0), "000.000.000.000");
}

TEST(FrameRoutingTest, FirstByteChoosesTheChannel) {
  int actions = 0, replies = 0;
  for (int b = 0; b < 256; ++b) {
    PayloadClass c = ClassOf(static_cast<uint8_t>(b));
    if (c == PayloadClass::kAction) ++actions;
    if (c == PayloadClass::kReply) ++replies;
  }
  // Counting over all 256 byte values proves that no byte outside the listed ones is taken as an
  // action or a reply.
  EXPECT_EQ(actions, 13);
  EXPECT_EQ(replies, 3);
  for (char a : std::string("78?EFGIKLOTVy")) EXPECT_EQ(ClassOf(a), PayloadClass::kAction) << a;
  for (char r : std::string("HW}")) EXPECT_EQ(ClassOf(r), PayloadClass::kReply) << r;
  // Bytes next to the listed ones, a lower-case letter whose capital is an action, and the ends of
  // the byte range all fall to the command channel.
  for (int c : {int{'Z'}, int{'.'}, int{'A'}, int{'v'}, 0x00, 0x36, 0x7E, 0xFF}) {
    EXPECT_EQ(ClassOf(static_cast<uint8_t>(c)), PayloadClass::kCommandAnswer) << c;
  }
}

}  // namespace
}  // namespace vonel::frame
