/*
 * Checks the description parsing, the type digit at the edges of the credential and the bit layout
 * of the blocked answer's status bytes.
 */
#include "server/access/blocking_lists.h"

#include <gtest/gtest.h>

namespace vonel {
namespace {

TEST(BlockingListsTest, DescriptionsAndTypeDigit) {
  const BlockingField tipo = ParseBlockingDescription("051");
  EXPECT_EQ(tipo.position, 5);
  EXPECT_EQ(tipo.length, 1);
  // Position 5 of "000170000001" is '7'.
  EXPECT_EQ(TypeDigit("000170000001", tipo), 7);
  // Positions 4-5 read "12".
  EXPECT_EQ(TypeDigit("000123000001", ParseBlockingDescription("042")), 12);
  EXPECT_EQ(TypeDigit("000123000001", ParseBlockingDescription("043")), 1);  // not 2: one char
  // Position 13 is past the 12-character credential.
  EXPECT_EQ(TypeDigit("000123000001", ParseBlockingDescription("131")), 0);  // outside
  // Position 0 is below the 1-based range.
  EXPECT_EQ(TypeDigit("000123000001", ParseBlockingDescription("001")), 0);
}

TEST(BlockingListsTest, BlockedAnswerStatusBytes) {
  BlockingResult r;
  EXPECT_EQ(BlockedStatus1(r, 2), 0x32);
  EXPECT_EQ(BlockedStatus2(r), 0x00);
  r.listed = true;
  r.sad_blocked = true;
  r.tipo_blocked = true;
  r.tipo_exception = true;  // blocked and excepted: not blocked
  EXPECT_EQ(BlockedStatus1(r, 0), 0x38);
  // Only the SAD bit remains, because TIPO is both blocked and excepted.
  EXPECT_EQ(BlockedStatus2(r), 0x02);
  r.tipo_exception = false;
  EXPECT_EQ(BlockedStatus2(r), 0x06);
}

}  // namespace
}  // namespace vonel
