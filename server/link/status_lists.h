// The operator's two status lists, kept in memory: the protocol list (one line per
// listening protocol: "TCP/IP\t<registered> / <limit>") and the terminal list (one line per
// connected terminal: "<registration text>\tCONECTADO"). Any thread may read or replace them.
#pragma once

#include <string>
#include <vector>

namespace vonel {

std::vector<std::string> ProtocolList();
std::vector<std::string> TerminalList();
void SetProtocolList(std::vector<std::string> lines);
void SetTerminalList(std::vector<std::string> lines);

// "%s\t%d / %d"
std::string ProtocolLine(const std::string& name, int count, int limit);
// "%s\tCONECTADO"
std::string TerminalLine(const std::string& registration);

}  // namespace vonel
