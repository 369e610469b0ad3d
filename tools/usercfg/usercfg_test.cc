/*
 * Tests RunUsercfg end to end against a real file in a fresh temporary directory, feeding the
 * password through in-memory streams and checking results with the credential library's own reader
 * and loader. SetUp makes a new directory for each test and TearDown deletes it, so no file
 * carries over between tests. Run clears the captured out and err before each call, so assertions
 * see only that call's messages.
 */
#include "tools/usercfg/usercfg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // mkdtemp replaces the XXXXXX in the string's own buffer, so tmpl holds the created path
    // afterwards.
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
    // Same field order RunUsercfg uses: first name, main_password, second name, second_password;
    // so NODAR's password lands in main_password and CAUSU's in second_password.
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
  // The later checks expect two entries, the first with login "usr:nodar", so the lowercase name
  // replaces the NODAR entry and keeps its own spelling.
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
  // A file created by the tool gets mode 0600.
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
    // Each case must fail with exit 2, write a message to err and print nothing to out.
    EXPECT_EQ(Run(c.user, c.input), 2);
    EXPECT_FALSE(err_.str().empty());
    EXPECT_TRUE(out_.str().empty());
  }
  // None of the refused runs touched the entry stored first.
  EXPECT_EQ(ReadBack().main_password, "first");
}

TEST_F(UsercfgTest, FailsOnUnwritableFolder) {
  // The parent folder does not exist, so writing fails with exit 1 and the message names the path.
  file_ = dir_ + "/missing/user.cfg";
  EXPECT_EQ(Run("NODAR", "pw\n"), 1);
  EXPECT_NE(err_.str().find("missing"), std::string::npos);
}

// The faults of the first version: a stray line shifted the pairing, the
// owner was lost on replacement, and a symbolic link was replaced.
TEST_F(UsercfgTest, StrayLinesDoNotShiftThePairing) {
  ASSERT_EQ(Run("NODAR", "n1\n"), 0);
  ASSERT_EQ(Run("CAUSU", "c1\n"), 0);
  std::ifstream in(file_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  // A blank line after the first entry, as an editor may leave it.
  std::string content = text.str();
  content.insert(content.find("usr:CAUSU"), "\r\n");
  std::ofstream(file_, std::ios::binary | std::ios::trunc) << content;

  ASSERT_EQ(Run("CAUSU", "c2\n"), 0) << err_.str();
  // The tool rewrites without the blank line, which leaves exactly the two entries checked below.
  EXPECT_NE(err_.str().find("3"), std::string::npos);  // the dropped line is named
  EXPECT_EQ(ReadBack().second_password, "c2");
  EXPECT_EQ(ReadBack().main_password, "n1");
  std::vector<CredentialEntry> entries;
  std::string error;
  ASSERT_EQ(LoadCredentialEntries(file_, &entries, &error), 0);
  EXPECT_EQ(entries.size(), 2u);
}

TEST_F(UsercfgTest, ReplacementKeepsOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the file another owner";
  ASSERT_EQ(Run("NODAR", "n1\n"), 0);
  // Owner, group and mode are changed here so the next run must carry them over when it replaces
  // the file.
  ASSERT_EQ(chown(file_.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(file_.c_str(), 0640), 0);
  ASSERT_EQ(Run("NODAR", "n2\n"), 0) << err_.str();
  struct stat st;
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBack().main_password, "n2");
}

TEST_F(UsercfgTest, RefusesSymbolicLinkAndShadowedEntry) {
  const std::string target = dir_ + "/real.cfg";
  std::ofstream(target, std::ios::binary) << "";
  ASSERT_EQ(symlink(target.c_str(), file_.c_str()), 0);
  // The link is refused with exit 1; the link stays and its empty target is not written.
  EXPECT_EQ(Run("NODAR", "n1\n"), 1);
  EXPECT_TRUE(out_.str().empty());
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_EQ(fs::file_size(target), 0u);

  // An older entry that the server reads as CAUSU (its reader ends the name
  // at the blank) would hide the new one: no success, file untouched.
  ASSERT_EQ(unlink(file_.c_str()), 0);
  std::vector<CredentialEntry> entries;
  std::string error;
  // The library is called directly because Check would refuse a name with a blank.
  ASSERT_EQ(PutCredentialEntry(&entries, "CAUSU antigo", "old", &error), 0);
  ASSERT_EQ(WriteCredentialEntries(file_, entries, &error), 0);
  // CredentialUseProblem sees that the server would take the older entry for CAUSU, so the run
  // fails with exit 1 before anything is written.
  EXPECT_EQ(Run("CAUSU", "new\n"), 1);
  EXPECT_TRUE(out_.str().empty());
  EXPECT_EQ(ReadBack().second_password, "old");
}

}  // namespace
}  // namespace vonel
