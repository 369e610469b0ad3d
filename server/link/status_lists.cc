#include "server/link/status_lists.h"

#include <cstdio>
#include <mutex>

namespace vonel {

namespace {

std::mutex mu;
std::vector<std::string> protocol_lines;  // guarded by mu
std::vector<std::string> terminal_lines;  // guarded by mu

}  // namespace

std::vector<std::string> ProtocolList() {
  std::lock_guard<std::mutex> lock(mu);
  return protocol_lines;
}

std::vector<std::string> TerminalList() {
  std::lock_guard<std::mutex> lock(mu);
  return terminal_lines;
}

void SetProtocolList(std::vector<std::string> lines) {
  std::lock_guard<std::mutex> lock(mu);
  protocol_lines = std::move(lines);
}

void SetTerminalList(std::vector<std::string> lines) {
  std::lock_guard<std::mutex> lock(mu);
  terminal_lines = std::move(lines);
}

std::string ProtocolLine(const std::string& name, int count, int limit) {
  char text[128];
  snprintf(text, sizeof text, "%s\t%d / %d", name.c_str(), count, limit);
  return text;
}

std::string TerminalLine(const std::string& registration) { return registration + "\tCONECTADO"; }

}  // namespace vonel
