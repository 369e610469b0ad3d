// Vonel: the communication server between the access-control terminals and the database.
#include <string>
#include <vector>

#include "server/startup/startup.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  return vonel::RunVonel(args);
}
