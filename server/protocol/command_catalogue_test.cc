/*
 * Checks the command table two ways. A sample of rows, covering both ends and every kind, is
 * compared field by field against Find, with Find giving nullptr just outside 0..99.
 * RefusedFromDatabase is then compared over -5..129 against a set built by hand.
 */
#include "server/protocol/command_catalogue.h"

#include <set>

#include <gtest/gtest.h>

namespace vonel {
namespace {

TEST(CommandCatalogueTest, RowsByNumber) {
  struct Case {
    int32_t number;
    uint8_t length, code, param;
    CommandKind kind;
  };
  const Case cases[] = {
      {0, 0, 'z', ' ', CommandKind::kRefused},
      {1, 1, 'a', 0, CommandKind::kPlain},
      {9, 2, 'g', 'G', CommandKind::kPlain},
      {12, 1, '"', 0, CommandKind::kPlain},
      {18, 5, 'e', 0, CommandKind::kHexWord},
      {19, 8, 'A', 0, CommandKind::kDateTime},
      {22, 4, 'B', '2', CommandKind::kBlockTransfer},
      {23, 1, '1', 0, CommandKind::kPlainCollection},
      {25, 0, 'z', ' ', CommandKind::kNotSent},
      {26, 1, 'f', 0, CommandKind::kNotSent},
      {27, 1, '\'', 0, CommandKind::kPlain},
      {37, 4, 'B', 'D', CommandKind::kBlockTransfer},
      {39, 8, 't', 0x01, CommandKind::kTemplateLoad},
      {49, 8, '{', 0x01, CommandKind::kForcedUpdate},
      {50, 2, '{', 0x00, CommandKind::kPlain},
      {54, 2, 'n', 0x01, CommandKind::kTemplateDelete},
      {57, 8, 'k', 0x01, CommandKind::kTemplateLoad},
      {62, 2, 'Q', 0x00, CommandKind::kDecimal},
      {63, 2, '4', '1', CommandKind::kPlainCollection},
      {64, 1, 'c', 0, CommandKind::kPlain},
      {65, 7, 'U', 0x00, CommandKind::kHexParameter},
      {67, 8, 'o', 0, CommandKind::kSmartUpdate},
      {74, 2, 'm', '2', CommandKind::kPlain},
      {75, 2, '-', '0', CommandKind::kPlain},
      {76, 1, 'l', '0', CommandKind::kListLoad},
      {79, 4, 'B', '9', CommandKind::kBlockTransfer},
      {84, 2, '4', '0', CommandKind::kPlainCollection},
      {88, 2, '4', '1', CommandKind::kRefused},
      {95, 2, '&', 'G', CommandKind::kPlain},
      {98, 2, 'g', 'F', CommandKind::kPlain},
      {99, 0, 'X', ' ', CommandKind::kRefused},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE labels every failure inside this iteration with the command number.
    SCOPED_TRACE(c.number);
    const CommandEntry* row = CommandCatalogue::Find(c.number);
    // ASSERT ends this test on a missing row, so the lines below never dereference nullptr.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->length, c.length);
    EXPECT_EQ(row->code, c.code);
    EXPECT_EQ(row->param, c.param);
    EXPECT_EQ(row->kind, c.kind);
  }
  EXPECT_EQ(CommandCatalogue::Find(-1), nullptr);
  EXPECT_EQ(CommandCatalogue::Find(100), nullptr);
}

TEST(CommandCatalogueTest, RefusedFromDatabase) {
  // Every kRefused row of the table, plus 76, the list load; the not-sent rows 25 and 26 stay out.
  const std::set<int32_t> refused = {0, 29, 30, 33, 34, 40, 41, 42, 76, 88, 99};
  // The range runs past both ends of 0..99, so the nullptr branch is covered on each side.
  for (int32_t n = -5; n < 130; ++n) {
    const bool expected = n < 0 || n > 99 || refused.count(n) > 0;
    EXPECT_EQ(CommandCatalogue::RefusedFromDatabase(n), expected) << n;
  }
}

}  // namespace
}  // namespace vonel
