// Benefit and interval terminals in this process, with a fake link and a fake database:
// the benefit answer, the credit spent one at a time, the debts, the bookkeeping given up
// without losing the passage, and the interval entries on line and uploaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/access/record_fields.h"
#include "server/terminal/terminal_test_support.h"

namespace vonel {
namespace {

using test::Bytes;
using test::Hex;
using test::MachineHarness;

// V of 000100000001 at 10:00 on 04/06/24, entry or exit.
Bytes V(bool exit = false) {
  Bytes v = test::V();
  if (exit) v[7] |= 0x40;
  return v;
}
// W released (decision 16, column 0), or refused (decision 17); entry or exit.
Bytes W(bool released = true, bool exit = false) {
  Bytes w = test::W();
  w[1] = static_cast<uint8_t>((released ? 0x10 : 0x11) | (exit ? 0x80 : 0));
  return w;
}

class BenefitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h_.db.terminal.terminal_type = '5';
    h_.Start();
  }
  void TearDown() override {
    if (HasFailure()) std::cout << "---- terminal lines:\n" << h_.Lines();
  }
  MachineHarness h_;
};

// An entry with one credit left: the 6-byte answer, the credit logged and spent (the copy
// written back says 00), the passage stored with the benefit table's name, Z.
TEST_F(BenefitTest, EntryWithTheLastCreditSpendsIt) {
  h_.Receive(V());
  ASSERT_EQ(h_.link.sent.size(), 1u);
  EXPECT_EQ(Hex(h_.link.sent[0]), "59 30 80 00 00 90 ");
  EXPECT_TRUE(h_.log.InOrder({"\nTabela Beneficio", "  ***** Estou em consulta beneficio *******",
                              "\nRetorno de consulta BENEFICIO = 1"}));
  h_.Receive(W());
  EXPECT_EQ(h_.db.credit_logs, (std::vector<std::string>{"000100000001 20240604100099 1"}));
  EXPECT_EQ(h_.db.spends, (std::vector<std::string>{"00010000000100"}));
  EXPECT_TRUE(h_.db.debtors.empty());
  ASSERT_EQ(h_.db.benefit_passages.size(), 1u);
  EXPECT_EQ(h_.db.benefit_passages[0].size(), 60u);
  EXPECT_EQ(h_.db.benefit_passages[0].substr(0, 27), "000100000001040624100099010");
  EXPECT_EQ(h_.db.benefit_passages[0].substr(45), "Beneficio      ");
  EXPECT_EQ(Hex(h_.link.sent.back()), "5A ");
  EXPECT_FALSE(h_.t().action.Running());
}

// No credit left: the answer carries the exhausted bit; a released entry stores a debtor
// record of kind '1' and the passage, and spends nothing.
TEST_F(BenefitTest, EntryWithoutCreditIsChargedAndStored) {
  h_.db.benefit_results = {-3};
  h_.db.credits = "00";
  h_.Receive(V());
  EXPECT_EQ(Hex(h_.link.sent[0]), "59 34 80 00 00 90 ");
  EXPECT_TRUE(h_.log.Has("\nESTOU EM CREDITO ESGOTADO !!!!!!"));
  h_.Receive(W());
  EXPECT_TRUE(h_.db.spends.empty());
  ASSERT_EQ(h_.db.debtors.size(), 1u);
  EXPECT_EQ(h_.db.debtors[0].substr(1, 55),
            "000100000001"
            "040624"
            "1000"
            "99"
            "127.000.000.011"
            "Beneficio      "
            "1");
  EXPECT_EQ(h_.db.benefit_passages.size(), 1u);
  EXPECT_EQ(h_.link.SentCount('Z'), 1);
  EXPECT_TRUE(h_.log.InOrder({"DevedorBenefOn"}));
}

// Leaving with no credit left does not set the exhausted bit; an exit spends nothing.
TEST_F(BenefitTest, ExitWithExhaustedCreditHasNoExhaustedBit) {
  h_.db.benefit_results = {-3};
  h_.db.credits = "00";
  h_.Receive(V(true));
  EXPECT_EQ(Hex(h_.link.sent[0]), "59 30 80 00 00 90 ");
  EXPECT_TRUE(h_.log.Has("\nESTOU EM SAIDA DE BENEFICIO COM CREDITO ESGOTADO  !!!!!!"));
  h_.Receive(W(true, true));
  EXPECT_TRUE(h_.db.spends.empty());
  EXPECT_TRUE(h_.db.debtors.empty());
  EXPECT_TRUE(h_.db.credit_logs.empty());
  EXPECT_EQ(h_.db.benefit_passages.size(), 1u);
}

// The answer's other bits: a person not in the table (status 2), and the credit-time limit
// reached (the listed bit).
TEST_F(BenefitTest, UnknownPersonAndCreditTimeLimitInTheAnswer) {
  h_.db.benefit_results = {-2};
  h_.Receive(V());
  EXPECT_EQ(Hex(h_.link.sent.back()), "59 32 80 00 00 90 ");
  h_.Receive(W(false));  // refused: stored, nothing spent
  EXPECT_TRUE(h_.db.spends.empty());
  h_.db.fake_lookups.credit_time_result = 0;
  h_.db.access_lookups = h_.db.fake_lookups.Lookups();
  h_.Receive(V());
  EXPECT_EQ(Hex(h_.link.sent.back()), "59 38 80 00 00 90 ");
}

// Another terminal spent the last credit since the consultation: the write-back finds
// none left (-2), the entry is charged and the passage stored.
TEST_F(BenefitTest, CreditSpentMeanwhileElsewhereIsChargedNotLost) {
  h_.db.spend_results = {-2};
  h_.Receive(V());
  h_.Receive(W());
  EXPECT_TRUE(h_.db.spends.empty());
  ASSERT_EQ(h_.db.debtors.size(), 1u);
  EXPECT_EQ(h_.db.debtors[0][55], '1');
  EXPECT_EQ(h_.db.benefit_passages.size(), 1u);
  EXPECT_EQ(h_.link.SentCount('Z'), 1);
  EXPECT_TRUE(h_.db.notices.empty());
}

// A write-back that keeps failing, or keeps answering what it should not, ends: the passage
// is stored and answered, then notice 35 with event 154 and the warm start.
TEST_F(BenefitTest, WriteBackThatKeepsFailingEndsAfterThePassage) {
  const std::deque<int32_t> cases[] = {
      {-1, -1, -1, -1, -1},  // refused
      {7, 7, 7, 7, 7},       // a result it should never give
      {-3, -3, -3, -3, -3},  // the row stays locked
  };
  for (const auto& results : cases) {
    MachineHarness h;
    h.db.terminal.terminal_type = '5';
    h.Start();
    h.db.spend_results = results;
    h.Receive(V());
    h.Receive(W());
    ASSERT_EQ(h.db.benefit_passages.size(), 1u) << h.Lines();
    EXPECT_EQ(h.link.SentCount('Z'), 1);
    ASSERT_EQ(h.db.notices.size(), 1u) << h.Lines();
    EXPECT_EQ(h.db.notices[0].substr(15, 3), "351");
    EXPECT_EQ(h.t().event_code.load(), 154);
    EXPECT_TRUE(h.t().ending());
  }
}

// An identification on a benefit terminal gets the benefit answer too.
TEST_F(BenefitTest, IdentificationGetsTheBenefitAnswer) {
  h_.Receive({'I', 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00, 0x10, 0x00, 0x04, 0x06, 0x24,
              0xFF, 0x00, 0x00});
  EXPECT_EQ(Hex(h_.link.sent.back()), "59 30 80 00 00 90 ");
}

// Uploads: a released entry not logged before spends a credit; one without credit is
// charged; an exit is only stored.
TEST_F(BenefitTest, UploadedEntriesSpendOrAreCharged) {
  h_.Receive(test::O(16));
  EXPECT_EQ(h_.db.spends, (std::vector<std::string>{"00010000000100"}));
  ASSERT_EQ(h_.db.benefit_passages.size(), 1u);
  EXPECT_EQ(h_.db.benefit_passages[0].substr(45), "Beneficio      ");
  EXPECT_TRUE(h_.log.Has("AtualizaTabelaOffBenef"));
  h_.db.benefit_results = {-3};
  h_.Receive(test::O(16, 0x31));
  EXPECT_EQ(h_.db.spends.size(), 1u);
  ASSERT_EQ(h_.db.debtors.size(), 1u);
  EXPECT_EQ(h_.db.debtors[0].substr(13, 10), "0506241731");
  // Logged already (the credit log says so): only stored.
  h_.db.credlog_result = 1;
  h_.Receive(test::O(16, 0x32));
  EXPECT_EQ(h_.db.spends.size(), 1u);
  EXPECT_EQ(h_.db.benefit_passages.size(), 3u);
  EXPECT_EQ(h_.link.SentCount('Z'), 3);
}

// Interval terminals: a released entry outside every interval is charged (kind '4');
// inside its interval it spends the credit.
TEST(IntervalTest, ReleasedEntryOutsideEveryIntervalIsCharged) {
  MachineHarness h;
  h.db.terminal.terminal_type = '2';
  namespace a = access_pos;
  h.db.person.Set(a::kCreditMode, "1");
  h.db.person.Set(a::kIntervals, "02");
  test::SetBand(&h.db.person.access, a::kIntervals + 2, 11, 0, 14, 0);
  h.Start();
  h.Receive(V());  // 10:00, outside 11:00-14:00
  h.Receive(W());
  ASSERT_EQ(h.db.debtors.size(), 1u) << h.Lines();
  EXPECT_EQ(h.db.debtors[0].substr(1, 55),
            "000100000001"
            "040624"
            "1000"
            "99"
            "127.000.000.011" +
                std::string(15, ' ') + "4");
  EXPECT_EQ(h.db.passages.size(), 1u);
  EXPECT_EQ(h.db.credit_logs, (std::vector<std::string>{"000100000001 20240604100099 0"}));
  // Inside the interval: the credit is spent, no debt.
  Bytes v = V(), w = W();
  v[8] = w[2] = 0x12;
  h.Receive(v);
  h.Receive(w);
  EXPECT_EQ(h.db.debtors.size(), 1u);
  ASSERT_EQ(h.db.updates.size(), 2u);
  EXPECT_EQ(h.db.updates[1].substr(56, 2), "01");  // the first interval's credits
}

// An uploaded entry on an interval terminal spends its interval's credit, or is charged.
TEST(IntervalTest, UploadedEntrySpendsOrIsCharged) {
  MachineHarness h;
  h.db.terminal.terminal_type = '2';
  namespace a = access_pos;
  h.db.person.Set(a::kCreditMode, "1");
  h.db.person.Set(a::kIntervals, "01");
  test::SetBand(&h.db.person.access, a::kIntervals + 2, 17, 0, 18, 0);
  h.Start();
  h.Receive(test::O(16));  // 17:30, inside 17:00-18:00
  ASSERT_EQ(h.db.access2_updates.size(), 1u) << h.Lines();
  EXPECT_EQ(h.db.access2_updates[0].substr(56, 2), "00");
  EXPECT_TRUE(h.log.Has("\n Novo Credito = 0"));
  EXPECT_TRUE(h.db.debtors.empty());
  EXPECT_EQ(h.db.passages.size(), 1u);
  h.db.person.Set(a::kIntervals, "00");
  h.Receive(test::O(16, 0x35));  // none left: charged, kind '3'
  ASSERT_EQ(h.db.debtors.size(), 1u) << h.Lines();
  EXPECT_EQ(h.db.debtors[0][55], '3');
  EXPECT_TRUE(h.log.Has("Dev_credito = 1"));
  EXPECT_EQ(h.db.passages.size(), 2u);
  EXPECT_EQ(h.link.SentCount('Z'), 2);
}

}  // namespace
}  // namespace vonel
