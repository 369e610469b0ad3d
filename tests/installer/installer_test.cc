// ServicoKVR as a process, run from a folder that holds ServVonel, writing its unit into
// a folder of the test (which also keeps systemctl away from the real system).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/server_fixture.h"

namespace vonel {
namespace {

namespace fs = std::filesystem;
using testproc::ReadFile;
using testproc::TempDir;

const std::string kBanner = "\nServicoKVR Versão 2.0.0 - 03/11/2004";
const std::string kCreated = kBanner + "\nServico Criado.\n";
const std::string kDeleted = kBanner + "\nServiço Deletado.\n";
const std::string kNotDeleted = kBanner + "\nErro Deletando Servico.\n";
const std::string kUsage = kBanner +
                           "\nParametro Invalido.\nUse:"
                           "\nServicoKVR D - para desinstalar o Servico."
                           "\nServicoKVR C - para Instalar o Servico.\n";
const std::string kInstalled =
    "4 900 Servico: O Servico \"Conexão Nodar Orvalis\" Foi Instalado. ServicoKVR Versão 2.0.0 "
    "- 03/11/2004. \n";
const std::string kRemoved =
    "4 901 Servico: O Servico\"Conexão Nodar Orvalis\" Foi Desinstalado. ServicoKVR Versão "
    "2.0.0 - 03/11/2004.\n";

class InstallerTest : public ::testing::Test {
 protected:
  InstallerTest() { fs::create_directory(units()); }
  std::string units() const { return dir_.path() + "/units"; }
  std::string unit() const { return units() + "/ServicoOrvalis.service"; }
  std::string events() const { return ReadFile(dir_.path() + "/events.log"); }
  void ClearEvents() const { fs::remove(dir_.path() + "/events.log"); }

  // Runs the installer in the installation folder; returns what it printed.
  std::string Run(std::vector<std::string> args, const std::string& systemctl = "") {
    return RunIn(folder_.path(), std::move(args), systemctl);
  }
  std::string RunIn(const std::string& folder, std::vector<std::string> args,
                    const std::string& systemctl = "") {
    args.push_back("--unit-dir=" + units());
    if (!systemctl.empty()) args.push_back("--systemctl=" + systemctl);
    testproc::ProcessOptions options;
    options.program = VONEL_SERVICOKVR_PATH;
    options.args = args;
    options.cwd = folder;
    options.env = {"VONEL_EVENT_LOG=" + dir_.path() + "/events.log"};
    testproc::Process p(options);
    EXPECT_EQ(p.Wait(10000), 0);
    // Waiting for a text that never comes returns at the end of the output.
    p.WaitForOutput(std::string(1, '\0'), 5000);
    return p.output();
  }

  TempDir dir_;
  TempDir folder_;  // where the installer runs: the installation folder
};

TEST_F(InstallerTest, ActionLettersAndUsage) {
  struct Case {
    std::vector<std::string> args;
    std::string output;
    bool installed_after;
  };
  const std::vector<Case> cases = {
      {{"X"}, kUsage, false},      {{}, kUsage, false},          {{"c"}, kCreated, true},
      {{"d"}, kDeleted, false},    {{"Create"}, kCreated, true}, {{"DELETE"}, kDeleted, false},
      {{"D"}, kNotDeleted, false}, {{"-C"}, kUsage, false},
  };
  for (const Case& c : cases) {
    const std::string first = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(Run(c.args), c.output) << first;
    EXPECT_EQ(fs::exists(unit()), c.installed_after) << first;
  }
}

// The unit runs ServVonel of the folder the installer ran in, whether or not it is there.
TEST_F(InstallerTest, UnitRunsTheWatchdogOfTheCurrentFolder) {
  EXPECT_EQ(Run({"C"}), kCreated);
  EXPECT_EQ(events(), kInstalled);
  const std::string text = ReadFile(unit());
  for (const std::string& line : std::vector<std::string>{
           "\nDescription=Conexão Nodar Orvalis\n",
           "\nExecStart=\"" + folder_.path() + "/ServVonel\"\n",
           "\nWorkingDirectory=" + folder_.path() + "\n",
           "\nRestart=on-failure\n",
           "\nWantedBy=multi-user.target\n",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
  }
  struct stat st;
  ASSERT_EQ(stat(unit().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// A repeated C replaces the service: removed (901), then installed (900).
TEST_F(InstallerTest, RepeatedCreateReplacesTheService) {
  EXPECT_EQ(Run({"C"}), kCreated);
  std::ofstream(unit(), std::ios::app) << "# edited by hand\n";
  ClearEvents();
  EXPECT_EQ(Run({"C"}), kCreated);
  EXPECT_EQ(events(), kRemoved + kInstalled);
  EXPECT_EQ(ReadFile(unit()).find("edited by hand"), std::string::npos);
}

// Removing a service that does not exist reports nothing.
TEST_F(InstallerTest, RemovingAMissingServiceReportsNothing) {
  EXPECT_EQ(Run({"D"}), kNotDeleted);
  EXPECT_EQ(events(), "");
}

TEST_F(InstallerTest, UnitFolderThatCannotBeWrittenFailsTheInstallation) {
  fs::remove(units());
  EXPECT_EQ(Run({"C"}), kBanner + "\nErro Criando Servico.\n");
  EXPECT_EQ(events(), "");
}

// A folder whose name would read back as something else in the unit (here a line break
// that would add a command of its own) is not installed.
TEST_F(InstallerTest, FolderThatCannotBeWrittenIntoAUnitIsRefused) {
  const std::string folder = folder_.path() + "/x\nExecStartPre=reboot";
  fs::create_directory(folder);
  EXPECT_EQ(RunIn(folder, {"C"}),
            kBanner + "\nErro 22 obtendo arquivo do programa.\nErro Criando Servico.\n");
  EXPECT_FALSE(fs::exists(unit()));
  EXPECT_EQ(events(), "");
}

// systemd is told: reload and enable after writing; disable before removing, then reload.
// An installation that systemd refuses is undone.
TEST_F(InstallerTest, SystemctlIsToldInOrderAndItsRefusalUndoesTheInstallation) {
  const std::string calls = dir_.path() + "/calls";
  const std::string systemctl = dir_.path() + "/systemctl";
  std::ofstream(systemctl) << "#!/bin/sh\necho \"$*\" >> " << calls << "\n[ -e " << dir_.path()
                           << "/refuse ] && [ \"$1\" = enable ] "
                           << "&& exit 1\nexit 0\n";
  chmod(systemctl.c_str(), 0755);

  EXPECT_EQ(Run({"C"}, systemctl), kCreated);
  EXPECT_EQ(Run({"D"}, systemctl), kDeleted);
  EXPECT_EQ(ReadFile(calls),
            "daemon-reload\nenable ServicoOrvalis.service\n"
            "disable ServicoOrvalis.service\ndaemon-reload\n");

  fs::remove(calls);
  std::ofstream(dir_.path() + "/refuse");
  ClearEvents();
  EXPECT_EQ(Run({"C"}, systemctl), kBanner + "\nErro Criando Servico.\n");
  EXPECT_FALSE(fs::exists(unit()));
  EXPECT_EQ(events(), "");
  EXPECT_EQ(ReadFile(calls),
            "daemon-reload\nenable ServicoOrvalis.service\n"
            "disable ServicoOrvalis.service\ndaemon-reload\n");
}

}  // namespace
}  // namespace vonel
