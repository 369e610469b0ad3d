// The pending-work scanner on a scratch database: the double set and its indicator,
// failures that publish nothing, the membership mask, and the commands timer's tick.
#include "server/db/pending_scan.h"
#include "server/log/log_capture.h"

#include <gtest/gtest.h>

#include <memory>

#include "server/db/catalogue_test_support.h"

namespace vonel {
namespace {

using cattest::CatalogueDbTest;

// The five tables with only the columns the cursors name (the reference schema's own
// tables or views are replaced: this database is a copy).
constexpr const char* kTables = R"(
  DO $$
  DECLARE r record;
  BEGIN
    FOR r IN SELECT c.relname, c.relkind FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
             WHERE n.nspname = 'public'
               AND c.relname IN ('cp_nb', 'pend_on002on', 'pend_on002off', 'pend_on002lpz', 'dig002')
    LOOP
      EXECUTE format(CASE r.relkind WHEN 'v' THEN 'DROP VIEW %I CASCADE' ELSE 'DROP TABLE %I CASCADE' END,
                     r.relname);
    END LOOP;
  END $$;
  CREATE TABLE cp_nb(end_ip text, st text, blueb text, nodar text);
  CREATE TABLE pend_on002on(end_ip text, status text);
  CREATE TABLE pend_on002off(end_ip text, status_off text);
  CREATE TABLE pend_on002lpz(end_ip text, status_lpz text);
  CREATE TABLE dig002(end_ip text, status text);
  GRANT SELECT ON cp_nb, pend_on002on, pend_on002off, pend_on002lpz, dig002 TO PUBLIC;)";

class PendingScanTest : public CatalogueDbTest {
 protected:
  void SetUp() override {
    CatalogueDbTest::SetUp();
    db_->Exec(kTables);
    work_ = std::make_unique<PendingWork>();
  }
  void Scan() { work_->lecpnbpend(*pool_); }
  std::unique_ptr<PendingWork> work_;
};

TEST_F(PendingScanTest, FirstScanFillsSetAThenTheSetsAlternate) {
  db_->Exec(R"(
    INSERT INTO cp_nb VALUES ('010.001.020.007', '1', '00', '00'), ('010.001.020.005', '1', '00', '00'),
      ('010.001.020.006', '0', '00', '00'), ('010.001.020.008', '1', '01', '00'),
      ('010.001.020.009', '1', '00', '02');
    INSERT INTO pend_on002on VALUES ('010.001.020.005', '1'), ('010.001.020.006', '2');
    INSERT INTO dig002 VALUES ('010.001.020.005', '1');)");
  EXPECT_EQ(work_->indicator(), 0);
  EXPECT_EQ(work_->scan_done(), 1);
  Scan();
  // The pending context was not open: it is reopened first.
  EXPECT_TRUE(log_.HasEvent(kEventDbError, "USUARIO CAUSU VOLTOU CONEXAO ."));
  EXPECT_TRUE(log_.Has(" ********* USUARIO PRINCIPAL VOLTOU PARA CONEXAO ************* "));
  ASSERT_EQ(work_->indicator(), 2);  // set A
  EXPECT_EQ(work_->scan_done(), 1);
  EXPECT_EQ(work_->Count(2, 0), 2);
  EXPECT_EQ(work_->Entry(2, 0, 0), "010.001.020.005");  // sorted by the database
  EXPECT_EQ(work_->Entry(2, 0, 1), "010.001.020.007");
  EXPECT_EQ(work_->Count(2, 1), 1);
  EXPECT_EQ(work_->Count(2, 2), 0);
  EXPECT_EQ(work_->Count(2, 4), 1);

  db_->Exec("DELETE FROM cp_nb WHERE end_ip = '010.001.020.005'");
  Scan();
  ASSERT_EQ(work_->indicator(), 1);  // set B
  EXPECT_EQ(work_->Count(1, 0), 1);
  EXPECT_EQ(work_->Count(2, 0), 2);  // set A is left as it was
  Scan();
  EXPECT_EQ(work_->indicator(), 2);
  EXPECT_EQ(work_->Count(2, 0), 1);
}

TEST_F(PendingScanTest, EmptyTablesStillSwitchTheIndicator) {
  Scan();
  EXPECT_EQ(work_->indicator(), 2);
  for (size_t k = 0; k < kPendingLists; ++k) EXPECT_EQ(work_->Count(2, k), 0);
  Scan();
  EXPECT_EQ(work_->indicator(), 1);
  EXPECT_EQ(work_->scan_done(), 1);
}

TEST_F(PendingScanTest, ErrorInTheFourthCursorKeepsThePreviousSetPublished) {
  db_->Exec("INSERT INTO cp_nb VALUES ('010.001.020.005', '1', '00', '00')");
  Scan();
  ASSERT_EQ(work_->indicator(), 2);
  db_->Exec(R"(
    INSERT INTO cp_nb VALUES ('010.001.020.006', '1', '00', '00');
    INSERT INTO pend_on002off VALUES ('010.001.020.006', '1');
    INSERT INTO dig002 VALUES ('010.001.020.006', '1');
    ALTER TABLE pend_on002lpz RENAME COLUMN status_lpz TO outro;)");
  log_.Clear();
  int stall = 0;
  work_->Tick(*pool_, &stall);  // scan done was 1: scans
  EXPECT_TRUE(log_.Has(">>> ERRO em olha_cpnb_pend"));
  EXPECT_EQ(work_->indicator(), 2);
  EXPECT_EQ(work_->scan_done(), 0);
  EXPECT_EQ(work_->Count(2, 0), 1);  // readers still see the complete set A
  EXPECT_EQ(work_->Mask("010.001.020.006", 1), 0);
  // The failed set B: its first three lists were filled, never published.
  EXPECT_EQ(work_->Count(1, 0), 2);
  EXPECT_EQ(work_->Count(1, 2), 1);
  EXPECT_EQ(work_->Count(1, 4), 0);
}

TEST_F(PendingScanTest, MaskHasABitPerListHoldingTheTerminal) {
  EXPECT_EQ(work_->Mask("010.001.020.005", 1), 0);  // nothing published yet
  db_->Exec(R"(
    INSERT INTO cp_nb VALUES ('010.001.020.005', '1', '00', '00'), ('abc.001.020.009', '1', '00', '00');
    INSERT INTO pend_on002off VALUES ('010.001.020.005', '1'), ('010.001.020.006', '1');
    INSERT INTO pend_on002lpz VALUES ('010.001.020.005', '1');
    INSERT INTO dig002 VALUES ('010.001.020.005', '1'), ('010.001.020.006', '1');)");
  Scan();
  struct Case {
    const char* end_ip;
    int32_t cargadig;
    uint8_t mask;
  };
  const Case cases[] = {
      {"010.001.020.005", 1, 0x1D},  // commands, off-line, cleanup, templates
      {"010.001.020.005", 0, 0x0D},  // CARGADIG 0: no template bit
      {"010.001.020.006", 2, 0x14},
      {"010.001.020.006", 0, 0x04},
      {"010.001.020.004", 1, 0x00},
      {"ABC.001.020.009", 1, 0x01},        // compared without regard to case
      {"010.001.020.005-extra", 1, 0x1D},  // the key is the first 15 characters
  };
  for (const Case& c : cases) {
    EXPECT_EQ(work_->Mask(c.end_ip, c.cargadig), c.mask) << c.end_ip << " " << c.cargadig;
  }
}

TEST_F(PendingScanTest, ATableWithMoreThanAListKeepsTheFirst1400) {
  db_->Exec(R"(
    INSERT INTO pend_on002on
      SELECT lpad((n / 1000)::text, 3, '0') || '.' || lpad((n % 1000)::text, 3, '0') || '.000.001', '1'
      FROM generate_series(1, 1500) AS n;)");
  Scan();
  ASSERT_EQ(work_->indicator(), 2);
  EXPECT_EQ(work_->Count(2, 1), 1400);
  EXPECT_EQ(work_->Entry(2, 1, 1399), "001.400.000.001");
  EXPECT_TRUE(log_.Has("olha_cpnb_pend: lista 1 com 1500 enderecos, mantidos os primeiros 1400"));
  EXPECT_EQ(work_->Mask("001.400.000.001", 0), 0x02);
  EXPECT_EQ(work_->Mask("001.401.000.001", 0), 0x00);
}

// One terminal's backlog of 2000 commands takes one entry: the terminals after it in the
// sort order are still listed.
TEST_F(PendingScanTest, ATerminalWithABacklogIsListedOnce) {
  db_->Exec(R"(
    INSERT INTO cp_nb SELECT '010.001.020.005', '1', '00', '00' FROM generate_series(1, 2000);
    INSERT INTO cp_nb VALUES ('010.001.020.004', '1', '00', '00'), ('010.001.020.009', '1', '00', '00'),
                             ('010.001.020.009', '1', '00', '00');
    INSERT INTO pend_on002lpz VALUES ('010.001.020.005', '1'), ('010.001.020.005', '1');)");
  Scan();
  ASSERT_EQ(work_->indicator(), 2);
  ASSERT_EQ(work_->Count(2, 0), 3);
  EXPECT_EQ(work_->Entry(2, 0, 0), "010.001.020.004");
  EXPECT_EQ(work_->Entry(2, 0, 1), "010.001.020.005");
  EXPECT_EQ(work_->Entry(2, 0, 2), "010.001.020.009");
  EXPECT_EQ(work_->Count(2, 3), 1);
  EXPECT_EQ(work_->Mask("010.001.020.009", 0), 0x01);
  EXPECT_FALSE(log_.Has("olha_cpnb_pend: lista 0 com 2003 enderecos, mantidos os primeiros 1400"));
}

TEST_F(PendingScanTest, TickRetriesAStalledScanOnTheSeventhTick) {
  db_->Exec("DROP TABLE dig002");
  int stall = 3;
  work_->Tick(*pool_, &stall);  // scans and fails at the fifth list
  EXPECT_EQ(stall, 0);
  EXPECT_EQ(work_->scan_done(), 0);
  EXPECT_EQ(work_->indicator(), 0);
  for (int tick = 1; tick <= 5; ++tick) {
    work_->Tick(*pool_, &stall);
    EXPECT_EQ(stall, tick);
  }
  EXPECT_FALSE(log_.Has("Parou Gerenciador Comandos"));
  db_->Exec(kTables);
  work_->Tick(*pool_, &stall);  // the sixth tick gives up waiting
  EXPECT_TRUE(log_.Has("Parou Gerenciador Comandos"));
  EXPECT_EQ(stall, 0);
  EXPECT_EQ(work_->scan_done(), 1);
  EXPECT_EQ(work_->indicator(), 0);
  work_->Tick(*pool_, &stall);  // the seventh scans again
  EXPECT_EQ(work_->indicator(), 2);
  EXPECT_EQ(work_->scan_done(), 1);
  EXPECT_EQ(DbErrorCount.load(), 0u);  // the scan does not count failures
}

TEST(PendingScanOfflineTest, UnreachableDatabasePublishesNothing) {
  LogCapture log(LogCapture::kProcessWriters);
  PoolSettings s;
  s.target = "postgresql://127.0.0.1:1/nada";  // nothing listens there
  s.second_user = "CAUSU";
  ContextPool pool(s);
  auto work = std::make_unique<PendingWork>();
  int stall = 0;
  work->Tick(pool, &stall);
  EXPECT_TRUE(log.HasEvent(kEventDbError, "USUARIO CAUSU DESCONECTADO ."));
  EXPECT_EQ(work->indicator(), 0);
  EXPECT_EQ(work->scan_done(), 0);
  DbErrorCount = 0;
}

}  // namespace
}  // namespace vonel
