// Every decoder on payloads cut at every length and on random bytes: each payload sits in
// a buffer of exactly its own size, so a read outside it shows under AddressSanitizer.
// The decoders must answer kMessageOk or kMessageTooShort, never anything else.
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/protocol/message_command_answers.h"
#include "server/protocol/message_passages.h"
#include "server/protocol/message_queries.h"
#include "server/protocol/message_replies.h"
#include "server/protocol/message_reports.h"

namespace vonel {
namespace {

using Payload = std::span<const uint8_t>;

// One decoder under test: its identifier byte, and a one-argument callable that decodes into a
// throwaway record.
struct Decoder {
  const char* name;
  uint8_t id;
  size_t fixed_size;  // shortest payload the decoder accepts
  std::function<int32_t(Payload)> decode;
};

// Adapts a decoder taking (payload, Rec*) to the common signature, with a fresh default record on
// each call.
template <typename Rec, typename F>
std::function<int32_t(Payload)> Wrap(F f) {
  return [f](Payload p) {
    Rec rec;
    return f(p, &rec);
  };
}

// Built once on first use. T is decoded as family '2', whose template is 348 bytes, so its
// shortest payload is 9 + 348.
const std::vector<Decoder>& Decoders() {
  static const std::vector<Decoder> all = {
      {"V", 'V', 13, Wrap<ConsultationRequest>(DecodeConsultation)},
      {"I", 'I', 17, Wrap<IdentificationRequest>(DecodeIdentification)},
      {"K", 'K', 21, Wrap<OfflineTransaction>(DecodeOfflineTransaction)},
      {"O", 'O', 15, Wrap<OfflineRecord>(DecodeOfflineRecord)},
      {"W", 'W', 9, Wrap<PassageResult>(DecodePassageResult)},
      {"H", 'H', 6, Wrap<PendingResult>(DecodePendingResult)},
      {"}", '}', 1, [](Payload p) { return DecodeRepeatRequest(p); }},
      {"E", 'E', 13, Wrap<Emergency>(DecodeEmergency)},
      {"F", 'F', 14, Wrap<InputStates>(DecodeInputStates)},
      {"L", 'L', 17, Wrap<CardUpdateReport>(DecodeCardUpdateReport)},
      {"7", '7', 3, Wrap<PendingCounts>(DecodePendingCounts)},
      {"T", 'T', 9 + 348,
       [](Payload p) {
         Enrolment e;
         return DecodeEnrolment(p, '2', &e);
       }},
      {"G", 'G', 12, Wrap<CardPendingRequest>(DecodeCardPendingRequest)},
      {"8", '8', 8, Wrap<MessageRequest>(DecodeMessageRequest)},
      {"y", 'y', 8, Wrap<TemplateRequest>(DecodeTemplateRequest)},
      {"&", '&', 2, Wrap<ResultAnswer>(DecodeResultAnswer)},
      {"m", 'm', 4,
       [](Payload p) {
         CountAnswer c;
         return DecodeCountAnswer(p, 74, &c);
       }},
      {"{", '{', 3, Wrap<ForcedUpdateAnswer>(DecodeForcedUpdateAnswer)},
      {"c", 'c', 4, Wrap<VersionAnswer>(DecodeVersionAnswer)},
      {"n", 'n', 1, Wrap<std::vector<std::string>>(DecodeDeletedTemplates)},
  };
  return all;
}

int32_t DecodeExactCopy(const Decoder& d, const std::vector<uint8_t>& source, size_t n) {
  // The prefix is copied into a buffer of exactly n bytes. Decoding a span of `source` would leave
  // readable bytes past the payload's end.
  std::vector<uint8_t> exact(source.begin(), source.begin() + static_cast<long>(n));
  return d.decode(exact);
}

TEST(TruncationTest, EveryPrefixOfAPayloadFullOfTags) {
  // Tags and values that push every item reader towards the end of the payload.
  const std::vector<uint8_t> tags = {0xFB, 0xFA, 0xA2, 0xFE, 0xFC, 0xC0, 0x30};
  for (const Decoder& d : Decoders()) {
    SCOPED_TRACE(d.name);
    // 400 bytes is longer than the largest fixed size, 357 for T, so every decoder also sees
    // full-length payloads.
    std::vector<uint8_t> full(400, 0);
    full[0] = d.id;
    // Offset i holds tags[i % 7], so each tag lands at offsets of every residue mod 7.
    for (size_t i = 1; i < full.size(); ++i) full[i] = tags[i % tags.size()];
    full[7] = 0x08;  // I: PIN present
    for (size_t n = 0; n <= full.size(); ++n) {
      const int32_t r = DecodeExactCopy(d, full, n);
      // Below the fixed size, every decoder answers kMessageTooShort.
      if (n < d.fixed_size) {
        EXPECT_EQ(r, kMessageTooShort) << n;
      } else if (!(d.id == 'F' && n > 14 && n < 20) && !(d.id == 'I' && n < 20)) {
        EXPECT_EQ(r, kMessageOk) << n;
      } else {
        EXPECT_EQ(r, kMessageTooShort) << n;
      }
    }
  }
}

TEST(TruncationTest, RandomPayloads) {
  // A fixed seed makes every run see the same payloads.
  std::mt19937 rng(20240615);
  std::uniform_int_distribution<int> byte(0, 255);
  // Lengths reach 64 at most, so T, at 357 bytes, is always too short here.
  std::uniform_int_distribution<int> length(0, 64);
  for (const Decoder& d : Decoders()) {
    SCOPED_TRACE(d.name);
    for (int round = 0; round < 2000; ++round) {
      std::vector<uint8_t> p(static_cast<size_t>(length(rng)));
      for (uint8_t& b : p) b = static_cast<uint8_t>(byte(rng));
      // Forcing the identifier makes the decoder read past it. Only an empty payload keeps no
      // identifier, and it must be too short.
      if (!p.empty()) p[0] = d.id;
      const int32_t r = d.decode(p);
      EXPECT_TRUE(r == kMessageOk || r == kMessageTooShort) << r;
      if (p.size() < d.fixed_size) {
        EXPECT_EQ(r, kMessageTooShort);
      }
    }
  }
}

}  // namespace
}  // namespace vonel
