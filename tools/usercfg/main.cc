// usercfg <file> <user>: stores <user>'s password, read from standard input,
// in the credential file <file>. See usercfg.h.

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "tools/usercfg/usercfg.h"

namespace {

termios saved_mode;

// Ctrl+C while the password is being typed must not leave echo off.
void RestoreAndDie(int sig) {
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_mode);
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "uso: usercfg <arquivo> <usuario>   (senha em uma linha da entrada padrao)\n";
    return 2;
  }
  // Typed at a terminal: prompt on stderr and keep the password off the screen.
  const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_mode) == 0;
  if (tty) {
    signal(SIGINT, RestoreAndDie);
    signal(SIGTERM, RestoreAndDie);
    signal(SIGHUP, RestoreAndDie);
    termios quiet = saved_mode;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    std::cerr << "Senha: " << std::flush;
  }
  const int rc = vonel::RunUsercfg(argv[1], argv[2], std::cin, std::cout, std::cerr);
  if (tty) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_mode);
    std::cerr << "\n";
  }
  return rc;
}
