// The collector-status pass on the reference database, run by the server's own code on
// its collector-status context: one record per terminal in use and one for the server, the
// context reopened when its check fails, and a pass that stops at the first failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/db/catalogue_calls.h"
#include "server/db/catalogue_test_support.h"
#include "server/terminal/collector_status.h"

namespace vonel {
namespace {

using namespace std::string_literals;

class CollectorStatusTest : public cattest::CatalogueDbTest {
 protected:
  void SetUp() override {
    CatalogueDbTest::SetUp();
    ASSERT_EQ(pool_->OpenSession(Account::kSecond, 0), 1);
  }
  std::string Rows() {
    return db_
        ->QueryValue(
            "SELECT string_agg(end_ip || ' ' || tipo_chamada || ' ' || end_supervisor || ' "
            "' || tipo || ' ' || situacao || ' ' || (dt_banco IS NOT NULL), ', ' ORDER BY "
            "end_ip) FROM coletor_status")
        .value_or("(null)");
  }
};

TEST_F(CollectorStatusTest, EveryTerminalInUseAndTheServerAreRecorded) {
  EXPECT_EQ(CollectorStatusPass("010.001.020.005", {"127.000.000.011", "127.000.000.012"}), 0);
  EXPECT_EQ(Rows(),
            "010.001.020.005 2 010.001.020.005 2 1 true, "
            "127.000.000.011 1 010.001.020.005 1 1 true, "
            "127.000.000.012 1 010.001.020.005 1 1 true"s);
  // No connection table here: only the server itself.
  EXPECT_TRUE(TerminalsInUse().empty());
  EXPECT_EQ(CollectorStatusPass("010.001.020.005"), 0);
}

// The context was lost (the database ended its session): it is checked, reopened, and the
// pass goes on.
TEST_F(CollectorStatusTest, ALostContextIsReopenedFirst) {
  pool_->fixed_session(FixedContext::kStatus).RollbackAndDisconnect();
  EXPECT_EQ(CollectorStatusPass("010.001.020.005", {"127.000.000.011"}), 0);
  EXPECT_EQ(db_->QueryValue("SELECT count(*) FROM coletor_status"), "2"s);
}

// A store that fails stops the pass: "erro em Status Coletor", nothing after it.
TEST_F(CollectorStatusTest, PassStopsAtTheFirstFailure) {
  DefineFailing(calls::sqlsit_coletor);
  EXPECT_EQ(CollectorStatusPass("010.001.020.005", {"127.000.000.011", "127.000.000.012"}), -1);
  EXPECT_TRUE(log_.Has("erro em Status Coletor"));
  EXPECT_EQ(db_->QueryValue("SELECT count(*) FROM coletor_status"), "0"s);
}

}  // namespace
}  // namespace vonel
