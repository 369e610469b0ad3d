/*
 * Exercises the scrambler and the user.cfg reader, loader and writer declared in credentials.h
 * with GoogleTest. The scrambler tests pin the start value with Fixed so that outputs can be
 * checked digit by digit, and they round-trip every clear byte under every start value. The file
 * tests share a fixture that makes a fresh temporary directory for each test and removes it
 * afterwards. Each file test writes raw file text, then runs LoadCredentialEntries,
 * PutCredentialEntry and WriteCredentialEntries in that order. Most then check the result with
 * ReadCredentialFile, so the writer's output is judged by what the server's reader would take.
 */
#include "common/credentials.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/builtin_settings.h"

namespace vonel {
namespace {

namespace fs = std::filesystem;

// Builds a RandomByteSource that returns r on every call, which makes Scramble deterministic for a
// chosen start value.
RandomByteSource Fixed(uint8_t r) {
  return [r] { return r; };
}

// login is "usr:" (prefix in any case) followed by exactly `user`.
bool IsLoginOf(const std::string& login, const std::string& user) {
  // The size check rules out a login whose name only starts with user. SameCredentialUser confirms
  // a usr: prefix in any case, and the substr comparison then demands the name in its exact case,
  // which SameCredentialUser ignores.
  return login.size() == 4 + user.size() && SameCredentialUser(login, "usr:" + user) &&
         login.substr(4) == user;
}

// Also true for the empty string, since find_first_not_of finds nothing there.
bool IsUpperHex(const std::string& s) {
  return s.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// Runs 256 start values against each of the 255 one-byte texts, and against the 255-byte text,
// which runs past the end of the key table. The NUL byte is left out because Scramble requires
// clear bytes 1..255.
TEST(ScramblerTest, RoundTripEveryByteAndStartValue) {
  const std::string& key = BuiltinKeyTable();
  std::string all;  // bytes 1..255: also walks past the end of the key table
  for (int c = 1; c <= 255; ++c) all += static_cast<char>(c);
  for (int r = 0; r <= 255; ++r) {
    for (int c = 1; c <= 255; ++c) {
      const std::string clear(1, static_cast<char>(c));
      const std::string s = Scramble(clear, key, Fixed(static_cast<uint8_t>(r)));
      ASSERT_EQ(Unscramble(s, key), clear) << "c=" << c << " R=" << r;
    }
    const std::string s = Scramble(all, key, Fixed(static_cast<uint8_t>(r)));
    // Two hex digits for R plus two per clear byte: 2 + 2 * 255 = 512 digits.
    ASSERT_EQ(s.size(), 2 + 2 * all.size());
    ASSERT_TRUE(IsUpperHex(s));
    ASSERT_EQ(Unscramble(s, key), all) << "R=" << r;
  }
}

TEST(ScramblerTest, KnownValues) {
  // Hand-computed with a key table of 'A' (0x41) followed by 93 'B' (0x42):
  // "AB", R=0x10: (0x41+0x10)^0x41 = 0x10, (0x42+0x10)^0x42 = 0x10.
  std::string key = "A" + std::string(93, 'B');
  EXPECT_EQ(Scramble("AB", key, Fixed(0x10)), "101010");
  // (c + R) wraps modulo 255: (0xFF + 0x01) % 255 = 0x01, ^0x41 = 0x40.
  EXPECT_EQ(Scramble("\xFF", key, Fixed(0x01)), "0140");
  // The key position restarts at the first character after 94 steps: the
  // 95th byte is XORed with 'A' again.
  const std::string clear(95, '\x01');
  // With R = 0 and 95 bytes of 0x01, s holds 2 + 190 digits. Output byte k (1-based) sits at
  // s.substr(2 * k, 2), so 94 and 95 pick the last two bytes.
  const std::string s = Scramble(clear, key, Fixed(0));
  const int prev = std::stoi(s.substr(2 * 94, 2), nullptr, 16);
  const int last = std::stoi(s.substr(2 * 95, 2), nullptr, 16);
  // The 95th output is the clear byte plus the previous output byte, modulo 255, XORed with
  // key[0].
  EXPECT_EQ(last, ((1 + prev) % 255) ^ 'A');
  EXPECT_EQ(Scramble("", key, Fixed(7)), "");
  EXPECT_EQ(Unscramble("", key), "");
  EXPECT_EQ(Unscramble("1F", key), "");  // start value only
}

TEST(ScramblerTest, OnlyUpperCaseHexDigitsCount) {
  const std::string& key = BuiltinKeyTable();
  std::string s;
  // Lower-casing changes nothing in an output made only of decimal digits, so the loop looks for a
  // start value whose output contains a letter.
  for (int r = 0; r < 256; ++r) {  // find a value with letters in it
    s = Scramble("segredo", key, Fixed(static_cast<uint8_t>(r)));
    if (s.find_first_of("ABCDEF") != std::string::npos) break;
  }
  // Fails the test when none of the 256 start values gave a letter.
  ASSERT_NE(s.find_first_of("ABCDEF"), std::string::npos);
  std::string lower = s;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(Unscramble(lower, key), "segredo");
  // Any non-digit counts as 0.
  EXPECT_EQ(Unscramble("zz" + s.substr(2), key), Unscramble("00" + s.substr(2), key));
  // Both texts are cut to the start value plus two bytes, so only the 'g' differs, and it must
  // read as 0.
  EXPECT_EQ(Unscramble(s.substr(0, 4) + "g7", key), Unscramble(s.substr(0, 4) + "07", key));
}

TEST(ScramblerTest, TwentyCharactersGiveFortyTwoDigitsThatVary) {
  const std::string password = "ABCDEFGHIJ0123456789";
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    // Uses the built-in key table and a start value from the system; 20 characters give 2 + 40 =
    // 42 digits.
    const std::string s = Scramble(password);
    EXPECT_EQ(s.size(), 42u);
    EXPECT_TRUE(IsUpperHex(s));
    EXPECT_EQ(Unscramble(s), password);
    seen.insert(s);
  }
  // The start value is random; eight equal draws are practically impossible.
  EXPECT_GT(seen.size(), 1u);
}

class CredentialFileTest : public ::testing::Test {
 protected:
  // mkdtemp rewrites the XXXXXX in place, so the template must be a writable buffer. path_ names
  // user.cfg inside the new directory, and that file does not exist until a test writes it.
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "vonel_cred_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/user.cfg";
  }
  // Removes the directory together with everything the test left in it, links included.
  void TearDown() override { fs::remove_all(dir_); }

  // Binary mode, so CR LF line ends reach the file byte for byte.
  void Write(const std::string& content) { std::ofstream(path_, std::ios::binary) << content; }
  std::string Read() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static std::string Entry(const std::string& prefix_usr, const std::string& user,
                           const std::string& password) {
    // Builds one complete entry with CR LF line ends. prefix_usr lets a test vary the case of the
    // usr: prefix, while sen: stays lower case.
    return prefix_usr + user + "\r\nsen:" + Scramble(password) + "\r\n";
  }
  Accounts Built(const std::string& main = "nodar", const std::string& second = "causu") {
    // Sets up the state ReadCredentialFile expects on entry. The built-in passwords differ from
    // every password in the test files, so a test can see whether the file replaced them.
    return Accounts{main, "built-in-1", second, "built-in-2"};
  }

  std::string dir_;
  std::string path_;
};

TEST_F(CredentialFileTest, BothEntriesThenStop) {
  // The reader stops after two matching usr: lines, so the third entry, again for NODAR, must not
  // override main-pw.
  Write(Entry("usr:", "NODAR", "main-pw") + Entry("USR:", "causu", "second-pw") +
        Entry("usr:", "NODAR", "later-pw"));
  Accounts a = Built();
  ASSERT_EQ(ReadCredentialFile(path_, &a), 0);
  EXPECT_EQ(a.main_user, "NODAR");  // user names are upper-cased
  EXPECT_EQ(a.second_user, "CAUSU");
  EXPECT_EQ(a.main_password, "main-pw");  // the third entry is never read
  EXPECT_EQ(a.second_password, "second-pw");
}

TEST_F(CredentialFileTest, OneEntryForBothAccountsWithTheSameUser) {
  // Both accounts name the same user once upper-cased. The first entry sets both passwords and
  // ends the reading, so "ignored" is never taken.
  Write(Entry("usr:", "Shared", "both") + Entry("usr:", "SHARED", "ignored"));
  Accounts a = Built("shared", "SHARED");
  ASSERT_EQ(ReadCredentialFile(path_, &a), 0);
  EXPECT_EQ(a.main_password, "both");
  EXPECT_EQ(a.second_password, "both");
}

TEST_F(CredentialFileTest, EntriesThatDoNotApply) {
  std::string lower_hex = Scramble("segredo");
  for (char& c : lower_hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The reader's path through this text: the user: line and the OTHER entry match nothing. The
  // orphan usr:CAUSU takes the following usr:CAUSU line as its follower, so the real CAUSU entry
  // is lost. The garbage line is skipped. The last NODAR entry matches because the name ends at
  // the blank, and its lower-case hex decodes to some other text.
  Write("user:NODAR\r\nsen:" + Scramble("via-user") + "\r\n" +  // "user:" is not "usr:"
        Entry("usr:", "OTHER", "other") +                       // matches neither account
        "usr:CAUSU\r\n" + Entry("usr:", "CAUSU", "eaten") +     // no sen: line follows
        "garbage without colon\r\n" +                           //
        "usr:NODAR trailing words\r\nsen:" + lower_hex + "\r\n");
  Accounts a = Built();
  ASSERT_EQ(ReadCredentialFile(path_, &a), 0);
  // The orphan "usr:CAUSU" consumes the next "usr:" line; that entry is lost.
  EXPECT_EQ(a.second_password, "built-in-2");
  // Lower-case hex digits are not accepted as digits.
  EXPECT_NE(a.main_password, "segredo");
  // The password changed from the built-in one, so the last entry was taken even though its text
  // decodes wrongly.
  EXPECT_NE(a.main_password, "built-in-1");
}

TEST_F(CredentialFileTest, EmptyAndOverlongPasswords) {
  // An empty sen: value unscrambles to "", which counts as a password. Twenty-one characters
  // exceed the 20-character limit.
  Write("usr:NODAR\r\nsen:\r\n" + Entry("usr:", "CAUSU", std::string(21, 'x')));
  Accounts a = Built();
  ASSERT_EQ(ReadCredentialFile(path_, &a), 0);
  EXPECT_EQ(a.main_password, "");              // empty value: empty password
  EXPECT_EQ(a.second_password, "built-in-2");  // 21 characters: ignored
}

TEST_F(CredentialFileTest, WriterReplacesInPlaceAndAppends) {
  // The file spells the prefix USR: and the name nodar in lower case. The later PutCredentialEntry
  // for NODAR must still replace this entry.
  Write("USR:nodar\r\nsen:" + Scramble("old") + "\r\nusr:CAUSU\r\nsen:" + Scramble("c1") + "\r\n");
  std::vector<CredentialEntry> entries;
  std::string error;
  ASSERT_EQ(LoadCredentialEntries(path_, &entries, &error), 0);
  ASSERT_EQ(entries.size(), 2u);

  // Nothing changed: the file is written back byte for byte.
  const std::string before = Read();
  ASSERT_EQ(WriteCredentialEntries(path_, entries, &error), 0) << error;
  EXPECT_EQ(Read(), before);

  ASSERT_EQ(PutCredentialEntry(&entries, "NODAR", "new", &error), 0);
  ASSERT_EQ(PutCredentialEntry(&entries, "extra", "e1", &error), 0);
  ASSERT_EQ(WriteCredentialEntries(path_, entries, &error), 0) << error;

  ASSERT_EQ(LoadCredentialEntries(path_, &entries, &error), 0);
  ASSERT_EQ(entries.size(), 3u);
  // The login line now holds the name as given to PutCredentialEntry (NODAR, not nodar), yet it
  // keeps the first slot.
  EXPECT_EQ(entries[0].login, "usr:NODAR");  // same user, old position
  EXPECT_EQ(entries[1].login, "usr:CAUSU");
  EXPECT_EQ(entries[2].login, "usr:extra");
  EXPECT_EQ(entries[0].senha.substr(0, 4), "sen:");
  EXPECT_EQ(Unscramble(entries[0].senha.substr(4)), "new");
  const std::string text = Read();
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  // Three entries of two lines each give six LF and six CR, so every line ends in CR LF and none
  // ends in a bare LF.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 6);

  Accounts a = Built();
  ASSERT_EQ(ReadCredentialFile(path_, &a), 0);
  EXPECT_EQ(a.main_password, "new");
  EXPECT_EQ(a.second_password, "c1");
}

TEST_F(CredentialFileTest, WriterFileModeAndRefusals) {
  std::vector<CredentialEntry> entries;
  std::string error;
  ASSERT_EQ(LoadCredentialEntries(path_, &entries, &error), 0);  // missing: empty
  EXPECT_TRUE(entries.empty());
  // Each refusal must leave the list empty. The refused inputs are an empty user, a CR LF that
  // would add a second usr: line, a NUL inside the password, and a 252-character name that with
  // the 4-character prefix makes a 256-character line, one over kCredentialLineMax.
  EXPECT_EQ(PutCredentialEntry(&entries, "", "x", &error), -1);
  EXPECT_EQ(PutCredentialEntry(&entries, "NODAR\r\nusr:X", "x", &error), -1);
  EXPECT_EQ(PutCredentialEntry(&entries, "NODAR", std::string("a\0b", 3), &error), -1);
  EXPECT_EQ(PutCredentialEntry(&entries, std::string(252, 'u'), "x", &error), -1);
  EXPECT_TRUE(entries.empty());

  ASSERT_EQ(PutCredentialEntry(&entries, "NODAR", "", &error), 0);
  EXPECT_EQ(entries[0].senha, "sen:");  // empty password, empty value
  ASSERT_EQ(WriteCredentialEntries(path_, entries, &error), 0) << error;
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  // A file created by the writer is readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Read(), "usr:NODAR\r\nsen:\r\n");

  // Adds a group read bit, so the next rewrite can show it keeps the existing mode rather than
  // setting 0600 again.
  ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
  ASSERT_EQ(WriteCredentialEntries(path_, entries, &error), 0) << error;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // an existing file keeps its mode
  // Only user.cfg is left, so the temporary file was renamed over it and not left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  // The parent directory does not exist, so no temporary file can be made; the call must fail and
  // give a message.
  EXPECT_EQ(WriteCredentialEntries(dir_ + "/missing/user.cfg", entries, &error), -1);
  EXPECT_FALSE(error.empty());
}

TEST_F(CredentialFileTest, LoaderTakesUsrThenSenPairs) {
  const std::string nodar = "sen:" + Scramble("n1");
  const std::string causu = "sen:" + Scramble("c1");
  // Each case holds raw file text and the 1-based numbers of the lines the loader must drop. Every
  // case must still give the NODAR entry and then the CAUSU entry.
  const struct {
    const char* name;
    std::string content;
    std::vector<int> dropped;
  } cases[] = {
      {"clean, CR LF", "usr:NODAR\r\n" + nodar + "\r\nusr:CAUSU\r\n" + causu + "\r\n", {}},
      {"LF endings", "usr:NODAR\n" + nodar + "\nusr:CAUSU\n" + causu + "\n", {}},
      {"no last line end", "usr:NODAR\r\n" + nodar + "\r\nusr:CAUSU\r\n" + causu, {}},
      {"blank line between entries",
       "usr:NODAR\r\n" + nodar + "\r\n\r\nusr:CAUSU\r\n" + causu + "\r\n",
       {3}},
      {"usr: without its sen:",
       "usr:NODAR\r\n" + nodar + "\r\nusr:OLD\r\nusr:CAUSU\r\n" + causu + "\r\n",
       {3}},
      {"stray sen:, other text, orphan at the end",
       nodar + "\r\nusr:NODAR\r\n" + nodar + "\r\nnota\r\nusr:CAUSU\r\n" + causu + "\r\nusr:X\r\n",
       {1, 4, 7}},
      {"upper-case prefixes",
       "USR:NODAR\r\nSEN:" + nodar.substr(4) + "\r\nUsr:CAUSU\r\n" + causu + "\r\n",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.content);
    std::vector<CredentialEntry> entries;
    std::vector<int> dropped;
    std::string error;
    ASSERT_EQ(LoadCredentialEntries(path_, &entries, &error, &dropped), 0);
    EXPECT_EQ(dropped, c.dropped);
    ASSERT_EQ(entries.size(), 2u);
    // IsLoginOf checks the name's exact case, so the loader must keep names as they are written in
    // the file.
    EXPECT_TRUE(IsLoginOf(entries[0].login, "NODAR"));
    EXPECT_TRUE(IsLoginOf(entries[1].login, "CAUSU"));
    EXPECT_EQ(Unscramble(entries[0].senha.substr(4)), "n1");
    EXPECT_EQ(Unscramble(entries[1].senha.substr(4)), "c1");

    // An update of the second account replaces its entry, and the server
    // reads the new password from the file written back.
    ASSERT_EQ(PutCredentialEntry(&entries, "causu", "c2", &error), 0);
    ASSERT_EQ(entries.size(), 2u);
    ASSERT_EQ(WriteCredentialEntries(path_, entries, &error), 0) << error;
    Accounts a = Built();
    ASSERT_EQ(ReadCredentialFile(path_, &a), 0);
    EXPECT_EQ(a.main_password, "n1");
    EXPECT_EQ(a.second_password, "c2");
  }
}

TEST_F(CredentialFileTest, UseProblemFollowsTheServersReader) {
  std::vector<CredentialEntry> entries;
  std::string error;
  ASSERT_EQ(PutCredentialEntry(&entries, "NODAR", "n1", &error), 0);
  // Accepted even in lower case, because the server's reader ignores case.
  EXPECT_EQ(CredentialUseProblem(entries, "nodar", "n1"), "");
  // A wrong password, a user without an entry and an empty list must each give a reason.
  EXPECT_NE(CredentialUseProblem(entries, "NODAR", "other"), "");
  EXPECT_NE(CredentialUseProblem(entries, "CAUSU", "n1"), "");
  EXPECT_NE(CredentialUseProblem({}, "CAUSU", "n1"), "");

  // Names with a blank or tab, an overlong name and an overlong password. PutCredentialEntry
  // stores each of them, yet CredentialUseProblem must flag each one.
  const struct {
    std::string user, password;
  } unusable[] = {
      {"NO DAR", "pw"},
      {" NODAR", "pw"},
      {"NODAR\t", "pw"},
      {std::string(21, 'U'), "pw"},
      {"NODAR", std::string(21, 'p')},
  };
  for (const auto& c : unusable) {
    SCOPED_TRACE(c.user);
    std::vector<CredentialEntry> e;
    ASSERT_EQ(PutCredentialEntry(&e, c.user, c.password, &error), 0);  // stored as typed
    EXPECT_NE(CredentialUseProblem(e, c.user, c.password), "");
  }
  // Exactly 20 characters is the longest password the server keeps, so this one must pass.
  ASSERT_EQ(PutCredentialEntry(&entries, "CAUSU", std::string(20, 'p'), &error), 0);
  EXPECT_EQ(CredentialUseProblem(entries, "CAUSU", std::string(20, 'p')), "");

  // An earlier entry whose name the server ends at a blank shadows a later
  // one of that name.
  std::vector<CredentialEntry> shadowed;
  // The server's reader ends this name at the blank, reads CAUSU and takes "old". The later CAUSU
  // entry is therefore never reached, and CredentialUseProblem must say so.
  ASSERT_EQ(PutCredentialEntry(&shadowed, "CAUSU velho", "old", &error), 0);
  ASSERT_EQ(PutCredentialEntry(&shadowed, "CAUSU", "new", &error), 0);
  ASSERT_EQ(shadowed.size(), 2u);
  EXPECT_NE(CredentialUseProblem(shadowed, "CAUSU", "new"), "");
}

TEST_F(CredentialFileTest, WriterKeepsOwnerAndGroup) {
  // Giving a file another owner needs root, so the test is skipped for other users.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the file another owner";
  Write("usr:NODAR\r\nsen:\r\n");
  // An owner and group other than the test's own; the writer must carry both over to the
  // replacement file.
  ASSERT_EQ(chown(path_.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
  std::vector<CredentialEntry> entries;
  std::string error;
  ASSERT_EQ(LoadCredentialEntries(path_, &entries, &error), 0);
  ASSERT_EQ(PutCredentialEntry(&entries, "NODAR", "pw", &error), 0);
  ASSERT_EQ(WriteCredentialEntries(path_, entries, &error), 0) << error;
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  // The 07777 mask also covers the setuid, setgid and sticky bits, so none of them may be added.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(CredentialFileTest, WriterRefusesSymbolicLink) {
  const std::string target = dir_ + "/elsewhere.cfg";
  std::ofstream(target, std::ios::binary) << "usr:NODAR\r\nsen:\r\n";
  // user.cfg becomes a symbolic link to another file in the same directory.
  ASSERT_EQ(symlink(target.c_str(), path_.c_str()), 0);
  std::vector<CredentialEntry> entries;
  std::string error;
  ASSERT_EQ(PutCredentialEntry(&entries, "NODAR", "pw", &error), 0);
  EXPECT_EQ(WriteCredentialEntries(path_, entries, &error), -1);
  EXPECT_NE(error.find("link"), std::string::npos);
  struct stat st;
  ASSERT_EQ(lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // Read opens the path and follows the link, so this checks the target's content.
  EXPECT_EQ(Read(), "usr:NODAR\r\nsen:\r\n");  // the target is untouched
  // Only the link and its target remain, so no temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace vonel
