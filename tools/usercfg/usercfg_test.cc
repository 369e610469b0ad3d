#include "tools/usercfg/usercfg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/credentials.h"

namespace vonel {
namespace {

namespace fs = std::filesystem;

class UsercfgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "vonel_usercfg_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    file_ = dir_ + "/user.cfg";
  }
  void TearDown() override { fs::remove_all(dir_); }

  int Run(const std::string& user, const std::string& input) {
    std::istringstream in(input);
    out_.str("");
    err_.str("");
    return RunUsercfg(file_, user, in, out_, err_);
  }
  Accounts ReadBack() {
    Accounts a{"NODAR", "-", "CAUSU", "-"};
    EXPECT_EQ(ReadCredentialFile(file_, &a), 0);
    return a;
  }

  std::string dir_, file_;
  std::ostringstream out_, err_;
};

TEST_F(UsercfgTest, AddsAndReplacesEntries) {
  ASSERT_EQ(Run("NODAR", "Segr3do-1\n"), 0) << err_.str();
  ASSERT_EQ(Run("CAUSU", "outra senha\r\n"), 0) << err_.str();  // blanks kept
  ASSERT_EQ(Run("nodar", "Segr3do-2"), 0) << err_.str();        // no line end needed
  Accounts a = ReadBack();
  EXPECT_EQ(a.main_password, "Segr3do-2");
  EXPECT_EQ(a.second_password, "outra senha");
  std::vector<CredentialEntry> entries;
  std::string error;
  ASSERT_EQ(LoadCredentialEntries(file_, &entries, &error), 0);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].login, "usr:nodar");
  EXPECT_EQ(out_.str(), "Gravado com sucesso\n");
  EXPECT_EQ(out_.str().find("Segr3do"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(UsercfgTest, RefusesBadInputAndLeavesFileAlone) {
  ASSERT_EQ(Run("NODAR", "first\n"), 0);
  const struct {
    const char* user;
    std::string input;
  } cases[] = {
      {"NODAR", ""},                        // no line at all
      {"NODAR", "\n"},                      // empty password
      {"NODAR", "   \n"},                   // blank password
      {"NODAR", std::string(21, 'p')},      // longer than the server keeps
      {"NODAR", std::string("a\0b\n", 4)},  // NUL byte
      {"", "pw\n"},
      {"NO DAR", "pw\n"},
      {" NODAR", "pw\n"},
      {"ABCDEFGHIJKLMNOPQRSTU", "pw\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    EXPECT_EQ(Run(c.user, c.input), 2);
    EXPECT_FALSE(err_.str().empty());
    EXPECT_TRUE(out_.str().empty());
  }
  EXPECT_EQ(ReadBack().main_password, "first");
}

TEST_F(UsercfgTest, FailsOnUnwritableFolder) {
  file_ = dir_ + "/missing/user.cfg";
  EXPECT_EQ(Run("NODAR", "pw\n"), 1);
  EXPECT_NE(err_.str().find("missing"), std::string::npos);
}

}  // namespace
}  // namespace vonel
