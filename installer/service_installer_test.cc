/*
 * Tests UnitFileText, which builds the unit text: a plain folder must yield the expected settings,
 * and an unusual folder name must be either escaped so systemd reads back the same folder, or
 * refused. Each case builds the program path as the folder plus "/ServVonel" and looks for whole
 * lines in the returned text.
 */
#include "installer/service_installer.h"

#include <gtest/gtest.h>

namespace vonel::installer {
namespace {

TEST(UnitFileTest, RunsTheWatchdogOfTheFolderAsAServiceStartedAtBoot) {
  const auto unit = UnitFileText("/opt/vonel/ServVonel", "/opt/vonel");
  ASSERT_TRUE(unit.has_value());
  // Each fragment starts with a line break, so it only matches at the start of a line; the
  // fragments with several lines also fix which setting follows which.
  for (const char* line : {
           "\n[Unit]\nDescription=Conexão Nodar Orvalis\n",
           "\n[Service]\nType=simple\n",
           "\nExecStart=\"/opt/vonel/ServVonel\"\nWorkingDirectory=/opt/vonel\n",
           "\nKillMode=mixed\n",
           "\nRestart=on-failure\n",
           "\nNotifyAccess=main\n",
           "\n[Install]\nWantedBy=multi-user.target\n",
       }) {
    EXPECT_NE(unit->find(line), std::string::npos) << line << "\nin:\n" << *unit;
  }
}

// A folder name is written into the unit so that systemd reads back the same folder:
// specifiers are escaped; what cannot be written is refused.
TEST(UnitFileTest, FolderNamesAreEscapedOrRefused) {
  struct Case {
    std::string folder;
    // An empty exec_start marks a folder that UnitFileText must refuse; working_directory is then
    // not looked at.
    std::string exec_start;  // empty: refused
    std::string working_directory;
  };
  // Worked examples: "/opt/100%" becomes "/opt/100%%" in both lines, "$HOME" stays as written
  // because only "%" is escaped, the lone byte 0xE3 is not valid UTF-8 and is refused, and "ã"
  // written in UTF-8 is accepted.
  const Case cases[] = {
      {"/opt/Orvalis Server", "ExecStart=\"/opt/Orvalis Server/ServVonel\"\n",
       "WorkingDirectory=/opt/Orvalis Server\n"},
      {"/opt/100%", "ExecStart=\"/opt/100%%/ServVonel\"\n", "WorkingDirectory=/opt/100%%\n"},
      {"/opt/$HOME", "ExecStart=\"/opt/$HOME/ServVonel\"\n", "WorkingDirectory=/opt/$HOME\n"},
      {"/opt/x\nExecStartPre=/bin/rm", "", ""},
      {"/opt/tab\there", "", ""},
      {"/opt/a\"b", "", ""},
      {"/opt/a'b", "", ""},
      {"/opt/back\\slash", "", ""},
      {"/opt/blank ", "", ""},
      {"/opt/Conex\xe3o", "", ""},  // Latin-1
      {"/opt/Conexão", "ExecStart=\"/opt/Conexão/ServVonel\"\n", "WorkingDirectory=/opt/Conexão\n"},
  };
  for (const Case& c : cases) {
    // The folder is in both arguments, so a refusal may come from the check of either one.
    const auto unit = UnitFileText(c.folder + "/ServVonel", c.folder);
    if (c.exec_start.empty()) {
      EXPECT_FALSE(unit.has_value()) << c.folder;
      continue;
    }
    ASSERT_TRUE(unit.has_value()) << c.folder;
    EXPECT_NE(unit->find("\n" + c.exec_start), std::string::npos) << *unit;
    EXPECT_NE(unit->find("\n" + c.working_directory), std::string::npos) << *unit;
  }
}

}  // namespace
}  // namespace vonel::installer
