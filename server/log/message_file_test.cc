#include "server/log/message_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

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
  ASSERT_TRUE(file.Append("primeira"));
  EXPECT_EQ(ReadAll(dir_ / "m.log"), std::string("primeira\r\n\x1a"));
  ASSERT_TRUE(file.Append("segunda"));
  ASSERT_TRUE(file.Append(""));
  EXPECT_EQ(ReadAll(dir_ / "m.log"), std::string("primeira\r\nsegunda\r\n\r\n\x1a"));
}

TEST_F(MessageFileTest, ManyThreadsKeepEveryLineWhole) {
  MessageFile file;
  ASSERT_TRUE(file.Create((dir_ / "m.log").string()));
  std::vector<std::thread> writers;
  for (int t = 0; t < 8; ++t) {
    writers.emplace_back([&file, t] {
      for (int i = 0; i < 200; ++i)
        file.Append("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  }
  for (auto& w : writers) w.join();
  std::string all = ReadAll(dir_ / "m.log");
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back(), '\x1a');
  EXPECT_EQ(std::count(all.begin(), all.end(), '\x1a'), 1);
  std::set<std::string> lines;
  size_t start = 0;
  for (size_t pos; (pos = all.find("\r\n", start)) != std::string::npos; start = pos + 2) {
    lines.insert(all.substr(start, pos - start));
  }
  EXPECT_EQ(start, all.size() - 1);  // nothing but the mark after the last line end
  EXPECT_EQ(lines.size(), 1600u);
}

TEST_F(MessageFileTest, EarlyLinesGoToMensVonelThenTheTimestampedFile) {
  fs::path old = fs::current_path();
  fs::current_path(dir_);
  {
    MessageFile file;
    ASSERT_TRUE(file.Append("antes"));
    std::string name = MessageFile::NameFor(time(nullptr));
    ASSERT_TRUE(file.Create(name));
    ASSERT_TRUE(file.Append("depois"));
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
    ASSERT_TRUE(file.Append("nova"));
  }
  fs::current_path(old);
  EXPECT_EQ(ReadAll(dir_ / "MensVonel"), std::string("velha\r\nnova\r\n\x1a"));
}

TEST_F(MessageFileTest, CreateFailsInMissingFolder) {
  MessageFile file;
  EXPECT_FALSE(file.Create((dir_ / "no" / "such" / "m.log").string()));
}

}  // namespace
}  // namespace vonel
