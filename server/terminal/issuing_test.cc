// The issuing machine on the terminal's tick, with a fake link and a fake database: the
// rotation over the kinds of pending work, what the selection does for each kind and
// while the slot is busy, the polls of an idle terminal, and repeated selection failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/link/link_messages.h"
#include "server/terminal/issuing_machine.h"
#include "server/terminal/terminal_test_support.h"

namespace vonel {
namespace {

using test::MachineHarness;

constexpr uint8_t K(int kind) { return static_cast<uint8_t>(1u << (kind - 1)); }

TEST(RotationTest, NextKind) {
  struct Case {
    int last;
    uint8_t mask;
    int next;  // 0: the last kind is served again
  };
  const Case cases[] = {
      {1, K(3), 3},  // one kind with work: that kind
      {5, K(5), 5},
      {2, K(2) | K(3), 0},  // the last kind still has work: served again
      {3, K(2) | K(3), 0},
      {2, K(1) | K(4), 4},  // the next kind above the last
      {3, K(1) | K(2) | K(5), 5},
      {4, K(1) | K(2), 1},  // none above: the lowest
      {5, K(2) | K(4), 2},  // after kind 5 from the beginning
      {1, K(2) | K(3) | K(4), 2},
      {1, 0x00, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextKind(c.last, c.mask), c.next) << "last " << c.last << " mask " << int(c.mask);
  }
}

class IssuingTest : public ::testing::Test {
 protected:
  void SetUp() override { h_.Start(); }
  void TearDown() override {
    if (HasFailure()) std::cout << "---- terminal lines:\n" << h_.Lines();
  }
  void Tick() {
    h_.queue->Post(kMsgTick);
    h_.Pump();
  }
  Terminal& t() { return h_.t(); }
  MachineHarness h_;
};

// Each kind of work, alone in the scanner's lists, is fetched with its own call and handed
// to the command machine with its message and PendingCommand prefix; after it the kind to
// serve next is the following one. A kind whose call finds nothing posts nothing.
TEST_F(IssuingTest, SelectionForEachKind) {
  struct Case {
    const char* what;
    uint8_t mask;
    std::string call;
    int32_t call_result;
    uint8_t origin;
    const char* sent_line;  // nullptr: nothing posted
    std::string prefix;
    uint8_t next_kind;
  };
  const std::vector<Case> cases = {
      {"on-line list", K(2), "olha_pend_on", 0, kOriginPendingOnline,
       "Enviou comando LISTA PEND ONLINE term 0", "1761", 3},
      {"off-line list", K(3), "olha_pend_off", 0, kOriginPendingOffline,
       "Enviou comando LISTA PEND OFFLINE term 0", "1760", 4},
      {"cleanup list", K(4), "olha_list_limp", 0, kOriginCleanup,
       "Enviou comando LISTA LIMPEZA term 0", "1762", 5},
      {"on-line list, nothing found", K(2), "olha_pend_on", 1, kOriginNone, nullptr, "", 2},
      {"command, nothing found", K(1), "olha_o_alarme", 1, kOriginNone, nullptr, "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h_.db.calls.clear();
    h_.log.Clear();
    h_.db.mask = c.mask;
    if (c.call != "olha_o_alarme") h_.db.list_results = {c.call_result};
    Tick();
    EXPECT_EQ(h_.db.calls, std::vector<std::string>{c.call});
    EXPECT_EQ(t().last_kind, c.next_kind);
    if (c.sent_line) {
      EXPECT_TRUE(h_.log.Has(c.sent_line));
      EXPECT_EQ(std::string(t().pending.data(), 4), c.prefix);
      EXPECT_EQ(t().command_origin, c.origin);
      // The list loads are not sent yet: the command ends and the work stays pending.
      EXPECT_TRUE(h_.log.HasPrefix("Carga de listas nao disponivel"));
    } else {
      EXPECT_FALSE(h_.log.Has("Recebeu Comando"));
      EXPECT_EQ(t().command_origin, kOriginNone);
    }
    EXPECT_EQ(t().command_slot.load(), kCommandSlotFree);
    EXPECT_TRUE(h_.link.sent.empty());
  }
  // A failed call counts as a selection error.
  h_.db.mask = K(2);
  h_.db.list_results = {-1};
  Tick();
  EXPECT_EQ(t().selection_errors, 1);
}

// The templates are work only with CARGADIG set; their request is "1380" with selector 0.
TEST(IssuingSettingsTest, TemplatesOnlyWithCargadig) {
  MachineHarness off;
  off.Start();
  off.db.mask = K(5);
  off.queue->Post(kMsgTick);
  off.Pump();
  EXPECT_TRUE(off.db.calls.empty());

  TerminalSettings settings;
  settings.cargadig = 1;
  MachineHarness on(settings);
  on.Start();
  on.db.mask = K(5);
  on.db.list_results = {0};
  on.queue->Post(kMsgTick);
  on.Pump();
  EXPECT_EQ(on.db.calls, std::vector<std::string>{"olha_list_digital"});
  EXPECT_TRUE(on.log.Has("Enviou comando CARGA DIGITAIS AUTOMATICO term 0"));
  EXPECT_EQ(std::string(on.t().pending.data(), 3), "138");
  EXPECT_EQ(on.t().pending[3], 0);
  EXPECT_EQ(on.t().last_kind, 1);
}

// Two kinds with work alternate: the steps of the rotation hand the turn on after each.
TEST_F(IssuingTest, TwoKindsWithWorkAlternate) {
  h_.db.mask = K(2) | K(3);
  t().last_kind = 2;
  std::vector<std::string> served;
  for (int i = 0; i < 4; ++i) {
    h_.db.list_results = {0};
    h_.db.calls.clear();
    Tick();
    served.insert(served.end(), h_.db.calls.begin(), h_.db.calls.end());
  }
  EXPECT_EQ(served, (std::vector<std::string>{"olha_pend_on", "olha_pend_off", "olha_pend_on",
                                              "olha_pend_off"}));
}

// While a command occupies the slot only a database request is looked for
// (sqlolha_overwrite, flag 0 for a list); the date and time wait for the slot.
TEST_F(IssuingTest, BusySlotOnlyLooksForADatabaseRequest) {
  t().command_slot.store(kCommandSlotBusy);
  t().command_origin = kOriginPendingOnline;
  h_.db.mask = K(2) | K(3);
  t().last_kind = 3;
  Tick();
  EXPECT_TRUE(h_.db.calls.empty());

  h_.db.mask = K(1);
  h_.db.overwrite_requests.push_back({2, ""});  // another value: an overwrite is pending
  Tick();
  EXPECT_EQ(h_.db.calls, std::vector<std::string>{"olha_overwrite"});
  EXPECT_EQ(h_.db.overwrite_flags, std::vector<uint32_t>{0});
  EXPECT_TRUE(t().overwrite_pending);
  EXPECT_EQ(t().command_origin, kOriginPendingOnline);

  h_.db.calls.clear();
  t().RequestDateTime();
  Tick();
  EXPECT_TRUE(h_.db.calls.empty());
  EXPECT_TRUE(t().datetime_due.load());
  EXPECT_FALSE(h_.log.Has("Enviou comando DATAHORA term 0"));
  t().command_slot.store(kCommandSlotFree);
  Tick();
  EXPECT_TRUE(h_.log.Has("Enviou comando DATAHORA term 0"));
}

// An idle terminal is polled on every second tick, unless a frame went out to it in
// between; a type-10 terminal only while its command slot is free.
TEST_F(IssuingTest, IdleTerminalIsPolledEverySecondTick) {
  for (int i = 0; i < 6; ++i) Tick();
  EXPECT_EQ(h_.link.polls, 3);
  EXPECT_EQ(h_.alive, 6);
  Tick();
  h_.link.sent_flag = true;  // a frame went out
  Tick();
  EXPECT_EQ(h_.link.polls, 3);
  EXPECT_FALSE(h_.link.sent_flag);
  Tick();
  Tick();
  EXPECT_EQ(h_.link.polls, 4);

  h_.link.type = 10;
  t().command_slot.store(kCommandSlotBusy);
  Tick();
  Tick();
  EXPECT_EQ(h_.link.polls, 4);
  t().command_slot.store(kCommandSlotFree);
  Tick();
  Tick();
  EXPECT_EQ(h_.link.polls, 5);
}

// Seven failed selections in a row: event 199 and the warm start.
TEST_F(IssuingTest, SevenFailedSelectionsWarmStart) {
  h_.db.mask = K(2);
  for (int i = 0; i < 7; ++i) {
    h_.db.list_results = {-1};
    Tick();
  }
  EXPECT_FALSE(t().ending());
  Tick();
  EXPECT_EQ(t().event_code.load(), 199);
  EXPECT_TRUE(t().ending());
}

}  // namespace
}  // namespace vonel
