/*
 * Checks the bytes BuildPassageAnswer writes. For an identification they are J, the decision code
 * and a message flag, followed by the 32 message characters when a message is present. Each other
 * request id gets the single byte Z.
 */
#include "server/terminal/passage_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vonel {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(PassageLogTest, AnswerOnceStoredIsJForAnIdentificationElseZ) {
  uint8_t out[64];
  TransactionRecord tr;
  tr.request_id = kIdIdentification;
  tr.decision_code = 17;
  ASSERT_EQ(BuildPassageAnswer(tr, out), 3);
  EXPECT_EQ(Bytes(out, out + 3), (Bytes{'J', 17, 0x00}));

  tr.decision_code = 16;
  tr.message_present = true;
  std::strcpy(tr.message, "BEM-VINDA, PAULA                ");
  ASSERT_EQ(BuildPassageAnswer(tr, out), 35);
  const std::string text(reinterpret_cast<char*>(out) + 3, 32);
  EXPECT_EQ(Bytes(out, out + 3), (Bytes{'J', 16, 0x01}));
  EXPECT_EQ(text, "BEM-VINDA, PAULA                ");

  // The decision code and message set above stay in tr, so this also shows they do not reach the
  // acknowledgement.
  for (uint8_t id : {kIdConsultation, kIdOfflineRecord, kIdOfflineTransaction}) {
    tr.request_id = id;
    ASSERT_EQ(BuildPassageAnswer(tr, out), 1);
    EXPECT_EQ(out[0], 'Z');
  }
}

}  // namespace
}  // namespace vonel
