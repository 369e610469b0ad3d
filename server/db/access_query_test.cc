// The on-line access query and the template readings against stand-in functions.
#include "server/db/access_query.h"

#include <gtest/gtest.h>

#include "server/db/catalogue_calls.h"
#include "server/db/catalogue_test_support.h"
#include "server/db/template_ops.h"

namespace vonel {
namespace {

using cattest::CatalogueDbTest;

// Every output is filled with this byte first, so the tests can tell which bytes the query wrote.
constexpr uint8_t kUntouched = 0xEE;

// The person's record as the stand-in returns it: bands whose bytes tell where they
// belong (Sunday's begins 08:00-12:00 13:00-18:00), a record text whose character 23 is
// `status`.
std::string AccessBody(char status, const std::string& extra = "") {
  // The record text is 22 'R', then the status character at index 22, then 8 'P': 31 characters in
  // all.
  std::string body = "retsql := 1; registro := repeat('R', 22) || '" + std::string(1, status) +
                     "' || repeat('P', 8);";
  // Sunday gets 16 digits for its two bands and 40 zeros, which makes the 56 digits read; "77"
  // lies beyond them and must not appear.
  body += "cfxadom := '0800120013001800' || repeat('00', 20) || '77';";
  const char* days[] = {"cfxaseg", "cfxater", "cfxaqua", "cfxaqui", "cfxasex", "cfxasab"};
  // Monday to Saturday repeat "11" to "16", so day d decodes to bytes of value 10 + d.
  for (int d = 0; d < 6; ++d)
    body += std::string(days[d]) + " := repeat('" + std::to_string(11 + d) + "', 28);";
  // 60 digits, of which only the first 28 pairs are read for the meal bands.
  body += "cfxaref := repeat('20', 30);";
  // Ten digits per interval, of which only 4 pairs are read.
  for (int k = 1; k <= 6; ++k) {
    body += "cfxa" + std::to_string(k) + " := repeat('" + std::to_string(30 + k) + "', 5);";
  }
  // The position gains '>' to show it is passed back. Regisnovo is longer than its 26-byte area to
  // show the cut, and RegisHA is shorter to show the zero padding.
  body += "cposic := cposic || '>'; regisnovo := repeat('N', 40); regisha := repeat('H', 10);";
  // Records the arguments the function was called with, which Seen() returns.
  body += "INSERT INTO seen(args) VALUES (cmatric || ':' || ctipterm);";
  return body + extra;
}

// Bind names are lowered so they match the lowercase names used in the function bodies.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Templates that tell which they are: titular k is bytes 0x1k, alternate k 0x2k,
// duress k 0x3k, each 170 hexadecimal digits. The function value is `g`.
std::string TemplateBody(const CallSpec& call_spec, int g) {
  std::string body = Lower(call_spec.value) + " := " + std::to_string(g) + ";";
  for (size_t i = 0; i < call_spec.count; ++i) {
    std::string name = Lower(call_spec.binds[i].name);
    // The kind comes from "tit", "alt" or "coa" in the bind name; other binds get no value.
    // Example: a titular bind ending in '1' is filled with "11" repeated 85 times, which is 85
    // bytes of 0x11.
    char kind = name.find("tit") != std::string::npos   ? '1'
                : name.find("alt") != std::string::npos ? '2'
                : name.find("coa") != std::string::npos ? '3'
                                                        : 0;
    if (kind) body += name + " := repeat('" + kind + name.back() + "', 85);";
  }
  return body;
}

class AccessQueryTest : public CatalogueDbTest {
 protected:
  void SetUp() override {
    CatalogueDbTest::SetUp();
    CreateSeen();
    record_.bytes.fill(kUntouched);
    regisnovo_.bytes.fill(kUntouched);
    regisha_.bytes.fill(kUntouched);
  }
  int32_t Query(int family, uint8_t coercion = 0) {
    coercion_ = coercion;
    // A 12-character matricula, terminal type '3', and the shared position and coercion values as
    // in/out arguments.
    AccessQuery q{"123456789012", family, '3', &position_, &coercion_};
    return cons_tab_acesso(0, q, &record_, &regisnovo_, &regisha_);
  }
  // The bytes [from, from + n) all equal `value`.
  ::testing::AssertionResult Run(size_t from, size_t n, uint8_t value) const {
    for (size_t i = from; i < from + n; ++i) {
      if (record_.bytes[i] != value) {
        return ::testing::AssertionFailure()
               << "byte " << i << " is " << int(record_.bytes[i]) << ", not " << int(value);
      }
    }
    return ::testing::AssertionSuccess();
  }

  AccessRecord record_;
  Regisnovo regisnovo_;
  RegisHA regisha_;
  std::string position_ = "sala";
  uint8_t coercion_ = 0;
};

TEST_F(AccessQueryTest, RecordTextAndBandsAreBuiltAtTheirPositions) {
  Define(calls::sqlcon_acesso8, AccessBody('1'));
  EXPECT_EQ(Query(0), 1);
  EXPECT_EQ(Seen(), "123456789012:3");
  EXPECT_EQ(std::string(record_.bytes.begin(), record_.bytes.begin() + 31),
            std::string(22, 'R') + "1" + std::string(8, 'P'));
  // Pairs of decimal digits: "0800120013001800" is 8, 0, 12, 0, 13, 0, 18, 0.
  const std::vector<uint8_t> sunday(record_.bytes.begin() + 31, record_.bytes.begin() + 39);
  EXPECT_EQ(sunday, (std::vector<uint8_t>{8, 0, 12, 0, 13, 0, 18, 0}));
  // Bytes 39 to 58 are the rest of Sunday's 28 bytes.
  EXPECT_TRUE(Run(39, 20, 0));  // the rest of Sunday's 56 digits; "77" is beyond them
  // Day d starts at byte 31 + 28 * d.
  for (int d = 1; d < 7; ++d) EXPECT_TRUE(Run(31 + 28 * d, 28, 10 + d)) << d;
  // 31 + 7 * 28 = 227, and the meal bands start at 277.
  EXPECT_TRUE(Run(227, 50, kUntouched));  // between the day bands and the meal bands
  EXPECT_TRUE(Run(277, 28, 20));
  EXPECT_TRUE(Run(305, 52, kUntouched));
  for (int k = 0; k < 6; ++k) {
    // Interval entries start at 357 and are 6 bytes each; only bytes 2 to 5 come from the band
    // text.
    EXPECT_TRUE(Run(357 + 6 * k, 2, kUntouched)) << k;  // the credit digits stay
    EXPECT_TRUE(Run(359 + 6 * k, 4, 31 + k)) << k;
  }
  // 357 + 36 = 393; with family 0, nothing from there on is written.
  EXPECT_TRUE(Run(393, kAccessRecordSize - 393, kUntouched));  // no templates for family 0
  EXPECT_EQ(position_, "sala>");
  // The 40 'N' are cut to the 26-byte area.
  EXPECT_EQ(std::string(regisnovo_.bytes.begin(), regisnovo_.bytes.end()), std::string(26, 'N'));
  // The 10 'H' are followed by the zero padding.
  EXPECT_EQ(std::string(regisha_.bytes.begin(), regisha_.bytes.begin() + 11),
            std::string(10, 'H') + '\0');
  EXPECT_EQ(DbErrorCount.load(), 0u);
}

TEST_F(AccessQueryTest, NullOutputOrNegativeResultLeavesTheRecordsUntouched) {
  const char* outputs[] = {"registro", "cfxadom", "cfxaseg", "cfxater", "cfxaqua",   "cfxaqui",
                           "cfxasex",  "cfxasab", "cfxaref", "cfxa1",   "cfxa2",     "cfxa3",
                           "cfxa4",    "cfxa5",   "cfxa6",   "cposic",  "regisnovo", "regisha"};
  for (const char* out : outputs) {
    SCOPED_TRACE(out);
    // Each output in turn is set to NULL while the function returns 0.
    Define(calls::sqlcon_acesso8,
           AccessBody('1', std::string("retsql := 0; ") + out + " := NULL;"));
    // The count is preset to 1 to show that a completed query brings it back to 0.
    DbErrorCount = 1;
    EXPECT_EQ(Query(2), 0);  // the function value, unchanged
    EXPECT_EQ(DbErrorCount.load(), 0u);
    EXPECT_TRUE(Run(0, kAccessRecordSize, kUntouched));
    EXPECT_EQ(regisnovo_.bytes[0], kUntouched);
    EXPECT_EQ(position_, "sala");
  }
  Define(calls::sqlcon_acesso8, AccessBody('1', "retsql := -2;"));
  EXPECT_EQ(Query(2), -2);
  EXPECT_TRUE(Run(0, kAccessRecordSize, kUntouched));
  // "Found" with a part missing is not a record to decide on.
  Define(calls::sqlcon_acesso8, AccessBody('1', "cfxa3 := NULL;"));
  EXPECT_EQ(Query(0), -1);
  EXPECT_TRUE(Run(0, kAccessRecordSize, kUntouched));
  EXPECT_TRUE(log_.Has("cons_tab_acesso: registro incompleto com RetSql = 1, nt = 0"));
}

TEST_F(AccessQueryTest, CardKindFourNeverReadsTemplates) {
  // Every template query is set up to fail, so a result of 1 shows none of them was called.
  Define(calls::sqlcon_acesso8, AccessBody('4'));
  for (const CallSpec* q : {&calls::sqlcon_handkey_tcp2, &calls::sqlcon_veri_digital_tcp7,
                            &calls::sqlcon_omok_digital_tcp7, &calls::sqlcon_sagem_digital4,
                            &calls::sqlcon_kvr1_digital}) {
    DefineFailing(*q);
  }
  for (int family = 1; family <= 5; ++family) {
    EXPECT_EQ(Query(family, 1), 1) << family;
    EXPECT_TRUE(Run(519, kAccessRecordSize - 519, kUntouched));
  }
  EXPECT_EQ(DbErrorCount.load(), 0u);
  // Context 1 was never borrowed, so it stays free.
  EXPECT_EQ(pool_->state(1), ContextState::kFree);
}

TEST_F(AccessQueryTest, TemplatesOfEachFamilyLandAtTheirOffsets) {
  Define(calls::sqlcon_acesso8, AccessBody('1'));
  const CallSpec* queries[] = {nullptr,
                               &calls::sqlcon_handkey_tcp2,
                               &calls::sqlcon_veri_digital_tcp7,
                               &calls::sqlcon_omok_digital_tcp7,
                               &calls::sqlcon_sagem_digital4,
                               &calls::sqlcon_kvr1_digital};
  for (int family = 1; family <= 5; ++family) {
    // Template A is present for g 0 or 1 and B for g 0 or 2; 9 means neither, which gives 4.
    for (int g : {0, 1, 2, 9}) {
      SCOPED_TRACE(::testing::Message() << "family " << family << " g " << g);
      Define(*queries[family], TemplateBody(*queries[family], g));
      record_.bytes.fill(kUntouched);
      int32_t result = Query(family);
      bool a = g == 0 || g == 1, b = g == 0 || g == 2;
      // Family 1 places one 9-byte template at 519 and one at 932, and only when g is 0.
      if (family == 1) {
        EXPECT_EQ(result, g == 0 ? 1 : 4);
        EXPECT_TRUE(Run(519, 9, g == 0 ? 0x11 : kUntouched));
        EXPECT_TRUE(Run(528, 932 - 528, kUntouched));
        EXPECT_TRUE(Run(932, 9, g == 0 ? 0x11 : kUntouched));
        EXPECT_TRUE(Run(941, kAccessRecordSize - 941, kUntouched));
        continue;
      }
      EXPECT_EQ(result, g == 0 ? 1 : g == 1 ? 2 : g == 2 ? 3 : 4);
      // Four 80-byte templates from 519 for area A and from 932 for area B.
      for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(Run(519 + 80 * k, 80, a ? 0x11 + k : kUntouched)) << k;
        EXPECT_TRUE(Run(932 + 80 * k, 80, b ? 0x21 + k : kUntouched)) << k;
      }
      // Family 2 adds a 28-byte fifth template; the other families add an 80-byte fifth and a
      // 13-byte sixth.
      if (family == 2) {
        EXPECT_TRUE(Run(839, 28, a ? 0x15 : kUntouched));
        EXPECT_TRUE(Run(867, 932 - 867, kUntouched));
        EXPECT_TRUE(Run(1252, 28, b ? 0x25 : kUntouched));
        EXPECT_TRUE(Run(1280, kAccessRecordSize - 1280, kUntouched));
      } else {
        EXPECT_TRUE(Run(839, 80, a ? 0x15 : kUntouched));
        EXPECT_TRUE(Run(919, 13, a ? 0x16 : kUntouched));
        EXPECT_TRUE(Run(1252, 80, b ? 0x25 : kUntouched));
        EXPECT_TRUE(Run(1332, 13, b ? 0x26 : kUntouched));
        EXPECT_TRUE(Run(1345, kAccessRecordSize - 1345, kUntouched));
      }
    }
  }
  EXPECT_EQ(Seen().substr(Seen().size() - 14), "123456789012:3");
}

TEST_F(AccessQueryTest, DuressTemplatesAndTheCoercionFlag) {
  Define(calls::sqlcon_acesso8, AccessBody('1'));
  Define(calls::sqlcon_veri_digital_tcp7, TemplateBody(calls::sqlcon_veri_digital_tcp7, 0));
  Define(calls::sqlcon_omok_digital_tcp7, TemplateBody(calls::sqlcon_omok_digital_tcp7, 1));
  Define(calls::sqlcon_sagem_digital4, TemplateBody(calls::sqlcon_sagem_digital4, 1));
  Define(calls::sqlcon_coacao_omok, TemplateBody(calls::sqlcon_coacao_omok, 1));
  Define(calls::sqlcon_coacao_sagem, TemplateBody(calls::sqlcon_coacao_sagem, 1));

  // Omok with g = 1 gives only area A, hence 2. Its duress templates are five of 80 bytes from
  // 1346, then 13 bytes at 1746, ending at 1759.
  EXPECT_EQ(Query(3, 1), 2);
  EXPECT_EQ(coercion_, 2);
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(Run(1346 + 80 * k, 80, 0x31 + k)) << k;
  EXPECT_TRUE(Run(1746, 13, 0x36));

  record_.bytes.fill(kUntouched);
  EXPECT_EQ(Query(4, 1), 2);  // sagem: four duress templates, the rest zero
  EXPECT_EQ(coercion_, 2);
  // 1586 = 1346 + 3 * 80, the fourth duress template; the 93 bytes from 1666 to 1758 are zeroed.
  EXPECT_TRUE(Run(1586, 80, 0x34));
  EXPECT_TRUE(Run(1666, 93, 0));

  record_.bytes.fill(kUntouched);
  // retcoa 0 clears the flag and leaves the duress area untouched.
  Define(calls::sqlcon_coacao_omok, "retcoa := 0;");
  EXPECT_EQ(Query(3, 1), 2);
  EXPECT_EQ(coercion_, 0);
  EXPECT_TRUE(Run(1346, 413, kUntouched));

  EXPECT_EQ(Query(2, 1), 1);  // veri has no duress templates
  EXPECT_EQ(coercion_, 0);
  EXPECT_EQ(Query(3, 0), 2);  // not asked
  EXPECT_EQ(coercion_, 0);

  // 5 is neither 0 nor 1, so the flag keeps the 1 that Query set.
  Define(calls::sqlcon_coacao_omok, "retcoa := 5;");
  EXPECT_EQ(Query(3, 1), 2);
  EXPECT_EQ(coercion_, 1);  // other values leave the flag
  // A negative duress result becomes the query's result.
  Define(calls::sqlcon_coacao_omok, "retcoa := -4;");
  EXPECT_EQ(Query(3, 1), -4);

  // Both areas and the duress templates.
  Define(calls::sqlcon_omok_digital_tcp7, TemplateBody(calls::sqlcon_omok_digital_tcp7, 0));
  Define(calls::sqlcon_coacao_omok, TemplateBody(calls::sqlcon_coacao_omok, 1));
  record_.bytes.fill(kUntouched);
  EXPECT_EQ(Query(3, 1), 1);
  EXPECT_EQ(coercion_, 2);
  EXPECT_TRUE(Run(1346, 80, 0x31));
}

TEST_F(AccessQueryTest, TemplateQueryFailures) {
  Define(calls::sqlcon_acesso8, AccessBody('1'));
  // The template query's -3 is returned, and the borrowed context is released as free.
  Define(calls::sqlcon_veri_digital_tcp7, "retsql := -3;");
  DbErrorCount = 1;
  EXPECT_EQ(Query(2), -3);  // the query's negative value, unchanged
  EXPECT_EQ(DbErrorCount.load(), 0u);
  EXPECT_EQ(pool_->state(1), ContextState::kFree);

  // A failing template call gives -1, counts one more error and marks the context suspect; Heal
  // restores it.
  DefineFailing(calls::sqlcon_veri_digital_tcp7);
  DbErrorCount = 1;
  EXPECT_EQ(Query(2), -1);
  EXPECT_TRUE(log_.Has("ERRO na funcao sqlcon_digital "));
  EXPECT_EQ(DbErrorCount.load(), 2u);  // the access query's success was not yet counted
  EXPECT_EQ(pool_->state(1), ContextState::kSuspect);
  Heal();

  // A failing access query counts one error and returns -1.
  DefineFailing(calls::sqlcon_acesso8);
  DbErrorCount = 0;
  EXPECT_EQ(Query(2), -1);
  EXPECT_TRUE(log_.Has("ERRO na funcao sqlcon "));
  EXPECT_EQ(DbErrorCount.load(), 1u);
}

TEST_F(AccessQueryTest, TemplateLoadsAndQueries) {
  Define(calls::sqlcon_omok_digital_tcp7, TemplateBody(calls::sqlcon_omok_digital_tcp7, 2));
  Define(calls::sqlcon_coacao_omok, TemplateBody(calls::sqlcon_coacao_omok, 1));
  Define(calls::sqlver_mensagem, "nretmens := 1; cmens := 'Bom dia ' || cmatric;");
  TemplateAreas areas;
  // g = 2 gives area B only, hence 3. Byte 400 of B starts the sixth template (5 * 80), and duress
  // byte 412 is the last byte of the sixth duress template.
  EXPECT_EQ(procura_template(0, "m1", '3', 3, true, &areas), 3);  // B only
  EXPECT_EQ(areas.b[0], 0x21);
  EXPECT_EQ(areas.b[400], 0x26);
  EXPECT_EQ(areas.a[0], 0);
  EXPECT_TRUE(areas.duress_present);
  EXPECT_EQ(areas.duress[412], 0x36);

  Define(calls::sqlcon_omok_digital_tcp7, "retsql := -2;");
  // -2 gives 0 (none found), and a failing call gives -1.
  EXPECT_EQ(procura_template(0, "m1", '3', 3, false, &areas), 0);  // none
  DefineFailing(calls::sqlcon_omok_digital_tcp7);
  EXPECT_EQ(procura_template(0, "m1", '3', 3, false, &areas), -1);
  Heal();
  // With context 1 taken there is no free context, so the search fails with -1 and logs it.
  ASSERT_EQ(pool_->TakeContext(0), 1);
  EXPECT_EQ(procura_template(0, "m1", '3', 3, false, &areas), -1);
  EXPECT_TRUE(log_.Has("sem contexto livre em procura_template, nt = 0"));
  pool_->ReleaseContext(1, ContextState::kFree);

  Define(calls::sqlcon_omok_digital_tcp7, TemplateBody(calls::sqlcon_omok_digital_tcp7, 0));
  TemplateAreas q;
  std::string message;
  // With true only the message is read and the areas stay zero; with false the templates are read
  // too, so A and B hold 0x11 and 0x21.
  EXPECT_EQ(cons_template(0, "m2", '3', 3, true, &q, &message), 3);
  EXPECT_EQ(message, "Bom dia m2");
  EXPECT_EQ(q.a[0], 0);  // message only
  EXPECT_EQ(cons_template(0, "m2", '3', 3, false, &q, &message), 1);
  EXPECT_EQ(q.a[0], 0x11);
  EXPECT_EQ(q.b[0], 0x21);
  // A template value of 7 also gives 3.
  Define(calls::sqlcon_omok_digital_tcp7, "retsql := 7;");
  EXPECT_EQ(cons_template(0, "m2", '3', 3, false, &q, &message), 3);
  // A failing message call gives -1 and leaves the context suspect.
  DefineFailing(calls::sqlver_mensagem);
  EXPECT_EQ(cons_template(0, "m2", '3', 3, false, &q, &message), -1);
  EXPECT_TRUE(log_.Has("Erro na funcao sqlcons_templ"));
  EXPECT_EQ(pool_->state(1), ContextState::kSuspect);
}

}  // namespace
}  // namespace vonel
