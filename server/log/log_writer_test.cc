#include "server/log/log_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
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

// The lines of a message file; checks that it ends with exactly one mark after its last
// line end.
std::vector<std::string> LinesOf(const fs::path& p) {
  std::string all = ReadAll(p);
  EXPECT_FALSE(all.empty());
  EXPECT_EQ(std::count(all.begin(), all.end(), '\x1a'), 1);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t pos; (pos = all.find("\r\n", start)) != std::string::npos; start = pos + 2) {
    lines.push_back(all.substr(start, pos - start));
  }
  EXPECT_EQ(start, all.size() - 1);
  return lines;
}

class LogWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vonel_writer_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Lines from many threads at once: each is in the file once and whole, each thread's in
// the order it logged them, and the file ends with its single mark.
TEST_F(LogWriterTest, LinesOfManyThreadsAreWrittenOnceWholeAndInTheirOrder) {
  LogWriter writer;
  const fs::path file = dir_ / "m.log";
  ASSERT_TRUE(writer.CreateFile(file.string()));
  EXPECT_EQ(writer.FilePath(), file.string());
  constexpr int kThreads = 8, kLines = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&writer, t] {
      for (int i = 0; i < kLines; ++i) writer.Line(std::to_string(t) + " " + std::to_string(i));
    });
  }
  for (auto& t : threads) t.join();
  ASSERT_TRUE(writer.Flush(10000));
  const std::vector<std::string> lines = LinesOf(file);
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
  std::map<int, int> next;
  for (const std::string& line : lines) {
    const int t = std::stoi(line.substr(0, line.find(' ')));
    const int i = std::stoi(line.substr(line.find(' ') + 1));
    EXPECT_EQ(i, next[t]) << line;
    next[t] = i + 1;
  }
}

// A frame's dump hides the bytes its mask names; dumps of rejected frames beyond the
// burst are left out and counted in one line.
TEST_F(LogWriterTest, DumpsHideMaskedBytesAndRejectedFramesAreDumpedWithinALimit) {
  LogWriter writer;
  const fs::path file = dir_ / "m.log";
  ASSERT_TRUE(writer.CreateFile(file.string()));
  const std::vector<uint8_t> answer = {0x59, 0x30, 0x00, 0x99, 0x01, 0x12, 0x34, 0x56, 0x00};
  DumpMask pin;
  pin.Add(5, 8);
  writer.Dump(answer, pin, DumpKind::kFrame);
  const std::vector<uint8_t> garbage = {0xDE, 0xAD};
  for (int i = 0; i < LogWriter::kRejectedBurst + 30; ++i) {
    writer.Dump(garbage, {}, DumpKind::kRejected);
  }
  writer.Line("depois");
  ASSERT_TRUE(writer.Flush(10000));
  const std::vector<std::string> lines = LinesOf(file);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], " 59 30 00 99 01 ** ** ** 00");
  const auto dumped = std::count(lines.begin(), lines.end(), " DE AD");
  // The burst, and at most a token or two refilled while the test ran.
  EXPECT_GE(dumped, LogWriter::kRejectedBurst);
  EXPECT_LT(dumped, LogWriter::kRejectedBurst + 30);
  // The ones left out are counted, in a line at most once a second and at the flush.
  long suppressed = 0;
  for (const std::string& l : lines) {
    if (l.find(" quadros rejeitados sem despejo (limite de despejos)") != std::string::npos) {
      suppressed += std::stol(l);
    }
  }
  EXPECT_EQ(dumped + suppressed, LogWriter::kRejectedBurst + 30);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "depois"), lines.end());
}

// Past the size limit the writer goes on in a new file beside the current one, under the
// file-name pattern, mode 0600, each file with its single mark; the old file says where
// the log goes on and the new one where it came from.
TEST_F(LogWriterTest, PastTheSizeLimitANewFileIsStarted) {
  LogWriter writer;
  const fs::path first = dir_ / "primeiro.log";
  ASSERT_TRUE(writer.CreateFile(first.string()));
  writer.SetSizeLimit(1000);
  for (int i = 0; i < 100; ++i) writer.Line("linha " + std::to_string(i) + std::string(20, '.'));
  ASSERT_TRUE(writer.Flush(10000));
  const std::vector<std::string> old_lines = LinesOf(first);
  ASSERT_FALSE(old_lines.empty());
  const std::string prefix = "Registro continua em ";
  ASSERT_EQ(old_lines.back().rfind(prefix, 0), 0u) << old_lines.back();
  const fs::path next = old_lines.back().substr(prefix.size());
  EXPECT_EQ(next.parent_path(), dir_);
  EXPECT_EQ(next.filename().string().size(), std::string("MensVonel000000.log").size());
  EXPECT_EQ(next.filename().string().substr(0, 9), "MensVonel");
  EXPECT_EQ(fs::status(next).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  const std::vector<std::string> new_lines = LinesOf(next);
  ASSERT_FALSE(new_lines.empty());
  EXPECT_EQ(new_lines.front(), "Continuacao de " + first.string());
  // Every line is in one of the files (a third one if the clock's second turned).
  size_t logged = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    for (const auto& l : LinesOf(entry.path())) logged += l.rfind("linha ", 0) == 0;
  }
  EXPECT_EQ(logged, 100u);
}

}  // namespace
}  // namespace vonel
