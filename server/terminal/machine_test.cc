// The terminal's machines in this process, with a fake link and a fake database: the
// exchange and its time-out, the spacing of the write-back's retries, one action at a
// time, a burst of frames on one channel, answers nobody waits for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/terminal/terminal_test_support.h"

namespace vonel {
namespace {

using test::Bytes;
using test::Hex;
using test::MachineHarness;

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { h_.Start(); }
  void TearDown() override {
    if (HasFailure()) std::cout << "---- terminal lines:\n" << h_.Lines();
  }
  MachineHarness h_;
};

// A badge presented, answered with Y; the terminal releases the passage with W: the
// record is written back, the passage stored and acknowledged, and the machine rests.
TEST_F(MachineTest, ConsultationAnsweredThenPassageStoredAndAcknowledged) {
  h_.Receive(test::V());
  ASSERT_EQ(h_.link.sent.size(), 1u);
  EXPECT_EQ(h_.link.sent[0][0], 'Y');
  EXPECT_TRUE(h_.t().consulta_exchange.expecting);
  h_.Receive(test::W());
  ASSERT_EQ(h_.link.sent.size(), 2u);
  EXPECT_EQ(Hex(h_.link.sent[1]), "5A ");
  ASSERT_EQ(h_.db.updates.size(), 1u);
  EXPECT_EQ(h_.db.updates[0].substr(0, 12), "000100000001");
  ASSERT_EQ(h_.db.passages.size(), 1u);
  EXPECT_EQ(h_.db.passages[0].substr(0, 23), "00010000000104062410009");
  EXPECT_FALSE(h_.t().consultation_active);
  EXPECT_FALSE(h_.t().action.Running());
  EXPECT_TRUE(h_.log.InOrder({"DadoRec", "AnaliseAcaoNodar", "Atualiza Tabela...",
                              "Atualizou Matrícula...", "GravaLog", "EstRepouso"}));
}

// No passage result within 60 seconds: the deactivation writes notice 14 with event code
// 0xAB and warm-starts the terminal (closed, detached, nothing runs any more).
TEST_F(MachineTest, ReplyTimeOutWritesNotice14AndWarmStarts) {
  h_.Receive(test::V());
  h_.Advance(59999);
  EXPECT_TRUE(h_.db.notices.empty());
  EXPECT_EQ(h_.link.closes, 0);
  h_.Advance(1);
  ASSERT_EQ(h_.db.notices.size(), 1u);
  EXPECT_EQ(h_.db.notices[0].substr(0, 18), "127.000.000.011141");
  EXPECT_EQ(h_.t().event_code.load(), 0xAB);
  EXPECT_EQ(h_.link.closes, 1);
  EXPECT_EQ(h_.db.detaches, 1);
  EXPECT_TRUE(h_.t().ending());
  EXPECT_TRUE(h_.log.HasPrefix("Ocorreu Timeout idEvent 1 Ender-> "));
  EXPECT_TRUE(h_.log.InOrder({"desativa processo nt=0", "AvisaCpbb", "AvisoAoCpbb",
                              "Estou aqui em warm_start !!!!!!!!!!"}));
  EXPECT_EQ(h_.log.CountEvents(0xAB), 1);
}

// The record is locked by another writer: the write-back is tried again a second later,
// not at once, while the thread goes on with its messages; once the lock is gone the
// write succeeds and the passage is stored and acknowledged once.
TEST_F(MachineTest, WriteBackOfALockedRecordIsRetriedSpacedOverSeconds) {
  h_.db.update_results = {-3, -3};
  h_.Receive(test::V());
  h_.Receive(test::W());
  ASSERT_EQ(h_.db.update_times.size(), 1u);  // the first attempt, and a wait
  EXPECT_TRUE(h_.db.passages.empty());
  h_.Advance(999);
  EXPECT_EQ(h_.db.update_times.size(), 1u);
  h_.Advance(1);
  ASSERT_EQ(h_.db.update_times.size(), 2u);
  h_.Advance(1000);
  ASSERT_EQ(h_.db.update_times.size(), 3u);
  EXPECT_EQ(h_.db.update_times[2] - h_.db.update_times[0], 2000);
  EXPECT_EQ(h_.db.updates.size(), 1u);
  EXPECT_EQ(h_.db.passages.size(), 1u);
  EXPECT_EQ(h_.link.SentCount('Z'), 1);
  EXPECT_TRUE(h_.db.notices.empty());
}

// Five attempts spread over four seconds all refused: the passage is still stored and
// answered, then notice 35 (0xCB) and the warm start follow.
TEST_F(MachineTest, WriteBackGivenUpStillStoresThePassage) {
  h_.db.update_results = {-3, -3, -3, -3, -3};
  h_.Receive(test::V());
  h_.Receive(test::W());
  for (int i = 0; i < 4; ++i) h_.Advance(1000);
  EXPECT_EQ(h_.db.update_times.size(), 5u);
  EXPECT_TRUE(h_.db.updates.empty());
  ASSERT_EQ(h_.db.passages.size(), 1u);
  EXPECT_EQ(h_.link.SentCount('Z'), 1);
  ASSERT_EQ(h_.db.notices.size(), 1u);
  EXPECT_EQ(h_.db.notices[0].substr(15, 3), "351");
  EXPECT_EQ(h_.t().event_code.load(), 0xCB);
  EXPECT_TRUE(h_.t().ending());
}

// The person's consultation keeps failing (the database is out): the fifth failure gives it
// up with notice 28 and the warm start. When the notice cannot be written either, the
// consultation ends as one whose retries are spent: the terminal is answered with the
// refusal (status 3) and keeps its connection, instead of waiting for an answer that never
// comes.
TEST_F(MachineTest, ConsultationGivenUpWarmStartsOrIsRefusedWhenNoNoticeCanBeWritten) {
  struct Case {
    const char* what;
    int32_t notice_result;
    bool refused;
  };
  for (const Case& c : {Case{"notice written", 0, false}, Case{"notice not written", -1, true}}) {
    SCOPED_TRACE(c.what);
    MachineHarness h;
    h.Start();
    h.db.person_result = -1;
    h.db.notice_result = c.notice_result;
    h.Receive(test::V());
    EXPECT_EQ(h.log.Count("Consulta da matricula 000100000001 = -1"), 5);
    EXPECT_EQ(h.t().event_code.load(), 0x80);
    if (c.refused) {
      ASSERT_EQ(h.link.sent.size(), 1u);
      EXPECT_EQ(Hex(h.link.sent[0]), "59 03 80 00 00 ");
      EXPECT_EQ(h.link.closes, 0);
      EXPECT_FALSE(h.t().ending());
      EXPECT_TRUE(h.t().consulta_exchange.expecting);  // its W is awaited
      EXPECT_TRUE(h.db.notices.empty());
    } else {
      EXPECT_TRUE(h.link.sent.empty());
      ASSERT_EQ(h.db.notices.size(), 1u);
      EXPECT_EQ(h.db.notices[0].substr(15, 3), "281");
      EXPECT_EQ(h.link.closes, 1);
      EXPECT_TRUE(h.t().ending());
    }
  }
}

// An action that comes while a W is awaited waits until the consultation ends: the W is
// stored with the credential of its own request and the record is updated; then the
// waiting action is taken up.
TEST_F(MachineTest, ActionDuringAConsultationWaitsForItsEnd) {
  h_.Receive(test::V());
  h_.Receive(test::O());  // an upload while the W is awaited
  EXPECT_TRUE(h_.db.passages.empty());
  EXPECT_TRUE(h_.log.Has("Sobrepos"));
  EXPECT_EQ(h_.link.SentCount('Z'), 0);
  h_.Receive(test::W());
  ASSERT_EQ(h_.db.updates.size(), 1u);
  EXPECT_EQ(h_.db.updates[0].substr(0, 12), "000100000001");
  ASSERT_EQ(h_.db.passages.size(), 2u);
  EXPECT_EQ(h_.db.passages[0].substr(0, 12), "000100000001");  // the W's passage first
  EXPECT_EQ(h_.db.passages[0].substr(12, 10), "0406241000");
  EXPECT_EQ(h_.db.passages[1].substr(12, 10), "0506241730");  // then the upload
  EXPECT_EQ(h_.link.SentCount('Z'), 2);
  EXPECT_TRUE(h_.log.Has("ContinuaConsulta"));
  EXPECT_FALSE(h_.t().consultation_active);
}

// Several frames on one channel before the thread reads any (one TCP write): each is
// handled once, in order, and answered.
TEST_F(MachineTest, BurstOfUploadsIsHandledOnceEachInOrder) {
  h_.Arrive(test::O(17, 0x30));
  h_.Arrive(test::O(17, 0x31));
  h_.Arrive(test::O(17, 0x32));
  h_.Pump();
  ASSERT_EQ(h_.db.passages.size(), 3u);
  EXPECT_EQ(h_.db.passages[0].substr(18, 4), "1730");
  EXPECT_EQ(h_.db.passages[1].substr(18, 4), "1731");
  EXPECT_EQ(h_.db.passages[2].substr(18, 4), "1732");
  EXPECT_EQ(h_.link.SentCount('Z'), 3);
  EXPECT_EQ(h_.link.PendingFrames(Channel::kAcao), 0u);
}

// Answers nobody waits for: a command answer at rest and a W without a consultation are
// logged and dropped; nothing is recorded and nothing is sent.
TEST_F(MachineTest, AnswersNobodyWaitsForAreDroppedAtRest) {
  h_.Receive({'Z'});
  h_.Receive({'.'});
  h_.Receive(test::W());
  EXPECT_EQ(h_.log.CountPrefix("Resposta de comando descartada: nenhum comando a espera"), 2);
  EXPECT_EQ(h_.log.CountPrefix("Resposta descartada: nenhuma consulta a espera"), 1);
  EXPECT_TRUE(h_.db.notices.empty());
  EXPECT_TRUE(h_.db.passages.empty());
  EXPECT_TRUE(h_.link.sent.empty());
  EXPECT_FALSE(h_.log.Has("WaitRxComando"));
  EXPECT_FALSE(h_.log.Has("AnaliseAcaoNodar"));
  // The terminal is served as before.
  h_.Receive(test::V());
  EXPECT_EQ(h_.link.SentCount('Y'), 1);
}

// Without the terminal's answer to the initialisation and with a database that takes no
// notice, the terminal is not left in service half started: it is warm-started.
TEST(InitialisationTest, GiveUpWhoseNoticeCannotBeWrittenStillWarmStarts) {
  MachineHarness h;
  h.db.notice_result = -1;
  ASSERT_TRUE(h.t().Begin(h.queue));
  h.Pump();
  for (int i = 0; i < 5; ++i) h.Receive({'x'});  // five wrong answers
  EXPECT_TRUE(h.t().ending()) << h.Lines();
  EXPECT_EQ(h.link.closes, 1);
  EXPECT_EQ(h.t().event_code.load(), 0xAD);
  EXPECT_TRUE(h.log.HasPrefix("Aviso 14 nao gravado, nt = 0"));
}

// A terminal that never answers the initialisation is ended by the command timer: the
// failed command is recorded, then the terminal is warm-started.
TEST(InitialisationTest, SilentTerminalIsEndedByTheCommandTimer) {
  MachineHarness h;
  ASSERT_TRUE(h.t().Begin(h.queue));
  h.Pump();
  EXPECT_TRUE(h.link.in_service);
  h.Advance(30000);
  EXPECT_TRUE(h.log.InOrder({"AbortaComando...", "EnvRespNovell"}));
  EXPECT_TRUE(h.t().ending());
  EXPECT_EQ(h.t().event_code.load(), 0xAB);
}

}  // namespace
}  // namespace vonel
