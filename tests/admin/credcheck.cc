// credcheck <user.cfg> <user>: exits 0 when the server's credential reader
// takes, for an account named <user>, the password given on standard input
// (one line); 1 when it takes another or none; 2 on a usage error. Prints
// nothing secret.

#include <iostream>
#include <string>

#include "common/credentials.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: credcheck <user.cfg> <user>  (password on stdin)\n";
    return 2;
  }
  std::string expected;
  std::getline(std::cin, expected);
  static const char kUnset[] = "\x01unset";
  vonel::Accounts accounts{argv[2], kUnset, argv[2], kUnset};
  if (vonel::ReadCredentialFile(argv[1], &accounts) != 0) {
    std::cerr << "credcheck: cannot open " << argv[1] << "\n";
    return 1;
  }
  if (accounts.main_password == expected) return 0;
  std::cerr << "credcheck: " << (accounts.main_password == kUnset ? "no entry" : "other password")
            << " for " << argv[2] << "\n";
  return 1;
}
