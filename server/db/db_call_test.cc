// The call table and the text conversions, without a database.
#include "server/db/db_call.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "server/db/catalogue_calls.h"
#include "server/protocol/field_text.h"

namespace vonel {
namespace {

TEST(CallTable, SqlSendsTheInputsInBlockOrder) {
  EXPECT_EQ(calls::sqlcon_acesso8.Sql(), "SELECT * FROM sqlcon_acesso8($1, $2, $3)");
  EXPECT_EQ(calls::sqlcon_acesso8.InputCount(), 3u);    // cMatric, cTipTerm, cPosic
  EXPECT_EQ(calls::sqlcon_acesso8.OutputCount(), 18u);  // 17 out and cPosic
  EXPECT_EQ(calls::sqlget_dh.Sql(), "SELECT * FROM sqlget_dh()");
  EXPECT_EQ(calls::sqlcons_term_fer_tcp418.Signature(),
            "sqlcons_term_fer_tcp418(OUT retorno integer, cend_ip text, cdatafer text, "
            "OUT cbuf text)");
  EXPECT_EQ(calls::sqlolha_overwrite.Signature(),
            "sqlolha_overwrite(OUT retsql integer, INOUT nome text, comdig bigint, "
            "OUT mensagem text)");
  EXPECT_EQ(calls::sqlget_dh.Signature(), "sqlget_dh(OUT data text)");
}

// Faults a table row could hide: more binds than the fixed array holds, two binds of one
// name (the database refuses the function, and lookups would find the first), a text
// without a width, a name the database would not find, and one function with two
// different signatures.
TEST(CallTable, EveryRowIsWellFormed) {
  std::map<std::string, std::string> signatures;
  for (const CallSpec* call_spec : calls::kAll) {
    SCOPED_TRACE(call_spec->function);
    ASSERT_LE(call_spec->count, kMaxBinds);
    std::set<std::string> names;
    if (call_spec->value) names.insert(call_spec->value);
    for (size_t i = 0; i < call_spec->count; ++i) {
      const Bind& b = call_spec->binds[i];
      std::string lower(b.name);
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_TRUE(names.insert(lower).second) << "duplicate bind " << b.name;
      EXPECT_EQ(b.type == BindType::kText, b.width > 0) << b.name;
    }
    for (const char* c = call_spec->function; *c; ++c) EXPECT_FALSE(std::isupper(*c));
    auto [it, inserted] = signatures.emplace(call_spec->function, call_spec->Signature());
    if (!inserted) {
      EXPECT_EQ(it->second, call_spec->Signature());
    }
  }
}

TEST(CallTable, WidthsCountCharactersNotBytes) {
  EXPECT_EQ(CutToWidth("010.001.020.005XYZ", 15), "010.001.020.005");
  EXPECT_EQ(CutToWidth("abc", 15), "abc");
  EXPECT_EQ(CutToWidth("ação", 2), "aç");
  EXPECT_EQ(CutToWidth("ação", 3), "açã");
  EXPECT_EQ(CutToWidth("x", 0), "");
}

TEST(FieldText, ConversionsFillExactlyAndReportBadText) {
  uint8_t b[8];
  EXPECT_TRUE(DigitPairsToBytes("0800120013001800", 8, b));
  EXPECT_EQ(std::vector<uint8_t>(b, b + 8), (std::vector<uint8_t>{8, 0, 12, 0, 13, 0, 18, 0}));
  EXPECT_TRUE(DigitPairsToBytes("99", 1, b));
  EXPECT_EQ(b[0], 99);  // decimal pairs, not hexadecimal
  EXPECT_FALSE(DigitPairsToBytes("08A0", 2, b));
  EXPECT_EQ(b[0], 8);
  EXPECT_EQ(b[1], 0);
  EXPECT_FALSE(DigitPairsToBytes("0812", 4, b));  // too short: the rest is 0
  EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{8, 12, 0, 0}));

  EXPECT_TRUE(HexDigitsToBytes("0aFF10", 6, b));
  EXPECT_EQ(std::vector<uint8_t>(b, b + 3), (std::vector<uint8_t>{0x0A, 0xFF, 0x10}));
  EXPECT_FALSE(HexDigitsToBytes("0G", 2, b));
  EXPECT_EQ(BytesToHex(b, 1), "00");
  const uint8_t raw[] = {0x0A, 0xFF};
  EXPECT_EQ(BytesToHex(raw, 2), "0AFF");

  uint8_t bcd[7];
  EXPECT_TRUE(DigitsToBcd("31122024235958xx", 14, bcd));
  EXPECT_EQ(std::vector<uint8_t>(bcd, bcd + 7),
            (std::vector<uint8_t>{0x31, 0x12, 0x20, 0x24, 0x23, 0x59, 0x58}));
  EXPECT_FALSE(DigitsToBcd("3112202423595", 14, bcd));
}

}  // namespace
}  // namespace vonel
