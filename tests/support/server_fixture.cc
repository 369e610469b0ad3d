/*
 * Sets up the real server in its own folder for a test. VonelServer picks a port, writes Param.txt
 * and user.cfg, then starts the binary there as a Process with its event log directed into the
 * same folder, by default waiting for the startup banner. Because dir_ is declared first, the
 * folder exists before the server starts and is removed only after process_ is destroyed.
 */
#include "tests/support/server_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "common/credentials.h"
#include "tests/support/pg_fixture.h"

namespace vonel::testproc {

namespace fs = std::filesystem;

TempDir::TempDir() {
  // The process id, a shared counter and a random number keep names apart across tests and test
  // processes; any leftover folder of the same name is cleared first.
  static std::atomic<int> counter{0};
  std::random_device rd;
  path_ = (fs::temp_directory_path() /
           ("vonel_t_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" +
            std::to_string(rd() % 100000)))
              .string();
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string VonelPath() {
  const auto& env = pgtest::GetPgEnv();
  std::string build = env.build_dir.empty() ? std::string(VONEL_BUILD_DIR_DEFAULT) : env.build_dir;
  return build + "/server/Vonel";
}

// Port 0 lets the kernel pick a free port, read back with getsockname; the socket is closed again,
// so the port is free only at that moment.
int FreeTcpPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

void WriteParamFile(const std::string& dir, const std::vector<std::string>& lines) {
  std::ofstream out(dir + "/Param.txt", std::ios::binary);
  for (const auto& l : lines) out << l << "\r\n";
}

void WriteUserCfg(const std::string& dir) {
  const auto& env = pgtest::RequirePgEnv();
  std::vector<CredentialEntry> entries;
  std::string error;
  if (PutCredentialEntry(&entries, env.main_user, env.main_password, &error) < 0 ||
      PutCredentialEntry(&entries, env.second_user, env.second_password, &error) < 0 ||
      WriteCredentialEntries(dir + "/user.cfg", entries, &error) < 0) {
    throw std::runtime_error("user.cfg: " + error);
  }
}

std::string MessageFileOf(const std::string& dir) {
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    // Accepts only names of 19 characters: MensVonel, six more characters, and .log; the first
    // match in directory order is read.
    if (name.size() == 19 && name.rfind("MensVonel", 0) == 0 && name.ends_with(".log")) {
      return ReadFile(e.path().string());
    }
  }
  return "";
}

VonelServer::VonelServer(const std::string& db_uri, const std::vector<std::string>& extra_params,
                         const std::vector<std::string>& args, bool wait_ready)
    : port_(FreeTcpPort()) {
  const auto& env = pgtest::RequirePgEnv();
  std::vector<std::string> lines = {"ACESSO=" + db_uri, "DATABASE=VONEL",
                                    "USUARIO=" + env.main_user, "CAUSU=" + env.second_user,
                                    "PORTA=" + std::to_string(port_)};
  lines.insert(lines.end(), extra_params.begin(), extra_params.end());
  WriteParamFile(dir(), lines);
  WriteUserCfg(dir());
  ProcessOptions options;
  options.program = VonelPath();
  options.args = args;
  options.cwd = dir();
  options.env = {"VONEL_EVENT_LOG=" + dir() + "/events.log"};
  process_ = std::make_unique<Process>(options);
  // WaitForOutput also fails when the child exits early; its console output goes into the
  // exception.
  if (wait_ready && !process_->WaitForOutput("===== Vonel V.18.14.00  =====", 20000)) {
    throw std::runtime_error("the server did not start:\n" + process_->output());
  }
}

VonelServer::~VonelServer() {
  // A server already stopped is left alone; if Stop times out, the Process destructor kills it.
  if (process_ && process_->running()) Stop();
}

std::string VonelServer::events() const { return ReadFile(dir() + "/events.log"); }

int VonelServer::Stop() {
  process_->Signal(SIGTERM);
  return process_->Wait(20000);
}

}  // namespace vonel::testproc
