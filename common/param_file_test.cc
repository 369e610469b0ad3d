/*
 * Checks the three parameter-file readers against small files written into a fresh temporary
 * directory for each test, along with the file-name lookup without regard to case and the built-in
 * settings taken from the environment. Each fixture test writes content with Write, calls a reader
 * on dir_, and compares the result with what the callbacks in log_ collected into lines_ and
 * events_. The server-reader tests cover defaults, bounds, value syntax, derived counts, the port
 * and the pre-registration cap. The watchdog and credential-tool tests cover which file wins and
 * which occurrence of a key counts.
 */
#include "common/param_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <tuple>
#include <vector>

#include "common/builtin_settings.h"
#include "common/file_lookup.h"

namespace vonel {
namespace {

namespace fs = std::filesystem;

class ParamFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing X characters in place, so the template must be a writable
    // buffer; the ASSERT ends the test when no directory can be made.
    std::string tmpl = (fs::temp_directory_path() / "vonel_param_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  // remove_all deletes every file a test wrote, so each test starts with an empty directory.
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& name, const std::string& content) {
    // Binary mode writes CR LF and other bytes exactly as given, so each test controls its own
    // line endings; writing a name again replaces its content.
    std::ofstream(fs::path(dir_) / name, std::ios::binary) << content;
  }

  // Reads `content` as Param.txt with the server's reader.
  int32_t ReadVonel(const std::string& content, VonelParams* p) {
    // ReadVonel overwrites Param.txt each time, so one test can read several files into the same
    // VonelParams; the reader resets every default first, so no earlier value carries over.
    Write("Param.txt", content);
    return ReadVonelParams(dir_, p, log_);
  }

  struct Event {
    int level;
    int32_t id;
    std::string text;
  };
  std::vector<std::string> lines_;
  std::vector<Event> events_;
  // Each callback appends what it gets, in order, so tests can count the reports and compare their
  // text.
  ParamLog log_{[this](const std::string& t) { lines_.push_back(t); },
                [this](int level, int32_t id, const std::string& t) {
                  events_.push_back({level, id, t});
                }};
  std::string dir_;
};

TEST_F(ParamFileTest, VonelDefaultsWhenKeysAbsent) {
  VonelParams p;
  // An unknown key is ignored, and with no BLOQST line the return is 0.
  EXPECT_EQ(ReadVonel("UNKNOWN=1\r\n", &p), 0);
  EXPECT_EQ(p.acesso, "alias");
  EXPECT_EQ(p.database, "ORACLE");
  EXPECT_EQ(p.usuario, DefaultUser());
  EXPECT_EQ(p.causu, "CAUSU");
  EXPECT_EQ(p.nsemaf, 2);
  EXPECT_EQ(p.temposemaf, 5);
  EXPECT_EQ(p.ipsca, "000.000.000.000");
  EXPECT_EQ(p.cmdhora, 0);
  EXPECT_EQ(p.pendnova, 1);
  EXPECT_EQ(p.alarme, 1);
  EXPECT_EQ(p.porta, 1365);
  EXPECT_EQ(p.ipnat, 0);
  // NCONBD 120 >= NNODARS 120: dedicated, one context per slot.
  EXPECT_EQ(p.terminal_limit, 120);
  // 120 + 10 * ceil(120 / 50) = 120 + 30 = 150.
  EXPECT_EQ(p.table_size, 150);
  EXPECT_TRUE(p.dedicated);
  // Dedicated mode takes N (150), not NCONBD (120).
  EXPECT_EQ(p.context_count, 150);
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].level, 4);
  EXPECT_EQ(events_[0].id, 110);
  EXPECT_EQ(events_[0].text, "LEU PARAM.TXT");
  EXPECT_TRUE(lines_.empty());
}

TEST_F(ParamFileTest, VonelTerminalAndContextCounts) {
  struct Case {
    const char* file;
    int32_t limit, table, contexts;
    bool dedicated;
  };
  // Traces: 5000, -1 and the overlong number all become 1000, so N = 1000 + 10 * 20 = 1200, and
  // NCONBD 120 < 1000 makes it shared with 120 contexts. 200 gives 200 + 40 = 240. NCONBD 0 is
  // raised to 1. "abc" reads as 0, so N = 0, 120 >= 0 counts as dedicated, and the count of 0 is
  // raised to 1.
  const Case cases[] = {
      {"nnodars=10\n", 10, 20, 20, true},  // lower-case key; NCONBD 120 >= 10
      {"NNODARS=5000\n", 1000, 1200, 120, false},
      {"NNODARS=-1\n", 1000, 1200, 120, false},
      {"NNODARS=99999999999999\n", 1000, 1200, 120, false},
      {"NNODARS=200\nNCONBD=200\n", 200, 240, 240, true},
      {"NNODARS=200\nNCONBD=50\n", 200, 240, 50, false},
      {"NNODARS=200\nNCONBD=0\n", 200, 240, 1, false},
      {"NNODARS=0\nNCONBD=0\n", 0, 0, 1, true},
      {"NNODARS=abc\n", 0, 0, 1, true},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE tags any failure with the file content of that case.
    SCOPED_TRACE(c.file);
    VonelParams p;
    ASSERT_EQ(ReadVonel(c.file, &p), 0);
    EXPECT_EQ(p.terminal_limit, c.limit);
    EXPECT_EQ(p.nnodars, c.limit);
    EXPECT_EQ(p.table_size, c.table);
    EXPECT_EQ(p.context_count, c.contexts);
    EXPECT_EQ(p.dedicated, c.dedicated);
  }
}

TEST_F(ParamFileTest, VonelNumericBoundsAndLengthLimits) {
  VonelParams p;
  // NSEMAF 50 is bounded to 20 and CMDHORA 30 to 18. DIGAUTO and TEMPOANTID read only two
  // characters, so "123" gives 12 and "456" gives 45. TEMPOSEMAF keeps its low 8 bits: 300 & 0xFF
  // = 44.
  ASSERT_EQ(ReadVonel("NSEMAF=50\nCMDHORA=30\nDIGAUTO=123\nCARGADIG=7\nTEMPOANTID=456\n"
                      "TEMPOSEMAF=300\nVALDH=1\nPENDNOVA=0\nALARME=0\n",
                      &p),
            0);
  EXPECT_EQ(p.nsemaf, 20);
  EXPECT_EQ(p.cmdhora, 18);
  EXPECT_EQ(p.digauto, 12);  // only "12" is read
  EXPECT_EQ(p.cargadig, 7);
  EXPECT_EQ(p.tempoantid, 45);
  EXPECT_EQ(p.temposemaf, 300 & 0xFF);
  EXPECT_EQ(p.valdh, 1);
  EXPECT_EQ(p.pendnova, 0);
  EXPECT_EQ(p.alarme, 0);

  ASSERT_EQ(ReadVonel("CMDHORA=0\nNSEMAF=3\n", &p), 0);
  EXPECT_EQ(p.cmdhora, 0);  // date-time pushes off
  EXPECT_EQ(p.nsemaf, 3);
  // No logon slot would admit no terminal ever: NSEMAF 0 gives 1.
  ASSERT_EQ(ReadVonel("NSEMAF=0\n", &p), 0);
  EXPECT_EQ(p.nsemaf, 1);
  ASSERT_EQ(ReadVonel("CMDHORA=1234567890\n", &p), 0);
  EXPECT_EQ(p.cmdhora, 18);  // nine characters read, then bounded
}

TEST_F(ParamFileTest, VonelReturnsBloqstAndItsSignedLowByte) {
  VonelParams p;
  // 200 is 0xC8, which read as a signed byte is -56.
  EXPECT_EQ(ReadVonel("BLOQST=200\n", &p), 200);
  EXPECT_LT(p.bloqst_mode, 0);  // start-up must stop
  EXPECT_EQ(ReadVonel("BLOQST=1\n", &p), 1);
  EXPECT_EQ(p.bloqst_mode, 1);
  // 258 is 0x102, so the low byte is 2 and start-up goes on.
  EXPECT_EQ(ReadVonel("BLOQST=258\n", &p), 258);
  EXPECT_EQ(p.bloqst_mode, 2);
}

TEST_F(ParamFileTest, VonelValueSyntax) {
  VonelParams p;
  // A line without "=" is skipped. A leading blank makes the key " NSEMAF", which matches no
  // setting.
  ASSERT_EQ(ReadVonel("USUARIO=JOAO SILVA\r\n"
                      "ACESSO=first\r\n"
                      "no equals sign here\r\n"
                      "ACESSO=second\tcomment\r\n"
                      "DATABASE=\r\n"
                      "causu=Outro\r\n"
                      " NSEMAF=9\r\n",
                      &p),
            0);
  EXPECT_EQ(p.usuario, "JOAO");   // ends at the first blank
  EXPECT_EQ(p.acesso, "second");  // last occurrence wins, ends at a tab
  EXPECT_EQ(p.database, "");      // given empty
  EXPECT_EQ(p.causu, "Outro");    // CR of CR LF not part of the value
  EXPECT_EQ(p.nsemaf, 2);         // " NSEMAF" is not a key
}

TEST_F(ParamFileTest, VonelIpscaNormalisation) {
  // Each expected value is 15 characters long. Short parts are padded to three digits, a
  // four-digit part keeps its first three, a fifth part is dropped, and an empty value keeps the
  // default.
  const std::tuple<const char*, const char*> cases[] = {
      {"IPSCA=10.1.20.5\n", "010.001.020.005"},
      {"IPSCA=192.168.1.25\r\n", "192.168.001.025"},
      {"IPSCA=1234.5.6.7\n", "123.005.006.007"},
      {"IPSCA=10.1\n", "010.00100000000"},
      {"IPSCA=1.2.3.4.5\n", "001.002.003.004"},
      {"IPSCA=10.1.20.5\tx\n", "010.001.020.5\tx"},  // a tab does not end IPSCA
      {"IPSCA=10.1.20.5 x\n", "010.001.020.005"},
      {"IPSCA=\n", "000.000.000.000"},
  };
  for (const auto& [file, expected] : cases) {
    SCOPED_TRACE(file);
    VonelParams p;
    ASSERT_EQ(ReadVonel(file, &p), 0);
    EXPECT_EQ(p.ipsca, expected);
  }
}

TEST_F(ParamFileTest, VonelRefusesValuesItCannotHold) {
  VonelParams p;
  // The USUARIO value runs A to U (21 letters) and the CAUSU value A to T (20 letters). Only the
  // refused USUARIO produces a line.
  ASSERT_EQ(ReadVonel("USUARIO=ABCDEFGHIJKLMNOPQRSTU\nCAUSU=ABCDEFGHIJKLMNOPQRST\n", &p), 0);
  EXPECT_EQ(p.usuario, DefaultUser());         // 21 characters: refused
  EXPECT_EQ(p.causu, "ABCDEFGHIJKLMNOPQRST");  // 20 characters: kept
  EXPECT_EQ(lines_.size(), 1u);

  lines_.clear();
  // Values at their bounds (ESPERACONTEXTO 0, TAMMENS 4000) are accepted without a report.
  ASSERT_EQ(ReadVonel("PORTA=4000\nIPNAT=1\nESPERACONTEXTO=0\nTAMMENS=4000\n", &p), 0);
  EXPECT_EQ(p.porta, 4000);
  EXPECT_EQ(p.ipnat, 1);
  EXPECT_EQ(p.esperacontexto, 0);
  EXPECT_EQ(p.tammens, 4000);
  EXPECT_TRUE(lines_.empty());

  // The server's own settings keep their defaults when out of range or not a number.
  lines_.clear();
  // Each refused value logs its own line, hence two.
  ASSERT_EQ(ReadVonel("ESPERACONTEXTO=10001\nTAMMENS=5x\n", &p), 0);
  EXPECT_EQ(p.esperacontexto, 500);
  EXPECT_EQ(p.tammens, 100);
  EXPECT_EQ(lines_.size(), 2u);
}

// A port is a whole number from 1 to 65535; anything else given is refused (the start-up
// stops on it) and never replaced by another port. A value ends at a blank, as every
// value of the server's reader does.
TEST_F(ParamFileTest, VonelPortIsOneTo65535OrRefused) {
  struct Case {
    const char* line;
    bool valid;
    int32_t port;
  };
  // An empty file keeps 1365 and stays valid. Leading zeros are accepted ("01365"), but "00000" is
  // 0 and is refused. Every refused case leaves porta at its default with porta_valid false. In
  // the last case a later bad line overrides an earlier good one.
  const Case cases[] = {
      {"", true, 1365},
      {"PORTA=1\n", true, 1},
      {"PORTA=65535\n", true, 65535},
      {"PORTA=01365\n", true, 1365},
      {"PORTA=4000 comentario\n", true, 4000},
      {"PORTA=\n", false, 1365},
      {"PORTA=0\n", false, 1365},
      {"PORTA=00000\n", false, 1365},
      {"PORTA=65536\n", false, 1365},
      {"PORTA=70000\n", false, 1365},
      {"PORTA=123456\n", false, 1365},
      {"PORTA=-1\n", false, 1365},
      {"PORTA=+80\n", false, 1365},
      {"PORTA=1365x\n", false, 1365},
      {"PORTA=0x50\n", false, 1365},
      {"PORTA=4000\nPORTA=abc\n", false, 1365},  // the last one counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    lines_.clear();
    VonelParams p;
    ASSERT_EQ(ReadVonel(c.line, &p), 0);
    EXPECT_EQ(p.porta_valid, c.valid);
    EXPECT_EQ(p.porta, c.port);
    if (c.valid) {
      EXPECT_TRUE(lines_.empty());
    } else {
      ASSERT_EQ(lines_.size(), 1u);
      // rfind(prefix, 0) == 0 checks only that the line starts with the prefix; the value quoted
      // after it is not compared.
      EXPECT_EQ(lines_[0].rfind("Param.txt: valor de PORTA invalido: \"", 0), 0u) << lines_[0];
    }
  }
}

// The cap of connections one address holds before they register: small without address
// translation (each terminal has its own address), large with it (a fleet shares one).
TEST_F(ParamFileTest, VonelPreRegistrationCapDefaultsByAddressTranslation) {
  struct Case {
    const char* file;
    int32_t cap;
    size_t lines;
  };
  // A given SEMREGISTRO replaces either default, and 0 is accepted. An out-of-range or non-numeric
  // value logs one line and falls back to the default chosen by IPNAT.
  const Case cases[] = {
      {"", kPreRegistrationCap, 0},
      {"IPNAT=1\n", kPreRegistrationCapNat, 0},
      {"SEMREGISTRO=10\n", 10, 0},
      {"IPNAT=1\nSEMREGISTRO=0\n", 0, 0},
      {"SEMREGISTRO=1001\n", kPreRegistrationCap, 1},
      {"IPNAT=1\nSEMREGISTRO=x\n", kPreRegistrationCapNat, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    lines_.clear();
    VonelParams p;
    ASSERT_EQ(ReadVonel(c.file, &p), 0);
    EXPECT_EQ(p.pre_registration_cap, c.cap);
    EXPECT_EQ(lines_.size(), c.lines);
  }
}

TEST_F(ParamFileTest, VonelCutsLongLines) {
  // 99 characters are read; the rest of the line is dropped and reported.
  const std::string acesso(96, 'a');  // "ACESSO=" + 96 = 103 characters
  VonelParams p;
  // "ACESSO=" takes 7 of the 99 characters kept, so 92 value characters survive. The next line is
  // still read, because only the rest of the long line is dropped.
  ASSERT_EQ(ReadVonel("ACESSO=" + acesso + "\r\nNSEMAF=7\r\n", &p), 0);
  EXPECT_EQ(p.acesso, acesso.substr(0, 92));
  EXPECT_EQ(p.nsemaf, 7);
  ASSERT_EQ(lines_.size(), 1u);

  lines_.clear();
  const std::string exact(92, 'b');  // exactly 99 characters before CR LF
  // 7 + 92 = 99 characters exactly, so nothing is cut; the CR is not counted against the limit.
  ASSERT_EQ(ReadVonel("ACESSO=" + exact + "\r\n", &p), 0);
  EXPECT_EQ(p.acesso, exact);
  EXPECT_TRUE(lines_.empty());
}

TEST_F(ParamFileTest, VonelFindsFileNameInAnyCase) {
  // Only PARAM.TXT exists, and the server reader finds it anyway.
  Write("PARAM.TXT", "NNODARS=10\n");
  VonelParams p;
  EXPECT_EQ(ReadVonelParams(dir_, &p, log_), 0);
  EXPECT_EQ(p.terminal_limit, 10);
}

// The only slow test: both readers wait 5 seconds for a missing file, run
// side by side.
TEST_F(ParamFileTest, MissingFilesAreRetriedForFiveSeconds) {
  // The watchdog waits for PARAM.TXT, then takes SSVRPAR.TXT.
  const std::string service_dir = dir_ + "/service";
  fs::create_directory(service_dir);
  // PARAM.TXT never appears in service_dir, so the watchdog waits out its retry before opening the
  // mixed-case Ssvrpar.txt.
  std::ofstream(service_dir + "/Ssvrpar.txt", std::ios::binary) << "VONEL=Vonel8.exe\n";
  // Running the watchdog on its own thread lets both five-second waits overlap, so the test takes
  // about 5 seconds rather than 10.
  auto watchdog =
      std::async(std::launch::async, [&] { return ReadServVonelProgram(service_dir, ParamLog()); });

  VonelParams p;
  // acesso is set to a junk value to show that the defaults are restored even when the file never
  // opens.
  p.acesso = "garbage";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadVonelParams(dir_, &p, log_), -1);
  // 4900 ms leaves a margin below the 5-second retry.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4900));
  EXPECT_EQ(p.acesso, "alias");  // defaults stand
  EXPECT_EQ(p.context_count, 150);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0], "ERRO: Nao conseguiu abrir arquivo de parametros !!! ");
  // Without an opened file, no "LEU PARAM.TXT" event is logged.
  EXPECT_TRUE(events_.empty());

  // get() blocks until the watchdog thread returns.
  EXPECT_EQ(watchdog.get(), "Vonel8.exe");
}

TEST_F(ParamFileTest, ServVonelTakesFirstVonelLineAsWritten) {
  // The lower-case file name and key still match. The value ends at the blank. The first VONEL
  // line beats the later one, and SSVRPAR.TXT is never read because PARAM.TXT opened.
  Write("param.txt", "ACESSO=x\r\nvonel=vonel9.exe extra\r\nVONEL=other.exe\r\n");
  Write("SSVRPAR.TXT", "VONEL=fallback.exe\n");
  EXPECT_EQ(ReadServVonelProgram(dir_, log_), "vonel9.exe");
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].level, 4);
  EXPECT_EQ(events_[0].id, 709);
  EXPECT_EQ(events_[0].text, "Nome do Programa vonel9.exe");
}

TEST_F(ParamFileTest, ServVonelGivesNothingForEmptyOrMissingKey) {
  Write("PARAM.TXT", "VONEL=\nVONEL=later.exe\n");
  // An empty first VONEL gives nothing, even though a later line has a value.
  EXPECT_EQ(ReadServVonelProgram(dir_, log_), std::nullopt);
  Write("PARAM.TXT", "ACESSO=x\n");
  EXPECT_EQ(ReadServVonelProgram(dir_, log_), std::nullopt);
  // Neither case logs an event: the file opened, and no program name was returned.
  EXPECT_TRUE(events_.empty());
}

TEST_F(ParamFileTest, KeywardLookup) {
  // With neither file present, the lookup gives "A" and kNone.
  EXPECT_EQ(KeywardLookup(dir_, "DATABASE").value, "A");
  EXPECT_EQ(KeywardLookup(dir_, "DATABASE").kind, ParamFileKind::kNone);

  Write("SSVRPAR.txt", "SERVER=sqlhost\r\n");
  // The lower-case key matches because both sides are upper-cased.
  KeywardValue v = KeywardLookup(dir_, "server");
  EXPECT_EQ(v.kind, ParamFileKind::kSqlServer);
  EXPECT_EQ(v.value, "sqlhost");

  // Once a Param.txt under any case exists, it takes precedence over SSVRPAR.txt.
  Write("param.TXT",
        "database=orcl\r\n"
        "USUARIO=JOAO SILVA \r\n"
        "ACESSO=a=b\r\n"
        "DATABASE=second\r\n"
        "junk\r\n");
  v = KeywardLookup(dir_, "DATABASE");
  EXPECT_EQ(v.kind, ParamFileKind::kOracle);  // Param.txt wins over SSVRPAR.txt
  EXPECT_EQ(v.value, "orcl");                 // first occurrence
  EXPECT_EQ(KeywardLookup(dir_, "USUARIO").value, "JOAO SILVA ");  // blanks kept
  // Only the first "=" splits the line, so the value is "a=b".
  EXPECT_EQ(KeywardLookup(dir_, "ACESSO").value, "a=b");
  // SERVER exists only in SSVRPAR.txt, but the lookup uses Param.txt alone once that file is
  // found, so the value is empty.
  EXPECT_EQ(KeywardLookup(dir_, "SERVER").value, "");
}

TEST_F(ParamFileTest, FindFileNoCasePrefersExactName) {
  // The lookup gives an empty string when nothing matches, and the joined path otherwise.
  EXPECT_EQ(FindFileNoCase(dir_, "Param.txt"), "");
  Write("PARAM.TXT", "");
  EXPECT_EQ(FindFileNoCase(dir_, "Param.txt"), dir_ + "/PARAM.TXT");
  Write("Param.txt", "");
  // With both PARAM.TXT and Param.txt present, the name spelled exactly as asked wins.
  EXPECT_EQ(FindFileNoCase(dir_, "Param.txt"), dir_ + "/Param.txt");
  // A trailing slash on the directory is not doubled in the result.
  EXPECT_EQ(FindFileNoCase(dir_ + "/", "param.txt"), dir_ + "/PARAM.TXT");
  fs::create_directory(fs::path(dir_) / "user.cfg");
  // A directory with a matching name is not taken as the file.
  EXPECT_EQ(FindFileNoCase(dir_, "USER.CFG"), "");
}

TEST(BuiltinSettingsTest, EnvironmentOverrides) {
  auto env = [](std::vector<std::pair<std::string, std::string>> vars) {
    return [vars = std::move(vars)](const char* name) -> const char* {
      for (const auto& [k, v] : vars) {
        if (k == name) return v.c_str();
      }
      return nullptr;
    };
  };
  BuiltinSettings s = ReadBuiltinSettings(env({}));
  EXPECT_EQ(s.key_table, kDefaultKeyTable);
  EXPECT_EQ(s.key_table.size(), kKeyTableLength);
  EXPECT_EQ(std::count(s.key_table.begin(), s.key_table.end(), ' '), 1);
  EXPECT_EQ(s.default_user, "NODAR");

  // A 94-character table is accepted here, while 93 characters is refused below.
  const std::string key(94, 'K');
  s = ReadBuiltinSettings(env({{"VONEL_KEY_TABLE", key},
                               {"VONEL_DEFAULT_USER", "ADMIN"},
                               {"VONEL_DEFAULT_PASSWORD", "p1"},
                               {"VONEL_DEFAULT_CAUSU_PASSWORD", ""}}));
  EXPECT_EQ(s.key_table, key);
  EXPECT_EQ(s.default_user, "ADMIN");
  EXPECT_EQ(s.default_password, "p1");
  EXPECT_EQ(s.default_causu_password, kDefaultCausuPassword);  // empty: ignored

  s = ReadBuiltinSettings(env({{"VONEL_KEY_TABLE", std::string(93, 'K')}}));
  EXPECT_EQ(s.key_table, kDefaultKeyTable);  // wrong length: ignored
}

}  // namespace
}  // namespace vonel
