/*
 * Holds the operator's protocol and terminal lines behind one mutex. Readers get a copy taken
 * under the lock, and writers swap in a whole list, so no caller sees a list half replaced.
 */
#include "server/link/status_lists.h"

#include <cstdio>
#include "platform/mutex.h"

namespace vonel {

namespace {

struct Lists {
  Mutex mu;
  std::vector<std::string> protocol GUARDED_BY(mu);
  std::vector<std::string> terminal GUARDED_BY(mu);
};

Lists& L() {
  static Lists* lists = new Lists;  // never destroyed: other threads read it until exit
  return *lists;
}

}  // namespace

std::vector<std::string> ProtocolList() {
  MutexLock lock(&L().mu);
  return L().protocol;
}

std::vector<std::string> TerminalList() {
  MutexLock lock(&L().mu);
  return L().terminal;
}

void SetProtocolList(std::vector<std::string> lines) {
  MutexLock lock(&L().mu);
  L().protocol = std::move(lines);
}

void SetTerminalList(std::vector<std::string> lines) {
  MutexLock lock(&L().mu);
  L().terminal = std::move(lines);
}

std::string ProtocolLine(const std::string& name, int count, int limit) {
  char text[128];
  // snprintf cuts lines longer than 127 characters short.
  snprintf(text, sizeof text, "%s\t%d / %d", name.c_str(), count, limit);
  return text;
}

std::string TerminalLine(const std::string& registration) { return registration + "\tCONECTADO"; }

}  // namespace vonel
