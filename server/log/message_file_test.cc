/*
 * Tests MessageFile on real files in a fresh temporary directory per test. The tests check the CR
 * LF lines with one trailing 0x1A mark, mode 0600, and the early "MensVonel" file in the working
 * directory. They also check appending to an existing marked file, and failure when the folder is
 * missing.
 */
#include "server/log/message_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vonel {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class MessageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep separate runs and tests apart. The directory is removed
    // first, in case an earlier run left it behind.
    dir_ = fs::temp_directory_path() /
           ("vonel_msg_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(MessageFileTest, LinesEndInCrLfAndOneEndMark) {
  MessageFile file;
  ASSERT_TRUE(file.Create((dir_ / "m.log").string()));
  EXPECT_EQ(ReadAll(dir_ / "m.log"), "");
  // Only the owner may read it: frames are dumped into it.
  EXPECT_EQ(fs::status(dir_ / "m.log").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(file.AppendLine("primeira"));
  // The mark follows the first line directly.
  EXPECT_EQ(ReadAll(dir_ / "m.log"), std::string("primeira\r\n\x1a"));
  ASSERT_TRUE(file.AppendLine("segunda"));
  // An empty line still adds its CR LF.
  ASSERT_TRUE(file.AppendLine(""));
  EXPECT_EQ(ReadAll(dir_ / "m.log"), std::string("primeira\r\nsegunda\r\n\r\n\x1a"));
  EXPECT_EQ(file.size(), ReadAll(dir_ / "m.log").size());
  // A new file past the size limit never replaces an existing one.
  EXPECT_FALSE(file.CreateNew((dir_ / "m.log").string()));
  EXPECT_TRUE(file.AppendLine("terceira"));
  // Offset 21 is "primeira\r\n" (10) plus "segunda\r\n" (9) plus "\r\n" (2). The failed CreateNew
  // left the file in use, and the mark is overwritten as usual.
  EXPECT_EQ(ReadAll(dir_ / "m.log").substr(21), std::string("terceira\r\n\x1a"));
}

TEST_F(MessageFileTest, EarlyLinesGoToMensVonelThenTheTimestampedFile) {
  fs::path old = fs::current_path();
  // The working directory is changed because lines written before Create go to the relative path
  // "MensVonel".
  fs::current_path(dir_);
  {
    MessageFile file;
    ASSERT_TRUE(file.AppendLine("antes"));
    std::string name = MessageFile::NameFor(time(nullptr));
    ASSERT_TRUE(file.Create(name));
    ASSERT_TRUE(file.AppendLine("depois"));
    // After the switch the early file keeps only its own line and mark.
    EXPECT_EQ(ReadAll(dir_ / "MensVonel"), std::string("antes\r\n\x1a"));
    EXPECT_EQ(ReadAll(dir_ / name), std::string("depois\r\n\x1a"));
    EXPECT_EQ(name.size(), std::string("MensVonel000000.log").size());
  }
  fs::current_path(old);
}

TEST_F(MessageFileTest, AppendToExistingFileOverwritesTheMark) {
  {
    std::ofstream out(dir_ / "MensVonel", std::ios::binary);
    out << "velha\r\n\x1a";
  }
  fs::path old = fs::current_path();
  fs::current_path(dir_);
  {
    MessageFile file;
    // The first append opens "MensVonel" without truncating it, finds length 8 and writes from
    // offset 7, over the old mark.
    ASSERT_TRUE(file.AppendLine("nova"));
  }
  fs::current_path(old);
  EXPECT_EQ(ReadAll(dir_ / "MensVonel"), std::string("velha\r\nnova\r\n\x1a"));
}

TEST_F(MessageFileTest, CreateFailsInMissingFolder) {
  MessageFile file;
  // open creates no folders, so Create returns false.
  EXPECT_FALSE(file.Create((dir_ / "no" / "such" / "m.log").string()));
}

}  // namespace
}  // namespace vonel
