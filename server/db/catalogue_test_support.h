// Test support for the catalogue's database tests: a scratch database with a pool of
// terminal contexts installed as the process pool, stand-in functions created from the
// catalogue's own call table, and capture of the operator lines and events.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/db/context_pool.h"
#include "server/db/db_call.h"
#include "server/log/log_capture.h"
#include "tests/support/pg_fixture.h"

namespace vonel::cattest {

// A scratch database and a shared pool of `contexts` terminal contexts; terminal 0 is
// attached, so its home context 1 is open. The fixed contexts are opened on request.
class CatalogueDbTest : public ::testing::Test {
 protected:
  explicit CatalogueDbTest(int contexts = 1) : contexts_(contexts) {}

  void SetUp() override {
    DbErrorCount = 0;
    db_ = std::make_unique<pgtest::ScratchDb>();
    const auto& env = pgtest::RequirePgEnv();
    PoolSettings s;
    s.contexts = contexts_;
    s.dedicated = false;
    s.table_size = 150;
    s.target = db_->uri();
    s.connection_name = "VONEL";
    s.main_user = env.main_user;
    s.main_password = env.main_password;
    s.second_user = env.second_user;
    s.second_password = env.second_password;
    pool_ = std::make_unique<ContextPool>(s);
    ASSERT_EQ(pool_->AllocateContexts(), 0);
    SetPool(pool_.get());
    ASSERT_GT(pool_->AttachTerminal(0), 1);
    log_.Clear();
  }

  void TearDown() override {
    SetPool(nullptr);
    pool_.reset();
    db_.reset();
    DbErrorCount = 0;
  }

  // Replaces every function of that name with one of the call's signature and `body`
  // (PL/pgSQL statements; the parameters are the bind names in lower case).
  void Define(const CallSpec& call_spec, const std::string& body) const {
    DropFunction(call_spec.function);
    std::string returns = call_spec.value || call_spec.OutputCount() > 0 ? "" : " RETURNS void";
    db_->Exec("CREATE FUNCTION " + call_spec.Signature() + returns +
              " LANGUAGE plpgsql AS $fn$ BEGIN " + body + " END $fn$");
  }
  // A stand-in that fails with the given SQLSTATE.
  void DefineFailing(const CallSpec& call_spec, const std::string& sqlstate = "XX001") const {
    Define(call_spec, "RAISE EXCEPTION 'falha de teste' USING ERRCODE = '" + sqlstate + "';");
  }
  void DropFunction(const std::string& name) const {
    db_->Exec(
        "DO $do$ DECLARE f regprocedure; BEGIN FOR f IN SELECT oid::regprocedure FROM "
        "pg_proc WHERE proname = '" +
        name + "' LOOP EXECUTE 'DROP FUNCTION ' || f || ' CASCADE'; END LOOP; END $do$");
  }

  // A table the stand-ins write their inputs to: `INSERT INTO seen(args) VALUES (...)`.
  void CreateSeen() const {
    db_->Exec(
        "CREATE TABLE IF NOT EXISTS seen(n serial PRIMARY KEY, args text); "
        "GRANT ALL ON seen TO PUBLIC; GRANT ALL ON SEQUENCE seen_n_seq TO PUBLIC");
  }
  // The inputs the stand-ins saw, oldest first, joined by "/".
  std::string Seen() const {
    return db_->QueryValue("SELECT coalesce(string_agg(args, '/' ORDER BY n), '') FROM seen")
        .value_or("");
  }
  void ClearSeen() const { db_->Exec("DELETE FROM seen"); }

  // Heals contexts left Suspect by a failed call, as the supervisor's pass does.
  void Heal() { pool_->SuperviseContexts(); }

  int contexts_;
  LogCapture log_{LogCapture::kProcessWriters};
  std::unique_ptr<pgtest::ScratchDb> db_;
  std::unique_ptr<ContextPool> pool_;
};

}  // namespace vonel::cattest
