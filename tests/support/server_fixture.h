// Running the real server in a test: a private folder with its Param.txt and user.cfg,
// a free port, the process itself, and what it wrote (console, message file, events).
//
//   pgtest::ScratchDb db;
//   testproc::VonelServer server(db.uri());        // starts and waits for the banner
//   ... connect to 127.0.0.1:server.port() ...
//   EXPECT_EQ(server.Stop(), 0);                     // SIGTERM, exit code
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace vonel::testproc {

// A new empty folder, removed with its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
// The server binary of this build.
std::string VonelPath();
// A TCP port on 127.0.0.1 that nothing listens on right now.
int FreeTcpPort();
// Param.txt with these lines (CR LF ends), and user.cfg with the test accounts.
void WriteParamFile(const std::string& dir, const std::vector<std::string>& lines);
void WriteUserCfg(const std::string& dir);
// The contents of the timestamped message file in `dir` ("" when there is none).
std::string MessageFileOf(const std::string& dir);

class VonelServer {
 public:
  // Starts the server on database `db_uri` with ACESSO, DATABASE, USUARIO, CAUSU and
  // PORTA set, then the extra parameter lines; `args` go on the command line.
  VonelServer(const std::string& db_uri, const std::vector<std::string>& extra_params = {},
              const std::vector<std::string>& args = {}, bool wait_ready = true);
  ~VonelServer();

  int port() const { return port_; }
  const std::string& dir() const { return dir_.path(); }
  Process& process() { return *process_; }
  // Events reported to the system log: "level id text" lines.
  std::string events() const;
  bool WaitForOutput(const std::string& text, int timeout_ms) const {
    return process_->WaitForOutput(text, timeout_ms);
  }
  // SIGTERM, then the exit code (-1 when it did not end within 20 s).
  int Stop();

 private:
  TempDir dir_;
  int port_;
  std::unique_ptr<Process> process_;
};

}  // namespace vonel::testproc
