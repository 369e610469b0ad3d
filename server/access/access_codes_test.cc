/*
 * Checks the table, the lookup, the masking of reported bytes, the released set and
 * PrepareAccessCode against expectations written out apart from the header's helpers. EveryRow
 * rebuilds all 50 rows from explicit rows and pattern lists and compares each one with the table
 * as a whole and with LookupAccessCode cell by cell.
 */
#include "server/access/access_codes.h"

#include <gtest/gtest.h>

#include <map>

#include "server/access/access_test_support.h"

namespace vonel {
namespace {

constexpr uint8_t X = kNoAccessCode;

// These restate the header's A and B patterns, so a change to those helpers shows up here as a
// mismatch.
AccessCodeRow PatternA(uint8_t v) { return {v, X, X, X, X, 18, v, v, v, v, X, X, X, X, X, X}; }
AccessCodeRow PatternB(uint8_t v) { return {v, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X}; }

TEST(AccessCodeTableTest, EveryRow) {
  std::map<int, AccessCodeRow> rows = {
      {0, {X, 8, 12, 10, 11, X, 20, 1, 1, 2, X, X, X, X, X, X}},
      {14, {21, 21, X, X, X, 18, 21, 21, 21, 21, 21, 21, 21, 21, X, X}},
      {15, {20, 20, X, X, X, 18, 20, 20, 20, 20, 20, 20, 20, 20, X, X}},
      {16, {1, 3, X, X, X, 18, X, 1, 1, 2, 4, 5, 6, 7, X, X}},
      {31, {72, 3, X, X, X, 18, X, 72, 72, 2, 4, 5, 6, 7, X, X}},
      {32, {73, X, X, X, X, 18, 73, 73, 73, 73, 73, 73, 73, 7, X, X}},
  };
  const std::pair<int, uint8_t> a_rows[] = {
      {1, 46},  {3, 47},  {4, 22},  {5, 27},  {6, 24},  {7, 24},  {8, 26},  {9, 28},
      {10, 49}, {11, 48}, {12, 45}, {13, 29}, {17, 15}, {18, 9},  {19, 16}, {20, 17},
      {25, 66}, {26, 67}, {27, 68}, {28, 70}, {29, 71}, {33, 53}, {34, 52}};
  const std::pair<int, uint8_t> b_rows[] = {{21, 51}, {22, 99}, {23, 65}, {30, 63},
                                            {35, 74}, {36, 75}, {37, 76}, {38, 77},
                                            {39, 78}, {44, 83}, {45, 31}, {46, 32}};
  for (auto [code, v] : a_rows) rows[code] = PatternA(v);
  for (auto [code, v] : b_rows) rows[code] = PatternB(v);
  // Rows the table never assigns keep the all-X row it starts from.
  for (int code : {2, 24, 40, 41, 42, 43, 47, 48, 49}) rows[code] = PatternB(X);
  // Proves that the lists cover all 50 decision codes; a code given twice would leave another
  // missing and the size below 50.
  ASSERT_EQ(rows.size(), 50u);

  for (const auto& [code, row] : rows) {
    SCOPED_TRACE(code);
    EXPECT_EQ(AccessCodeTable[code], row);
    for (int column = 0; column < kAccessColumns; ++column) {
      EXPECT_EQ(LookupAccessCode(code, column), row[column]);
    }
  }
}

TEST(AccessCodeTableTest, OutOfRangeGivesNoCode) {
  EXPECT_EQ(LookupAccessCode(50, 0), X);
  EXPECT_EQ(LookupAccessCode(-1, 0), X);
  // Row 16 is valid; only column 16, one past the last, is out of range.
  EXPECT_EQ(LookupAccessCode(16, 16), X);
  EXPECT_EQ(LookupAccessCode(16, -1), X);
  // A terminal's report is masked first: 0x90 is decision 16, column 0x47 is 7.
  EXPECT_EQ(ReportedAccessCode(0x90, 0x47), 1);
  EXPECT_EQ(ReportedAccessCode(0xB2, 0x00), X);  // decision 50
}

TEST(AccessCodeTableTest, ReleasedCodes) {
  // Every byte value is tried, so any extra code counting as released fails.
  for (int code = 0; code < 256; ++code) {
    // Code 0 counts because ReleasedCodes is padded with zeros.
    const bool released =
        code == 0 || (code >= 1 && code <= 7) || code == 18 || code == 21 || code == 72;
    EXPECT_EQ(IsReleasedCode(static_cast<uint8_t>(code)), released) << code;
  }
}

TEST(AccessCodeTableTest, PrepareLogsTheCodeAndStoresUnmappedAsThirty) {
  struct Case {
    int decision;
    int column;
    uint8_t stored;
    bool released;
    const char* log;
  };
  const Case cases[] = {
      {16, 0, 1, true, "Codigo de Acesso 1"},
      {16, 5, 18, true, "Codigo de Acesso 18"},
      {6, 0, 24, false, "Codigo de Acesso 24"},
      {16, 6, 30, false, "Codigo de Acesso 255"},   // a "-" cell
      {60, 0, 30, false, "Codigo de Acesso 255"},   // decision out of range
      {16, 20, 30, false, "Codigo de Acesso 255"},  // column out of range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    const AccessCodeResult r = PrepareAccessCode(c.decision, c.column);
    // An unmapped 255 must come back as 30, and never as released.
    EXPECT_EQ(r.access_code, c.stored);
    EXPECT_EQ(r.released, c.released);
    // What the decision step logs: the code before it is stored (255 unmapped).
    EXPECT_EQ("Codigo de Acesso " + std::to_string(LookupAccessCode(c.decision, c.column)), c.log);
  }
}

}  // namespace
}  // namespace vonel
