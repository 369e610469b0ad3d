// The server's start-up and shutdown, run as a real process in a folder of its own.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/heartbeat.h"
#include "server/startup/startup.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/server_fixture.h"

namespace vonel {
namespace {

using testproc::Process;
using testproc::ProcessOptions;
using testproc::TempDir;

// Runs the server in `dir` until it ends by itself; returns the exit code.
int RunToEnd(const std::string& dir, Process** out = nullptr, int timeout_ms = 30000) {
  ProcessOptions options;
  options.program = testproc::VonelPath();
  options.cwd = dir;
  options.env = {"VONEL_EVENT_LOG=" + dir + "/events.log"};
  static std::unique_ptr<Process> keep;
  keep = std::make_unique<Process>(options);
  int code = keep->Wait(timeout_ms);
  if (out) *out = keep.get();
  return code;
}

bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

TEST(StartupTest, MissingParamFileStopsAfterFiveSecondsOfRetries) {
  TempDir dir;
  auto start = std::chrono::steady_clock::now();
  Process* p;
  EXPECT_EQ(RunToEnd(dir.path(), &p), kExitParam);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000));
  std::string early = testproc::ReadFile(dir.path() + "/MensVonel");
  EXPECT_EQ(early,
            "*** Inicio do Programa ***\r\n"
            "ERRO: Nao conseguiu abrir arquivo de parametros !!! \r\n"
            "*** ERRO em Param ***\r\n\x1a");
  std::string events = testproc::ReadFile(dir.path() + "/events.log");
  EXPECT_TRUE(Contains(events, "4 100 Programa Vonel Instalado *** Inicio do Programa ***. "));
  EXPECT_TRUE(Contains(events, "1 105 Erro na leitura do arquivo de parametros."));
}

// A stop asked while the start-up still waits for its parameter file ends the server at
// once, as a stop: the retries are not run out and no failure is reported.
TEST(StartupTest, SigtermDuringTheParameterFileRetriesEndsTheServerAsAStop) {
  TempDir dir;
  ProcessOptions options;
  options.program = testproc::VonelPath();
  options.cwd = dir.path();
  options.env = {"VONEL_EVENT_LOG=" + dir.path() + "/events.log"};
  Process p(options);
  ASSERT_TRUE(p.WaitForOutput("*** Inicio do Programa ***", 5000)) << p.output();
  p.Signal(SIGTERM);
  EXPECT_EQ(p.Wait(30000), 0);
  std::string early = testproc::ReadFile(dir.path() + "/MensVonel");
  EXPECT_FALSE(Contains(early, "*** ERRO em Param ***")) << early;
  EXPECT_TRUE(Contains(early, "*** Fim do Programa ***")) << early;
  EXPECT_FALSE(Contains(testproc::ReadFile(dir.path() + "/events.log"), " 105 ")) << early;
}

TEST(StartupTest, NegativeBlockingModeStopsButPositiveGoesOn) {
  struct Case {
    const char* bloqst;
    bool stops_at_param;
    int exit_code;
  };
  for (Case c : {Case{"200", true, kExitParam}, Case{"1", false, kExitFixedSession}}) {
    TempDir dir;
    // Nothing listens on port 1: a start-up that passes the parameters stops at the
    // first database session instead.
    testproc::WriteParamFile(
        dir.path(), {"ACESSO=postgresql://127.0.0.1:1/nada", std::string("BLOQST=") + c.bloqst});
    testproc::WriteUserCfg(dir.path());
    Process* p;
    EXPECT_EQ(RunToEnd(dir.path(), &p), c.exit_code) << c.bloqst;
    std::string early = testproc::ReadFile(dir.path() + "/MensVonel");
    EXPECT_EQ(Contains(early, "*** ERRO em Param ***"), c.stops_at_param) << early;
    EXPECT_EQ(Contains(early, "* ERRO Conexao Principal  sitcoletor *"), !c.stops_at_param)
        << early;
  }
}

TEST(StartupTest, UnreachableDatabaseEndsAtTheFirstFixedSession) {
  TempDir dir;
  testproc::WriteParamFile(dir.path(), {"ACESSO=postgresql://127.0.0.1:1/nada"});
  testproc::WriteUserCfg(dir.path());
  Process* p;
  EXPECT_EQ(RunToEnd(dir.path(), &p), kExitFixedSession);
  std::string early = testproc::ReadFile(dir.path() + "/MensVonel");
  EXPECT_TRUE(Contains(early, "causu >>> PROBLEMAS NA CONEXAO !!! :\r\n")) << early;
  EXPECT_TRUE(Contains(early, "* ERRO Conexao Principal  sitcoletor *\r\n")) << early;
  EXPECT_FALSE(Contains(early, "comandos e pendencias")) << early;
  std::string events = testproc::ReadFile(dir.path() + "/events.log");
  EXPECT_TRUE(Contains(events, "1 111 Erro em Conexao Principal")) << events;
  EXPECT_TRUE(Contains(events, "1 209 causu >>> PROBLEMAS NA CONEXAO !!! : .")) << events;
  EXPECT_EQ(testproc::MessageFileOf(dir.path()), "");  // never got that far
}

TEST(StartupTest, MissingCredentialFileFallsBackToBuiltInAccounts) {
  pgtest::ScratchDb db;
  TempDir dir;
  testproc::WriteParamFile(dir.path(), {"ACESSO=" + db.uri(), "USUARIO=NODAR", "CAUSU=CAUSU"});
  Process* p;
  // The built-in passwords are not the cluster's: the first logon is refused.
  EXPECT_EQ(RunToEnd(dir.path(), &p), kExitFixedSession);
  std::string early = testproc::ReadFile(dir.path() + "/MensVonel");
  EXPECT_TRUE(Contains(early, "* ERRO Inic.Variav BD *\r\n")) << early;
  EXPECT_TRUE(Contains(early, "* ERRO Conexao Principal  sitcoletor *")) << early;
  std::string events = testproc::ReadFile(dir.path() + "/events.log");
  EXPECT_TRUE(Contains(events, "2 118 Não encontrou user.cfg.")) << events;
}

// Each start-up failure that can be brought about from outside ends the process with its
// own non-zero code, after its line and event: whoever runs the server (by hand, from a
// script, through the watchdog's event 711) sees that it failed and where.
TEST(StartupTest, EveryStartUpFailureEndsWithANonZeroCode) {
  struct Case {
    const char* what;
    std::vector<std::string> params;
    int database_connection_limit;  // -1: none
    bool block_message_file;
    int exit_code;
    std::string line;
    std::string event;
  };
  const std::vector<Case> cases = {
      {"empty port",
       {"PORTA="},
       -1,
       false,
       kExitParam,
       "Param.txt: valor de PORTA invalido: \"\" (de 1 a 65535)",
       "1 105 "},
      {"port 0",
       {"PORTA=0"},
       -1,
       false,
       kExitParam,
       "Param.txt: valor de PORTA invalido: \"0\" (de 1 a 65535)",
       "1 105 "},
      {"port out of range",
       {"PORTA=65536"},
       -1,
       false,
       kExitParam,
       "Param.txt: valor de PORTA invalido: \"65536\" (de 1 a 65535)",
       "1 105 "},
      {"port with trailing garbage",
       {"PORTA=1365x"},
       -1,
       false,
       kExitParam,
       "Param.txt: valor de PORTA invalido: \"1365x\" (de 1 a 65535)",
       "1 105 "},
      // The database takes one session, then two: the second and the third fixed session
      // fail in turn.
      {"second fixed session",
       {},
       1,
       false,
       kExitFixedSession,
       "* ERRO Conexao Principal comandos e pendencias *",
       "1 111 "},
      {"third fixed session",
       {},
       2,
       false,
       kExitFixedSession,
       "* ERRO Conexao Principal digitais *",
       "1 111 "},
      {"message file", {}, -1, true, kExitMessageFile, "* ERRO ABERTURA ARQMENS *", "1 112 "},
      {"no terminal table",
       {"NNODARS=0"},
       -1,
       false,
       kExitNoTerminalPort,
       "*** ERRO sem tabela de conexoes (NNODARS 0) ***",
       "1 191 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pgtest::ScratchDb db;
    if (c.database_connection_limit >= 0) {
      pgtest::AdminExec("ALTER DATABASE " + pgtest::QuoteIdent(db.name()) + " CONNECTION LIMIT " +
                        std::to_string(c.database_connection_limit));
    }
    TempDir dir;
    std::vector<std::string> params = {"ACESSO=" + db.uri(), "DATABASE=VONEL",
                                       "USUARIO=" + pgtest::RequirePgEnv().main_user,
                                       "CAUSU=" + pgtest::RequirePgEnv().second_user,
                                       "PORTA=" + std::to_string(testproc::FreeTcpPort())};
    params.insert(params.end(), c.params.begin(), c.params.end());
    testproc::WriteParamFile(dir.path(), params);
    testproc::WriteUserCfg(dir.path());
    if (c.block_message_file) {
      // A folder under each name the message file could take in the next two minutes.
      const time_t now = time(nullptr);
      for (int s = 0; s < 120; ++s) {
        const time_t at = now + s;
        tm local{};
        localtime_r(&at, &local);
        char name[32];
        strftime(name, sizeof name, "MensVonel%H%M%S.log", &local);
        std::filesystem::create_directory(dir.path() + "/" + name);
      }
    }
    Process* p;
    EXPECT_EQ(RunToEnd(dir.path(), &p), c.exit_code) << p->output();
    EXPECT_TRUE(Contains(p->output(), c.line)) << p->output();
    EXPECT_TRUE(Contains(testproc::ReadFile(dir.path() + "/events.log"), c.event))
        << testproc::ReadFile(dir.path() + "/events.log");
  }
}

TEST(StartupTest, RunsListensBeatsAndEndsOnSigterm) {
  pgtest::ScratchDb db;
  const auto& env = pgtest::RequirePgEnv();
  int beat[2];
  ASSERT_EQ(pipe(beat), 0);
  fcntl(beat[0], F_SETFL, O_NONBLOCK);
  {
    testproc::VonelServer server(db.uri(), {}, {std::to_string(beat[1])});
    close(beat[1]);
    // Two heartbeats before the main loop runs: after the contexts and after the sessions.
    EXPECT_GE(DrainHeartbeats(beat[0]), 2);
    EXPECT_EQ(
        db.QueryValue("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                      " AND usename = 'CAUSU' AND application_name = 'VONEL'"),
        std::string("3"));

    // The listening socket takes connections on its port.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(server.port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);

    server.process().Signal(SIGHUP);  // refresh only
    usleep(200 * 1000);
    EXPECT_TRUE(server.process().running());

    EXPECT_EQ(server.Stop(), 0);
    std::string out = server.process().output();
    EXPECT_TRUE(Contains(out, "antes de postar. Valor de thread = " + std::to_string(beat[1])));
    EXPECT_TRUE(Contains(out, "Setou Timeout Servico Vonel"));
    EXPECT_TRUE(Contains(out, "*** Fim do Programa ***"));

    // The message file holds what followed its creation, byte-exact.
    std::string file = testproc::MessageFileOf(server.dir());
    EXPECT_EQ(file.rfind("Setou Timeout Servico Vonel\r\n===== Vonel V.18.14.00  =====\r\n", 0), 0u)
        << file;
    EXPECT_TRUE(file.ends_with("*** Fim do Programa ***\r\n\x1a")) << file;
    EXPECT_EQ(std::count(file.begin(), file.end(), '\x1a'), 1);
    // Only the server's own account reads its message files: frames are dumped there.
    for (const auto& e : std::filesystem::directory_iterator(server.dir())) {
      if (e.path().filename().string().rfind("MensVonel", 0) != 0) continue;
      EXPECT_EQ(e.status().permissions(),
                std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
          << e.path();
    }
    EXPECT_TRUE(
        Contains(server.events(), "4 101 Programa Vonel Encerrado *** Fim do Programa ***."));

    // No password shows anywhere.
    for (const std::string& text : {out, file, server.events()}) {
      EXPECT_FALSE(Contains(text, env.main_password));
      EXPECT_FALSE(Contains(text, env.second_password));
    }
  }
  close(beat[0]);
  EXPECT_EQ(db.QueryValue("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                          " AND usename = 'CAUSU'"),
            std::string("0"));
}

// A number at the end of the command line is the watchdog's pipe only when it is a pipe:
// a descriptor of anything else (here a file the server inherits) is never written to.
TEST(StartupTest, WatchdogNumberThatIsNoPipeIsLeftAlone) {
  pgtest::ScratchDb db;
  TempDir dir;
  const std::string path = dir.path() + "/not-a-pipe";
  int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  const int flags = fcntl(fd, F_GETFL);
  {
    testproc::VonelServer server(db.uri(), {}, {std::to_string(fd)});
    EXPECT_TRUE(server.WaitForOutput("Descritor " + std::to_string(fd) +
                                         " do vigilante nao e um pipe: nenhum batimento sera "
                                         "enviado",
                                     5000));
    EXPECT_FALSE(Contains(server.process().output(), "antes de postar"));
    EXPECT_FALSE(Contains(server.process().output(), "Setou Timeout Servico Vonel"));
    EXPECT_EQ(server.Stop(), 0);
  }
  EXPECT_EQ(testproc::ReadFile(path), "");
  EXPECT_EQ(fcntl(fd, F_GETFL), flags);  // not made non-blocking either
  close(fd);
}

// A server that cannot listen on its port does not run deaf: it ends with an error event
// and a non-zero exit code, so that whoever runs it (and its watchdog) sees it.
TEST(StartupTest, PortInUseEndsTheStartUpWithAnError) {
  pgtest::ScratchDb db;
  // The kernel picks the port, so that no other test can take it in between.
  int busy = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(bind(busy, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(busy, 1), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(getsockname(busy, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const int port = ntohs(addr.sin_port);
  testproc::VonelServer server(db.uri(), {"PORTA=" + std::to_string(port)}, {}, false);
  EXPECT_EQ(server.process().Wait(20000), kExitNoTerminalPort);
  const std::string text =
      "*** ERRO abrindo a porta " + std::to_string(port) + " dos terminais ***";
  EXPECT_TRUE(Contains(server.process().output(), text)) << server.process().output();
  EXPECT_TRUE(Contains(server.events(), "1 191 " + text + " .")) << server.events();
  EXPECT_FALSE(Contains(server.process().output(), "===== Vonel V.18.14.00  ====="));
  close(busy);
}

TEST(StartupTest, SigintEndsLikeExitAndVersionPrintsTheAboutTexts) {
  pgtest::ScratchDb db;
  testproc::VonelServer server(db.uri());
  server.process().Signal(SIGINT);
  EXPECT_EQ(server.process().Wait(20000), 0);

  ProcessOptions options;
  options.program = testproc::VonelPath();
  options.args = {"--version"};
  Process version(options);
  EXPECT_EQ(version.Wait(5000), 0);
  EXPECT_EQ(version.output(),
            "Sobre Vonel\nPrograma de Comunicação com NODAR TCP/IP\n"
            "Versão DEBUG 18.14.00 -  15/01/2012\n");
}

}  // namespace
}  // namespace vonel
