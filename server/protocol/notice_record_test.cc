/*
 * Checks the notice record character by character, including the padding, cutting and two-digit
 * codes.
 */
#include "server/protocol/notice_record.h"

#include <gtest/gtest.h>

namespace vonel {
namespace {

TEST(NoticeRecordTest, LayoutIsByteExact) {
  std::string notice = BuildNotice("127.000.000.005", 14, kNoticeKindEvent,
                                   NoticeEventText("150124103059", "            "));
  ASSERT_EQ(notice.size(), kNoticeSize);
  EXPECT_EQ(notice,
            "127.000.000.00514"
            "1"
            "1501241030"
            "            "
            "        ");

  std::string command = BuildNotice("010.001.020.005", 19, kNoticeKindFailed, std::string(30, '5'));
  EXPECT_EQ(command, "010.001.020.005199" + std::string(30, '5'));

  // Short fields are padded, long ones cut; codes keep two digits.
  std::string odd = BuildNotice("1.2.3.4", 7, '8', "ok");
  EXPECT_EQ(odd, "1.2.3.4        078ok" + std::string(28, ' '));
  EXPECT_EQ(BuildNotice("127.000.000.005X", 123, '1', std::string(40, 'x')).size(), kNoticeSize);
  // The 16-character address is cut to 15, and code 123 is expected to be written as "12".
  EXPECT_EQ(BuildNotice("127.000.000.005X", 123, '1', "").substr(0, 18), "127.000.000.005121");
  EXPECT_EQ(NoticeEventText("1501241030", "000000012345"), "1501241030000000012345        ");
}

}  // namespace
}  // namespace vonel
