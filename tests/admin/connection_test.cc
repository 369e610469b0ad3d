// Keyward's log-on check against the project's PostgreSQL cluster, and the
// SQL Server path through FreeTDS as far as a refused connection.

#include "admin/connection.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "tests/support/pg_fixture.h"

namespace vonel::keyward {
namespace {

namespace fs = std::filesystem;

TEST(KeywardConnectionTest, PostgresLogonChecksUserAndPassword) {
  pgtest::ScratchDb db;
  const auto& env = pgtest::RequirePgEnv();
  SessionData dm{env.main_user, env.main_password, "VONEL", db.uri(), ParamFileKind::kOracle};
  Connection conexao1;
  std::string error;
  ASSERT_EQ(conexao1.Open(dm, &error), 0) << error;
  EXPECT_TRUE(conexao1.is_open());

  dm.password = env.main_password + "x";
  EXPECT_EQ(conexao1.Open(dm, &error), -1);
  EXPECT_FALSE(conexao1.is_open());
  EXPECT_NE(error.find("password authentication failed"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
  EXPECT_EQ(error.find(dm.password), std::string::npos);

  // The target is used as the file holds it: the screen's upper-case copy
  // names no database.
  dm.password = env.main_password;
  std::string upper = db.uri();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  dm.server = upper;
  EXPECT_EQ(conexao1.Open(dm, &error), -1);
}

TEST(KeywardConnectionTest, OnlyTheTypedPasswordIsOffered) {
  pgtest::ScratchDb db;
  const auto& env = pgtest::RequirePgEnv();
  // A password file that would let an empty password through.
  std::string dir = (fs::temp_directory_path() / "vonel_kwpass_XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string passfile = dir + "/pgpass";
  std::ofstream(passfile) << "*:*:*:" << env.main_user << ":" << env.main_password << "\n";
  fs::permissions(passfile, fs::perms::owner_read | fs::perms::owner_write);
  setenv("PGPASSFILE", passfile.c_str(), 1);

  SessionData dm{env.main_user, "", "VONEL", db.uri(), ParamFileKind::kOracle};
  Connection conexao1;
  std::string error;
  EXPECT_EQ(conexao1.Open(dm, &error), -1);
  EXPECT_FALSE(error.empty());
  unsetenv("PGPASSFILE");
  fs::remove_all(dir);
}

TEST(KeywardConnectionTest, SqlServerRefusedConnectionGivesTheClientsText) {
  // A bound socket that does not listen: connections to it are refused.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const std::string server = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));

  SessionData dm{"sa", "segredo", "ACESSO", server, ParamFileKind::kSqlServer};
  Connection conexao1;
  std::string error;
  EXPECT_EQ(conexao1.Open(dm, &error), -1);
  EXPECT_FALSE(conexao1.is_open());
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(error.find("segredo"), std::string::npos);
  EXPECT_EQ(error.find('\n'), std::string::npos);
  close(fd);
}

}  // namespace
}  // namespace vonel::keyward
