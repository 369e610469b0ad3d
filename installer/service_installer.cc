#include "installer/service_installer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/event_sink.h"

extern char** environ;

namespace vonel::installer {

namespace {

struct Settings {
  std::string unit_dir = kSystemUnitDir;
  std::string systemctl;  // empty: systemctl, when systemd runs the system's units
  char action = 0;        // first character of the first argument, 0 for none
};

// Values in a unit file: "%" starts a specifier. The program is quoted, as its path may
// hold blanks; systemd takes the program's path without expanding variables in it.
std::string EscapeSpecifiers(const std::string& s) {
  std::string out;
  for (char c : s) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

std::string QuoteCommand(const std::string& s) { return "\"" + EscapeSpecifiers(s) + "\""; }

// systemd ignores a line that is not valid UTF-8.
bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80           ? 1
                     : (c >> 5) == 0x6  ? 2
                     : (c >> 4) == 0xe  ? 3
                     : (c >> 3) == 0x1e ? 4
                                        : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

// What systemd would read back otherwise, or refuse in a program's path: control
// characters (a line break would start a setting of its own), quotes and backslashes,
// a blank at the end (removed as it reads), text that is not UTF-8.
bool UsableInUnit(const std::string& s) {
  if (s.empty() || s.back() == ' ' || !ValidUtf8(s)) return false;
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7f || c == '\\' || c == '"' || c == '\'') return false;
  }
  return true;
}

void Report(uint32_t id, const std::string& insert) {
  // Message table: 900 "Servico: %1. ", 901 "Servico: %1.".
  const std::string text = id == 900 ? "Servico: " + insert + ". " : "Servico: " + insert + ".";
  ProcessEventSink().Report(4, id, text);
}

bool SystemdRuns() {
  struct stat st;
  return stat("/run/systemd/system", &st) == 0 && S_ISDIR(st.st_mode);
}

// Runs systemctl (or its stand-in) with one verb and the unit; true when it succeeded.
// Its messages on standard output ("Created symlink ...") are not the installer's.
bool Systemctl(const Settings& s, const char* verb, bool with_unit) {
  const std::string program = s.systemctl.empty() ? "systemctl" : s.systemctl;
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(verb)};
  if (with_unit) argv.push_back(const_cast<char*>(kUnitFileName));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  int status;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool UseSystemctl(const Settings& s) {
  return !s.systemctl.empty() || (s.unit_dir == kSystemUnitDir && SystemdRuns());
}

std::string UnitPath(const Settings& s) { return s.unit_dir + "/" + kUnitFileName; }

// Writes the whole unit under a temporary name and renames it into place, so that
// systemd never reads half a unit.
bool WriteUnit(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".new";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

bool Install(const Settings& s) {
  // The program of the current folder; the installer is run from the folder that holds it.
  std::string folder;
  if (char* cwd = getcwd(nullptr, 0)) {
    folder = cwd;
    free(cwd);
  } else {
    std::printf("\nErro %ld obtendo arquivo do programa.", static_cast<long>(errno));
  }
  const std::string program = folder.empty()  ? std::string(kProgramName)
                              : folder == "/" ? "/" + std::string(kProgramName)
                                              : folder + "/" + kProgramName;
  std::optional<std::string> unit;
  if (!folder.empty()) {
    unit = UnitFileText(program, folder);
    if (!unit) std::printf("\nErro %ld obtendo arquivo do programa.", static_cast<long>(EINVAL));
  }
  bool ok = unit && WriteUnit(UnitPath(s), *unit);
  if (ok && UseSystemctl(s)) {
    ok = Systemctl(s, "daemon-reload", false) && Systemctl(s, "enable", true);
    if (!ok) {
      // Not installed after all: nothing is left half done.
      Systemctl(s, "disable", true);
      unlink(UnitPath(s).c_str());
      Systemctl(s, "daemon-reload", false);
    }
  }
  if (!ok) {
    std::fputs("\nErro Criando Servico.\n", stdout);
    return false;
  }
  std::fputs("\nServico Criado.\n", stdout);
  Report(900, std::string("O Servico \"") + kDisplayName + "\" Foi Instalado. " + kBanner);
  return true;
}

bool Remove(const Settings& s) {
  const std::string path = UnitPath(s);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  const bool systemctl = UseSystemctl(s);
  // Disabling needs the unit still in place; a failure leaves the removal to go on.
  if (systemctl) Systemctl(s, "disable", true);
  if (unlink(path.c_str()) != 0) return false;
  if (systemctl) Systemctl(s, "daemon-reload", false);
  Report(901, std::string("O Servico\"") + kDisplayName + "\" Foi Desinstalado. " + kBanner);
  return true;
}

Settings ParseArgs(const std::vector<std::string>& args) {
  Settings s;
  bool have_action = false;
  for (const std::string& a : args) {
    if (a.rfind("--unit-dir=", 0) == 0) {
      s.unit_dir = a.substr(11);
    } else if (a.rfind("--systemctl=", 0) == 0) {
      s.systemctl = a.substr(12);
    } else if (!have_action) {
      have_action = true;
      s.action = a.empty() ? 0 : a[0];
    }
  }
  return s;
}

}  // namespace

std::optional<std::string> UnitFileText(const std::string& program, const std::string& folder) {
  if (!UsableInUnit(program) || !UsableInUnit(folder)) return std::nullopt;
  std::string t;
  t += "# The service ServicoOrvalis: the watchdog ServVonel, which keeps the server running.\n";
  t += "# Written by ServicoKVR (\"ServicoKVR C\" writes it again, \"ServicoKVR D\" removes it).\n";
  t += "[Unit]\n";
  t += std::string("Description=") + kDisplayName + "\n";
  t += "After=network.target\n";
  t += "\n[Service]\n";
  t += "Type=simple\n";
  t += "ExecStart=" + QuoteCommand(program) + "\n";
  t += "WorkingDirectory=" + EscapeSpecifiers(folder) + "\n";
  t += "# The watchdog stops its server itself: SIGTERM, then it waits for the shutdown.\n";
  t += "KillMode=mixed\n";
  t += "TimeoutStopSec=60\n";
  t += "# Started again should the watchdog itself die.\n";
  t += "Restart=on-failure\n";
  t += "RestartSec=5\n";
  t += "# Pause (SIGTSTP) and continue (SIGCONT) show in the status.\n";
  t += "NotifyAccess=main\n";
  t += "# The server's console lines are in its message file.\n";
  t += "StandardOutput=null\n";
  t += "\n[Install]\n";
  t += "WantedBy=multi-user.target\n";
  return t;
}

int RunInstaller(const std::vector<std::string>& args) {
  const Settings s = ParseArgs(args);
  SetSyslogIdent(kEventSource);
  std::printf("\n%s", kBanner);
  switch (s.action) {
    case 'C':
    case 'c':
      Remove(s);  // a repeated installation replaces the service
      Install(s);
      break;
    case 'D':
    case 'd':
      std::fputs(Remove(s) ? "\nServiço Deletado.\n" : "\nErro Deletando Servico.\n", stdout);
      break;
    default:
      std::fputs("\nParametro Invalido.\nUse:", stdout);
      std::fputs("\nServicoKVR D - para desinstalar o Servico.", stdout);
      std::fputs("\nServicoKVR C - para Instalar o Servico.\n", stdout);
      break;
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace vonel::installer
