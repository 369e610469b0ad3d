// ServicoKVR: installs and removes the service ServicoOrvalis, which runs the watchdog
// ServVonel of the current folder under systemd.
//
//   ServicoKVR C   (or c, Create...)  writes the unit, replacing an existing one, reloads
//                                     systemd and enables the service (automatic start)
//   ServicoKVR D   (or d, DELETE...)  disables the service and removes the unit; a running
//                                     service keeps running until it is stopped
//   anything else                     prints the usage text
//
// The first character of the first argument that is not an option selects the action.
// Options (for tests): --unit-dir=<folder> writes the unit there instead of
// /etc/systemd/system; --systemctl=<program> runs that program in place of systemctl.
// systemctl is run only for the system's unit folder and when systemd runs, unless a
// program is named.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vonel::installer {

inline constexpr char kServiceName[] = "ServicoOrvalis";
inline constexpr char kUnitFileName[] = "ServicoOrvalis.service";
inline constexpr char kDisplayName[] = "Conexão Nodar Orvalis";
inline constexpr char kProgramName[] = "ServVonel";
inline constexpr char kSystemUnitDir[] = "/etc/systemd/system";
inline constexpr char kEventSource[] = "ServicoKVR";
// "ServicoKVR Versão %d.%d.%d - %s" expanded with 2, 0, 0 and the date.
inline constexpr char kBanner[] = "ServicoKVR Versão 2.0.0 - 03/11/2004";

// The unit that runs `program` (an absolute path) in `folder`, or nothing when one of
// them cannot be written into a unit file as it is: a control character (a line break
// would add settings of its own), a quote or backslash (refused by systemd in a
// program's path), a blank at the end, or text that is not UTF-8.
std::optional<std::string> UnitFileText(const std::string& program, const std::string& folder);

// Runs the installer with the arguments after the program name; prints on standard
// output and returns the exit code.
int RunInstaller(const std::vector<std::string>& args);

}  // namespace vonel::installer
