// The watchdog's version texts and its table of event texts. Each event id has a text in
// which "%1" stands for what the caller reports; the system log (ident kEventSource)
// receives the finished text as "[id] text".
//
//   700  start                      710  restart of the server   805  parameter file missing
//   701  end                        711  the server ended        806  silent server killed
//   702  server killed at the stop  802  the server not started  807  that kill failed
//   709  program name from the parameter file
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vonel::servvonel {

inline constexpr char kEventSource[] = "ServVonel(V.02.04.00)";
// "Versão %02d.%02d.%02d - %s" expanded with 2, 4, 0 and the date.
inline constexpr char kVersionText[] = "Versão 02.04.00 - 26/07/2007";
// What `ServVonel --version` prints (the About box).
inline constexpr char kAboutTitle[] = "Sobre";
inline constexpr char kAboutText[] = "ServVonel Versão 2.0.0";

inline constexpr int kLevelError = 1;
inline constexpr int kLevelWarning = 2;
inline constexpr int kLevelInfo = 4;

// The table's text for `id` filled with `insert`; an id without a text gives `insert`.
std::string EventText(uint32_t id, std::string_view insert);

// Reports event `id` to the process's event sink (syslog, or VONEL_EVENT_LOG).
void ReportEvent(int level, uint32_t id, std::string_view insert);

}  // namespace vonel::servvonel
