#include "server/access/status_dispatch.h"

#include <gtest/gtest.h>

namespace vonel {
namespace {

using S = AccessStep;

TEST(StatusDispatchTest, IdentificationRequest) {
  struct Case {
    char digit;
    bool substitute_valid;
    uint8_t status;
    AccessStep next;
  };
  // The last case, 'A', is 0x41, whose low four bits give status 1.
  const Case cases[] = {
      {'0', false, 0, S::kProcessaRegS_Ret}, {'1', false, 1, S::kProcessaRegS_Ret},
      {'6', false, 6, S::kProcessaRegS_Ret}, {'2', false, 1, S::kProcessaRegS_Ret},
      {'3', false, 1, S::kProcessaRegS_Ret}, {'4', true, 4, S::kSubstituteConsultation},
      {'4', false, 0, S::kProcessaRegS_Ret}, {'5', false, 1, S::kPreparaGravaLog},
      {'7', false, 1, S::kPreparaGravaLog},  {'9', false, 1, S::kPreparaGravaLog},
      {'A', false, 1, S::kProcessaRegS_Ret},  // only the low four bits count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digit);
    const StatusStep s = StatusDispatchI(c.digit, c.substitute_valid);
    EXPECT_EQ(s.status, c.status);
    EXPECT_EQ(s.next, c.next);
  }
  // Holder digits for SubstituteContinuationI: 2 gives 0, 6 keeps 6, and 3, 0 and 8 all give 1;
  // each one ends in the decision without checks.
  for (auto [digit, status] : {std::pair{'2', 0}, {'3', 1}, {'6', 6}, {'0', 1}, {'8', 1}}) {
    const StatusStep s = SubstituteContinuationI(digit);
    EXPECT_EQ(s.status, status) << digit;
    EXPECT_EQ(s.next, S::kPreparaGravaLog);
  }
}

TEST(StatusDispatchTest, ConsultationRequest) {
  struct Case {
    const char* name;
    VDispatchInput in;
    uint8_t status;
    AccessStep next;
  };
  // The braces fill status digit, template family, category, validity, blocking mode and type
  // digit in that order; the omitted ones keep their defaults, so {'2', '4', '2'} is status 2 at
  // family '4' with category 2.
  const Case cases[] = {
      {"0", {'0'}, 0, S::kProcessaRegCadastrado},
      {"1", {'1'}, 1, S::kProcessaRegCadastrado},
      {"6", {'6'}, 6, S::kProcessaRegCadastrado},
      {"2", {'2'}, 1, S::kRefusalAnswer},
      {"8", {'8'}, 1, S::kRefusalAnswer},
      {"2 biometric category 2", {'2', '4', '2'}, 2, S::kProcessaRegCadastrado},
      {"8 biometric category 2", {'8', '1', '2'}, 8, S::kProcessaRegCadastrado},
      {"2 no biometrics category 2", {'2', '0', '2'}, 1, S::kRefusalAnswer},
      {"3", {'3'}, 1, S::kRefusalAnswer},
      {"5", {'5'}, 1, S::kRefusalAnswer},
      {"9", {'9'}, 1, S::kRefusalAnswer},
      {"4 valid", {'4', '0', '0', true}, 4, S::kSubstituteConsultation},
      {"4 expired", {'4'}, 0, S::kProcessaRegCadastrado},
      {"7", {'7'}, 0, S::kProcessaRegCadastrado},
      // Blocking-list mode.
      {"type 1, status 2", {'2', '0', '0', true, true, 1}, 1, S::kRefusalAnswer},
      {"type 3, status 1", {'1', '0', '0', true, true, 3}, 1, S::kSadCheck},
      {"type 5, substitute", {'4', '0', '0', true, true, 5}, 4, S::kSubstituteConsultation},
      {"type 5, valid", {'0', '0', '0', true, true, 5}, 1, S::kRefusalAnswer},
      {"type 5, expired", {'4', '0', '0', false, true, 5}, 0, S::kProcessaRegCadastrado},
      {"type 2", {'3', '0', '0', false, true, 2}, 3, S::kSadCheck},
  };
  // In blocking mode, type 3 with status 1 reaches the blocking lists because only status 2 or
  // more refuses it, and type 5 with status 0 and a holding validity is refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StatusStep s = StatusDispatchV(c.in);
    EXPECT_EQ(s.status, c.status);
    EXPECT_EQ(s.next, c.next);
  }
}

TEST(StatusDispatchTest, SubstituteContinuationOfConsultation) {
  struct Case {
    char digit;
    bool blocking;
    uint8_t status;
    AccessStep next;
  };
  // Holder status 6 is the only one whose result depends on the mode: 6 outside blocking-list
  // mode, 4 in it; 0 and 4 are refused in either mode.
  const Case cases[] = {
      {'2', false, 0, S::kProcessaRegCadastrado},
      {'3', false, 1, S::kProcessaRegCadastrado},
      {'6', false, 6, S::kProcessaRegCadastrado},
      {'6', true, 4, S::kSadCheck},
      {'2', true, 0, S::kSadCheck},
      {'7', false, 0, S::kProcessaRegCadastrado},
      {'8', true, 0, S::kSadCheck},
      {'0', false, 1, S::kRefusalAnswer},
      {'4', true, 1, S::kRefusalAnswer},
  };
  for (const Case& c : cases) {
    const StatusStep s = SubstituteContinuationV(c.digit, c.blocking);
    EXPECT_EQ(s.status, c.status) << c.digit << c.blocking;
    EXPECT_EQ(s.next, c.next) << c.digit << c.blocking;
  }
}

TEST(StatusDispatchTest, TemplateArgumentByFamily) {
  // Families '0' and '9' lie outside '1'..'8' and give 0; with templates not wanted every family
  // gives 0.
  const std::pair<char, int> families[] = {{'0', 0}, {'1', 1}, {'2', 2}, {'3', 2}, {'4', 3},
                                           {'5', 3}, {'6', 4}, {'7', 4}, {'8', 5}, {'9', 0}};
  for (auto [family, arg] : families) {
    EXPECT_EQ(TemplateArgument(true, family), arg) << family;
    EXPECT_EQ(TemplateArgument(false, family), 0) << family;
  }
}

}  // namespace
}  // namespace vonel
