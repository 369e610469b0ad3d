// ServicoKVR: installs or removes the service that runs the watchdog (see
// service_installer.h).
#include <string>
#include <vector>

#include "installer/service_installer.h"

int main(int argc, char** argv) {
  return vonel::installer::RunInstaller(std::vector<std::string>(argv + 1, argv + argc));
}
