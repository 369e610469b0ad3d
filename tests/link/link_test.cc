// The terminal link end to end: the real server on a scratch database, simulated
// terminals on 127.0.0.x talking to it over real sockets.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pg_fixture.h"
#include "tests/support/server_fixture.h"
#include "tools/nodar-sim/nodar_sim.h"

namespace vonel {
namespace {

using sim::Frame;
using sim::InitAnswer;
using sim::Terminal;

int Count(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

using testproc::WaitFor;

sim::Options At(const testproc::VonelServer& server, const std::string& local,
                InitAnswer init = InitAnswer::kRight) {
  sim::Options o;
  o.port = server.port();
  o.local = local;
  o.init = init;
  return o;
}

class LinkTest : public ::testing::Test {
 protected:
  // The logon gate lets a logon through at once (TEMPOSEMAF 0): tests connect terminals
  // faster than the default spacing of 5 seconds would allow.
  void Start(std::vector<std::string> params = {}, std::vector<std::string> args = {}) {
    params.insert(params.begin(), "TEMPOSEMAF=0");
    server_ = std::make_unique<testproc::VonelServer>(db_.uri(), params, args);
  }
  std::string Out() { return server_->process().output(); }
  bool Wait(const std::string& text, int timeout_ms = 5000) {
    return server_->WaitForOutput(text, timeout_ms);
  }
  bool WaitEvent(const std::string& text, int timeout_ms = 5000) {
    return WaitFor([&] { return Contains(server_->events(), text); }, timeout_ms);
  }
  // Every terminal thread has ended (and its slot may be handed out again).
  bool AllThreadsEnded(int timeout_ms = 10000) {
    return WaitFor(
        [&] {
          std::string out = Out();
          return Count(out, "Parametro recebido->Nodar ") == Count(out, "Processo do nodar ");
        },
        timeout_ms);
  }

  void TearDown() override {
    if (HasFailure() && server_) std::cout << "---- server output:\n" << Out();
  }

  pgtest::ScratchDb db_;
  std::unique_ptr<testproc::VonelServer> server_;
};

TEST_F(LinkTest, TerminalRegistersIsInitialisedAndItsFramesAreRoutedOnlyInService) {
  Start();
  Terminal t(At(*server_, "127.0.0.5"));
  ASSERT_TRUE(t.Connect());
  // The registration and a first data frame in one write: the data frame reaches the
  // server before the terminal thread can have attached to the database.
  std::vector<uint8_t> both =
      sim::BuildFrame(1, {'N', 'O', 'D', 'A', 'R', '1', ' ', '1', '2', '7', '.', '0',
                          '0', '0', '.', '0', '0', '0', '.', '0', '0', '5', 0});
  std::vector<uint8_t> early = sim::BuildFrame(7, {'V', 1, 2, 3});
  both.insert(both.end(), early.begin(), early.end());
  ASSERT_TRUE(t.SendRaw(both));

  std::string why;
  ASSERT_TRUE(t.Initialise(5000, &why)) << why;
  ASSERT_TRUE(Wait("fim ok de inicializacao nt= 0, total nodars = 1")) << Out();
  std::string out = Out();
  EXPECT_TRUE(Contains(out, "!!!!!!!!Indice Encontrado -> 0 !!!!!!!"));
  EXPECT_TRUE(Contains(out, "End Nodar -> 127.000.000.005\n"));
  EXPECT_TRUE(Contains(out, "TipoNodar Nodar -> 1\n"));
  EXPECT_TRUE(Contains(out, "Recebeu mensagem em situacao de nao conctado ao BD\n")) << out;
  EXPECT_TRUE(Contains(out, "\n 56 01 02 03\n")) << out;
  EXPECT_TRUE(Contains(out, "Parametro recebido->Nodar  0 Arl 2"));
  EXPECT_TRUE(Contains(out, "Conectado a Base de Dados"));
  EXPECT_TRUE(Contains(out, "InicTerm\nPtxStringComando\n"));
  EXPECT_TRUE(Contains(out, "Enviou: 0\n 2E\n"));  // the terminal thread waits meanwhile
  EXPECT_TRUE(Wait("Recebeu TCP/IP  RespComando\n"));
  EXPECT_FALSE(Contains(out, "Recebeu TCP/IP V, O, I, E ou T"));

  // In service now: an action is routed to the action buffer and the terminal thread.
  ASSERT_TRUE(t.SendData({'V', 9, 8}));
  ASSERT_TRUE(Wait("Mensagem consulta Term 127.000.000.005 - 0")) << Out();
  EXPECT_TRUE(Wait("Recebeu TCP/IP V, O, I, E ou T\n"));
  EXPECT_TRUE(Wait("\n 56 09 08\n"));
  // The terminal thread has done with the action: its lines cannot fall between the
  // main thread's lines of the close below.
  ASSERT_TRUE(Wait("Buffer Vazio\nEstRepouso\n")) << Out();

  t.Close();
  ASSERT_TRUE(Wait("Vai Desconectar  i = 0 ?????")) << Out();
  out = Out();
  EXPECT_TRUE(Contains(out, "VALOR DE K = 0\nCONNECTEDSOCKETS (STATUS) = 5\n"));
  EXPECT_TRUE(Contains(out, "Recebeu FD_CLOSE!!! lparam 32 k = 0"));
  std::string events = server_->events();
  EXPECT_TRUE(Contains(events, "4 113 Terminal 127.000.000.005-0 -  Inicio de Conexao.")) << events;
  EXPECT_TRUE(Contains(events, "1 210 Recebeu mensagem em situacao de nao conctado ao BD ."));
  EXPECT_TRUE(Contains(events, "4 165 Terminal 127.000.000.005-0 -  Fim de Conexao do terminal."));
}

TEST_F(LinkTest, RegistrationOfType10AndAnAddressOtherThanThePeers) {
  Start();
  sim::Options o = At(*server_, "127.0.0.6");
  o.type = 10;
  Terminal ten(o);
  std::string why;
  ASSERT_TRUE(ten.StartUp(5000, &why)) << why;
  ASSERT_TRUE(Wait("TipoNodar Nodar -> 10")) << Out();

  // Claiming another terminal's address is refused and does not disturb that terminal.
  sim::Options liar = At(*server_, "127.0.0.7");
  liar.address = "127.000.000.006";
  Terminal l(liar);
  ASSERT_TRUE(l.Connect());
  ASSERT_TRUE(l.Register());
  EXPECT_TRUE(l.WaitClosed(5000));
  EXPECT_TRUE(
      Wait("Registro recusado: endereco 127.000.000.006 na conexao de "
           "127.000.000.007, indice 1"))
      << Out();
  EXPECT_TRUE(ten.SendData({'V', 1}));
  EXPECT_TRUE(Wait("Mensagem consulta Term 127.000.000.006 - 0")) << Out();
  EXPECT_FALSE(ten.closed());
  // The server ends cleanly with a terminal still connected.
  EXPECT_EQ(server_->Stop(), 0);
  EXPECT_TRUE(ten.WaitClosed(5000));
}

TEST_F(LinkTest, AddressTranslationAllowsAnotherAddress) {
  Start({"IPNAT=1"});
  sim::Options o = At(*server_, "127.0.0.8");
  o.address = "10.1.20.5";
  Terminal t(o);
  std::string why;
  ASSERT_TRUE(t.StartUp(5000, &why)) << why;
  ASSERT_TRUE(Wait("fim ok de inicializacao nt= 0")) << Out();
  EXPECT_TRUE(Contains(Out(), "End Nodar -> 010.001.020.005"));
}

TEST_F(LinkTest, ThirdTerminalBeyondTheLimitIsRefusedWithTheReply) {
  Start({"NNODARS=2"});
  Terminal a(At(*server_, "127.0.0.5")), b(At(*server_, "127.0.0.6"));
  std::string why;
  ASSERT_TRUE(a.StartUp(5000, &why)) << why;
  ASSERT_TRUE(b.StartUp(5000, &why)) << why;
  Terminal c(At(*server_, "127.0.0.7"));
  ASSERT_TRUE(c.Connect());
  Frame f;
  ASSERT_TRUE(c.ReadFrame(&f, 5000));
  EXPECT_EQ(f.type, 2);
  EXPECT_EQ(f.data.size(), 22u);  // 28 bytes with the header
  EXPECT_EQ(std::string(f.data.begin(), f.data.end()), std::string("Connectado ao HOST!!!", 22));
  EXPECT_TRUE(c.WaitClosed(5000));
  EXPECT_TRUE(Wait("Atingiu qtde. maxima de nodars "));
  EXPECT_TRUE(WaitEvent("1 191 Atingiu qtde. maxima de nodars  ."));

  // When one leaves, the third gets in.
  a.Close();
  ASSERT_TRUE(Wait("Vai Desconectar  i = 0 ?????")) << Out();
  ASSERT_TRUE(c.StartUp(5000, &why)) << why;
}

TEST_F(LinkTest, ConnectionsThatEndBeforeRegisteringDoNotUseUpTheLimit) {
  Start({"NNODARS=2"});
  // A connection closed before it registers, and one whose registration is refused: each
  // slot is given back, and with it its place under the limit.
  for (int i = 0; i < 3; ++i) {
    Terminal probe(At(*server_, "127.0.0.30"));
    ASSERT_TRUE(probe.Connect());
    ASSERT_TRUE(Wait("!!!!!!!!Indice Encontrado -> 0 !!!!!!!")) << Out();
    probe.Close();
    ASSERT_TRUE(WaitFor([&] { return Count(Out(), "APOS IF, em FD_CLOSE") == i + 1; }, 5000))
        << Out();
  }
  sim::Options liar = At(*server_, "127.0.0.31");
  liar.address = "127.000.000.032";
  Terminal refused(liar);
  ASSERT_TRUE(refused.Connect());
  ASSERT_TRUE(refused.Register());
  EXPECT_TRUE(refused.WaitClosed(5000));
  ASSERT_TRUE(Wait("Registro recusado: endereco 127.000.000.032")) << Out();

  Terminal a(At(*server_, "127.0.0.33")), b(At(*server_, "127.0.0.34"));
  std::string why;
  ASSERT_TRUE(a.StartUp(5000, &why)) << why << Out();
  ASSERT_TRUE(b.StartUp(5000, &why)) << why << Out();
  EXPECT_FALSE(Contains(Out(), "Atingiu qtde. maxima de nodars"));
}

TEST_F(LinkTest, SilentConnectionsAtTheLimitAreFreedOnceStale) {
  Start({"NNODARS=2"});
  auto accepted = std::chrono::steady_clock::now();
  Terminal s1(At(*server_, "127.0.0.35")), s2(At(*server_, "127.0.0.36"));
  ASSERT_TRUE(s1.Connect());
  ASSERT_TRUE(s2.Connect());
  ASSERT_TRUE(Wait("!!!!!!!!Indice Encontrado -> 1 !!!!!!!")) << Out();

  // Within the 3 seconds they hold the two places.
  Terminal early(At(*server_, "127.0.0.37"));
  ASSERT_TRUE(early.Connect());
  EXPECT_TRUE(early.WaitClosed(5000));
  ASSERT_TRUE(Wait("Atingiu qtde. maxima de nodars ")) << Out();

  // Once stale they give way to a terminal that registers.
  std::this_thread::sleep_until(accepted + std::chrono::milliseconds(3300));
  Terminal late(At(*server_, "127.0.0.38"));
  std::string why;
  ASSERT_TRUE(late.StartUp(5000, &why)) << why << Out();
  EXPECT_TRUE(s1.WaitClosed(2000));
  EXPECT_TRUE(s2.WaitClosed(2000));
}

TEST_F(LinkTest, ReconnectWhileConnectedDropsBothAndTheNextAttemptSucceeds) {
  Start();
  Terminal first(At(*server_, "127.0.0.9"));
  std::string why;
  ASSERT_TRUE(first.StartUp(5000, &why)) << why;
  ASSERT_TRUE(Wait("fim ok de inicializacao nt= 0")) << Out();

  Terminal second(At(*server_, "127.0.0.9"));
  ASSERT_TRUE(second.Connect());
  Frame f;
  ASSERT_TRUE(second.ReadFrame(&f, 5000));
  EXPECT_EQ(f.type, 2);
  EXPECT_TRUE(second.WaitClosed(5000));
  EXPECT_TRUE(first.WaitClosed(5000));
  EXPECT_TRUE(Wait("CONEXAO    RECUSADA   !!!!!!!")) << Out();
  EXPECT_TRUE(WaitEvent("4 190 Dupla Conexão!!! Ip 127.000.000.009, ind_ant = 0, ind_novo = 1 ."))
      << server_->events();
  ASSERT_TRUE(AllThreadsEnded()) << Out();

  Terminal third(At(*server_, "127.0.0.9"));
  ASSERT_TRUE(third.StartUp(5000, &why)) << why;
  EXPECT_TRUE(Wait("fim ok de inicializacao nt= 0, total nodars = 1")) << Out();
}

TEST_F(LinkTest, ConnectionThatNeverRegistersTurnsStaleAfterThreeSeconds) {
  // Three seconds of the link, measured on the monotonic clock: 300 ms here.
  Start({}, {"--link-second-ms=100"});
  auto accepted = std::chrono::steady_clock::now();
  Terminal silent(At(*server_, "127.0.0.10"));
  ASSERT_TRUE(silent.Connect());
  ASSERT_TRUE(Wait("!!!!!!!!Indice Encontrado -> 0 !!!!!!!")) << Out();

  // A connection within the 3 seconds leaves it alone.
  Terminal early(At(*server_, "127.0.0.11"));
  std::string why;
  ASSERT_TRUE(early.StartUp(5000, &why)) << why;
  EXPECT_FALSE(silent.WaitClosed(100));

  // The first connection accepted after the 3 seconds frees it.
  std::this_thread::sleep_until(accepted + std::chrono::milliseconds(330));
  Terminal late(At(*server_, "127.0.0.12"));
  ASSERT_TRUE(late.StartUp(5000, &why)) << why;
  EXPECT_TRUE(silent.WaitClosed(2000));
  EXPECT_TRUE(Wait("fim ok de inicializacao nt= 2, total nodars = 2")) << Out();
  // The freed slot is the first handed out again.
  Terminal next(At(*server_, "127.0.0.19"));
  ASSERT_TRUE(next.StartUp(5000, &why)) << why;
  EXPECT_TRUE(Wait("fim ok de inicializacao nt= 0, total nodars = 3")) << Out();
}

TEST_F(LinkTest, FiveWrongInitialisationAnswersWarmStartTheTerminal) {
  Start();
  Terminal t(At(*server_, "127.0.0.13", InitAnswer::kWrong));
  std::string why;
  ASSERT_TRUE(t.StartUp(5000, &why)) << why;  // the first wrong answer is sent
  int answers = 1;
  // One answer in flight at a time: the next goes once the server waits again.
  while (!t.WaitClosed(1) && answers < 10) {
    ASSERT_TRUE(
        WaitFor([&] { return Count(Out(), "RecebeDadosInic") > answers || t.WaitClosed(1); }, 5000))
        << Out();
    if (t.closed()) break;
    ASSERT_TRUE(t.SendData({'!'}));
    ++answers;
  }
  EXPECT_TRUE(t.WaitClosed(5000));
  EXPECT_EQ(answers, 5);
  ASSERT_TRUE(Wait("Estou aqui em warm_start !!!!!!!!!!")) << Out();
  std::string out = Out();
  EXPECT_TRUE(Contains(out, "\nAvisaCpbbComando\n")) << out;
  EXPECT_TRUE(Contains(out, "\nAvisoAoCpbbComando\n")) << out;
  EXPECT_TRUE(Contains(out, "Ocorreu warm start no nodar 127.000.000.013 cod warm=ADh ")) << out;
  EXPECT_TRUE(
      WaitEvent("1 173 Terminal 127.000.000.013-0 -  Numero de tentativas de receber "
                "resposta para inicializacao atingiu o maximo."))
      << server_->events();
  EXPECT_EQ(db_.QueryValue("SELECT count(*) FROM cp_bn WHERE end_ip = '127.000.000.013'"
                           " AND codigo = '14' AND tipo = '1'"),
            std::string("1"));
  ASSERT_TRUE(AllThreadsEnded()) << Out();

  // It reconnects as a new connection, with a thread of its own.
  Terminal again(At(*server_, "127.0.0.13"));
  ASSERT_TRUE(again.StartUp(5000, &why)) << why;
  EXPECT_TRUE(Wait("fim ok de inicializacao nt= 0, total nodars = 1")) << Out();
  EXPECT_EQ(Count(Out(), "Parametro recebido->Nodar  0 Arl 2"), 2);
}

// Answers on the command channel that no command waits for (after the initialisation)
// are logged and dropped: no command is recorded as failed, and a healthy terminal is not
// warm-started however many come. Checked after the command timer would have run out.
TEST_F(LinkTest, StrayCommandAnswersAfterTheInitialisationChangeNothing) {
  Start({}, {"--link-second-ms=20"});  // the 30-second command timer runs 0.6 s
  Terminal t(At(*server_, "127.0.0.15"));
  std::string why;
  ASSERT_TRUE(t.StartUp(5000, &why)) << why;
  ASSERT_TRUE(Wait("fim ok de inicializacao nt= 0, total nodars = 1")) << Out();
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(t.SendData({'Z'}));
  ASSERT_TRUE(WaitFor(
      [&] { return Count(Out(), "Resposta de comando descartada: nenhum comando a espera") == 6; },
      5000))
      << Out();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_FALSE(t.WaitClosed(100));
  const std::string out = Out();
  EXPECT_FALSE(Contains(out, "WaitRxComando\nRecebeDadosInic")) << out;
  EXPECT_FALSE(Contains(out, "AvisaCpbbComando")) << out;
  EXPECT_FALSE(Contains(out, "Ocorreu warm start")) << out;
  EXPECT_EQ(db_.QueryValue("SELECT count(*) FROM cp_bn"), std::string("0"));
}

TEST_F(LinkTest, SilentTerminalIsWarmStartedWhenTheCommandTimerEnds) {
  // One link second is 20 ms here: the 30-second command timer runs 0.6 s.
  Start({}, {"--link-second-ms=20"});
  Terminal t(At(*server_, "127.0.0.14", InitAnswer::kSilent));
  std::string why;
  ASSERT_TRUE(t.StartUp(5000, &why)) << why;
  EXPECT_TRUE(t.WaitClosed(10000));
  ASSERT_TRUE(Wait("Estou aqui em warm_start !!!!!!!!!!")) << Out();
  std::string out = Out();
  EXPECT_TRUE(Contains(out, "Ocorreu Timeout idEvent 1101 Ender-> ")) << out;
  EXPECT_TRUE(Contains(out, "AbortaComando...\n")) << out;
  EXPECT_TRUE(Contains(out, " >status Comando :33\n >status Aviso   :39\n")) << out;
  EXPECT_TRUE(Contains(out, "Ocorreu warm start no nodar 127.000.000.014 cod warm=ABh ")) << out;
  EXPECT_TRUE(WaitEvent("1 171 Terminal 127.000.000.014-0 -  Ocorreu timeout"))
      << server_->events();
  EXPECT_EQ(db_.QueryValue("SELECT count(*) FROM cp_bn WHERE end_ip = '127.000.000.014'"
                           " AND codigo = '19' AND tipo = '9'"),
            std::string("1"));
  ASSERT_TRUE(AllThreadsEnded()) << Out();

  Terminal again(At(*server_, "127.0.0.14"));
  ASSERT_TRUE(again.StartUp(5000, &why)) << why;
  EXPECT_TRUE(Wait("fim ok de inicializacao nt= 0, total nodars = 1")) << Out();
  // Answered, it stays connected well past the command timer.
  EXPECT_FALSE(again.WaitClosed(1500));
}

TEST_F(LinkTest, TerminalStalledHalfWayThroughAFrameDelaysNobody) {
  Start();
  Terminal stalled(At(*server_, "127.0.0.15"));
  ASSERT_TRUE(stalled.Connect());
  std::vector<uint8_t> registration =
      sim::BuildFrame(1, {'N', 'O', 'D', 'A', 'R', '1', ' ', '1', '2', '7', '.', '0',
                          '0', '0', '.', '0', '0', '0', '.', '0', '1', '5', 0});
  ASSERT_TRUE(stalled.SendRaw({registration.begin(), registration.begin() + 3}));

  Terminal other(At(*server_, "127.0.0.16"));
  std::string why;
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(other.StartUp(5000, &why)) << why;
  ASSERT_TRUE(Wait("fim ok de inicializacao nt= 1, total nodars = 1")) << Out();
  std::cout << "initialisation beside a stalled frame took "
            << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
            << " s\n";

  // The rest of the frame completes it: the stalled terminal is served too.
  ASSERT_TRUE(stalled.SendRaw({registration.begin() + 3, registration.end()}));
  ASSERT_TRUE(stalled.Initialise(5000, &why)) << why;
  EXPECT_TRUE(Wait("fim ok de inicializacao nt= 0, total nodars = 2")) << Out();

  // An in-service terminal that stops in the middle of a data frame and then goes away:
  // the frame is dropped, the connection ends as any other.
  std::vector<uint8_t> half = sim::BuildFrame(7, {'V', 1, 2, 3, 4});
  ASSERT_TRUE(stalled.SendRaw({half.begin(), half.begin() + 8}));
  stalled.Close();
  ASSERT_TRUE(Wait("Vai Desconectar  i = 0 ?????")) << Out();
  EXPECT_FALSE(Contains(Out(), " 56 01 02"));
}

// The server runs out of descriptors: the connections it cannot take wait in the queue
// without the listening socket spinning the main loop, and are taken once there is room.
TEST_F(LinkTest, ConnectionsBeyondTheDescriptorLimitWaitWithoutSpinning) {
  Start();
  Terminal first(At(*server_, "127.0.0.40"));
  std::string why;
  ASSERT_TRUE(first.StartUp(5000, &why)) << why;
  ASSERT_TRUE(Wait("fim ok de inicializacao nt= 0")) << Out();
  // Room for two more descriptors.
  const pid_t pid = server_->process().pid();
  int open_fds = 0;
  if (DIR* d = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str())) {
    while (readdir(d) != nullptr) ++open_fds;
    closedir(d);
  }
  ASSERT_GT(open_fds, 2);
  rlimit limit{};
  ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, nullptr, &limit), 0);
  limit.rlim_cur = static_cast<rlim_t>(open_fds - 2 + 2);  // less "." and ".."
  ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &limit, nullptr), 0);

  std::vector<std::unique_ptr<Terminal>> crowd;
  for (int i = 0; i < 6; ++i) {
    crowd.push_back(std::make_unique<Terminal>(At(*server_, "127.0.0." + std::to_string(41 + i))));
    ASSERT_TRUE(crowd.back()->Connect());
  }
  ASSERT_TRUE(Wait("falha em addrlen, retornando ")) << Out();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_LE(Count(Out(), "falha em addrlen, retornando "), 2) << Out().substr(0, 4000);
  // The main loop goes on serving the terminal in service.
  EXPECT_TRUE(first.SendData({'V', 1}));
  EXPECT_TRUE(Wait("Mensagem consulta Term 127.000.000.040 - 0")) << Out().substr(0, 4000);

  limit.rlim_cur = limit.rlim_max;
  ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &limit, nullptr), 0);
  EXPECT_TRUE(WaitFor([&] { return Count(Out(), "!!!!!!!!Indice Encontrado") == 7; }, 5000))
      << Out().substr(0, 4000);
}

TEST_F(LinkTest, MalformedFramesAreDroppedAndAPersistentSenderIsClosed) {
  Start();
  Terminal t(At(*server_, "127.0.0.17"));
  std::string why;
  ASSERT_TRUE(t.StartUp(5000, &why)) << why;
  ASSERT_TRUE(Wait("fim ok de inicializacao nt= 0")) << Out();

  ASSERT_TRUE(t.SendRaw({0xCC, 0, 5, 0, 7, 0}));  // total below 6
  ASSERT_TRUE(t.SendData(std::vector<uint8_t>(1025, 'V')));
  ASSERT_TRUE(t.SendFrame(8, {'x'}));
  ASSERT_TRUE(t.SendFrame(5, {'y'}));  // ignored without a word
  ASSERT_TRUE(t.SendData({'V', 7}));   // a good frame: routed
  ASSERT_TRUE(Wait("Mensagem consulta Term 127.000.000.017 - 0")) << Out();
  std::string out = Out();
  EXPECT_TRUE(Contains(out, "Quadro descartado: tamanho total 5, indice 0")) << out;
  EXPECT_TRUE(Contains(out, "Mensagem descartada: 1025 bytes excedem o buffer, indice 0")) << out;
  EXPECT_TRUE(Contains(out, "Mensagem Inválida!!! 1 bytes Acao = x")) << out;
  EXPECT_FALSE(Contains(out, "Acao = y"));
  EXPECT_FALSE(t.closed());

  std::vector<uint8_t> garbage;
  for (int i = 0; i < 10; ++i) garbage.insert(garbage.end(), {0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
  ASSERT_TRUE(t.SendRaw(garbage));
  EXPECT_TRUE(t.WaitClosed(5000));
  EXPECT_TRUE(Wait("Conexao encerrada: 10 quadros invalidos seguidos, indice 0")) << Out();
  ASSERT_TRUE(AllThreadsEnded()) << Out();

  // A registration text of 32 characters is refused.
  Terminal longer(At(*server_, "127.0.0.18"));
  ASSERT_TRUE(longer.Connect());
  ASSERT_TRUE(longer.SendFrame(1, std::vector<uint8_t>(32, 'a')));
  EXPECT_TRUE(Wait("Registro descartado: texto com mais de 31 caracteres, indice 0")) << Out();
}

TEST_F(LinkTest, BlockingDescriptionsAreReadOnAttachUntilOneIsMissing) {
  db_.Exec(
      "DELETE FROM bloqueio_info;"
      "INSERT INTO bloqueio_info (nome, posicao, tamanho) VALUES ('SAD', 1, 4), ('TIPO', 5, 1)");
  Start({"BLOQST=1"});
  const std::string kReading = "Vou ler informacoes de bloqueios ";
  std::string why;
  Terminal a(At(*server_, "127.0.0.20"));
  ASSERT_TRUE(a.StartUp(5000, &why)) << why;
  Terminal b(At(*server_, "127.0.0.21"));
  ASSERT_TRUE(b.StartUp(5000, &why)) << why;
  ASSERT_TRUE(WaitFor([&] { return Count(Out(), "fim ok de inicializacao") == 2; }, 5000));
  EXPECT_EQ(Count(Out(), kReading), 2);

  // Without the TIPO description the mode goes off for every later terminal.
  db_.Exec("DELETE FROM bloqueio_info WHERE nome = 'TIPO'");
  Terminal c(At(*server_, "127.0.0.22"));
  ASSERT_TRUE(c.StartUp(5000, &why)) << why;
  Terminal d(At(*server_, "127.0.0.23"));
  ASSERT_TRUE(d.StartUp(5000, &why)) << why;
  ASSERT_TRUE(WaitFor([&] { return Count(Out(), "fim ok de inicializacao") == 4; }, 5000));
  EXPECT_EQ(Count(Out(), kReading), 3);
}

TEST_F(LinkTest, TwoHundredTerminalsReachServiceAndLeaveNothingBehind) {
  Start({"NNODARS=200", "NSEMAF=20", "TEMPOSEMAF=0", "NCONBD=20"});
  const auto& env = pgtest::RequirePgEnv();
  auto main_sessions = [&] {
    return db_.QueryValue(
        "SELECT count(*) FROM pg_stat_activity WHERE datname = "
        "current_database() AND usename = '" +
        env.main_user + "'");
  };
  for (int wave = 0; wave < 2; ++wave) {
    sim::FleetOptions fo;
    fo.base = At(*server_, "");
    fo.count = 200;
    fo.first_local = "127.0.1.1";
    fo.deadline_ms = 60000;
    fo.max_starting = 30;
    sim::Fleet fleet(fo);
    auto start = std::chrono::steady_clock::now();
    sim::FleetResult r = fleet.Start();
    std::cout << "wave " << wave << ": " << r.in_service << " terminals in service after "
              << r.attempts << " attempts in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
              << " s\n";
    ASSERT_EQ(r.in_service, 200);
    ASSERT_TRUE(
        WaitFor([&] { return Count(Out(), "fim ok de inicializacao") == 200 * (wave + 1); }, 20000))
        << Count(Out(), "fim ok de inicializacao");
    EXPECT_NE(main_sessions(), std::string("0"));
    fleet.Stop();
    ASSERT_TRUE(AllThreadsEnded(30000)) << Count(Out(), "Parametro recebido->Nodar ") << " vs "
                                        << Count(Out(), "Processo do nodar ");
    EXPECT_TRUE(WaitFor([&] { return main_sessions() == std::string("0"); }, 10000));
  }
  std::string out = Out();
  // Every registered thread was told to quit by a close, and every slot was freed.
  EXPECT_EQ(Count(out, "Parametro recebido->Nodar  "),
            Count(out, "Recebeu FD_CLOSE!!!") + Count(out, "Recebeu MW_ENCERRA"));
  EXPECT_FALSE(Contains(out, "CONEXAO    RECUSADA"));
  EXPECT_FALSE(Contains(out, "Atingiu qtde. maxima de nodars"));
  EXPECT_FALSE(Contains(out, "TODOS"));
  EXPECT_EQ(server_->Stop(), 0);
}

}  // namespace
}  // namespace vonel
