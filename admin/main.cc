// Keyward: the operator's tool for the credential file user.cfg of the
// server. See keyward.h for what it does, README.md for how it is used.
//
//   Keyward             the log-on form, then the credential editor
//   Keyward --version   prints the version and ends

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "admin/keyward.h"
#include "admin/screen.h"

namespace {

constexpr char kVersion[] = "Keyward 1.0.0 - Cadastro de usuários";

// The folder of the executable, where the parameter files are looked up.
std::string ProgramDir(const char* argv0) {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  path = n > 0 ? path.substr(0, static_cast<size_t>(n)) : std::string(argv0);
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", kVersion);
    return 0;
  }
  if (argc != 1) {
    std::fprintf(stderr, "uso: Keyward [--version]\n");
    return 2;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "Keyward: precisa de um terminal\n");
    return 2;
  }
  // Only the password typed on the log-on form is ever offered to the
  // database: never one from the environment.
  unsetenv("PGPASSWORD");
  const std::string dir = ProgramDir(argv[0]);
  int rc = 2;
  bool fits;
  {
    vonel::keyward::Terminal terminal;
    fits = terminal.BigEnough();
    if (fits) rc = vonel::keyward::RunKeyward(dir);
  }
  if (!fits)
    std::fprintf(stderr, "Keyward: o terminal precisa de ao menos 78 colunas e 16 linhas\n");
  return rc;
}
