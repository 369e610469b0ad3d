// The work of the thread SupervisionaCausu: the periodic database-side work, on the three
// fixed database sessions of the second account. When the thread starts it sets, in this
// order (each logs its line when set):
//
//   607 TimerConBD        60 s          context supervision (context_supervision.h)
//   604 TimerStColetor    60 s          the collector-status pass (collector_status.h)
//   608 TimerComandos      2 s          the pending-work scanner (pending_scan.h)
//   610 TimerLoadDig      DIGAUTO min   the automatic template-load pass; only when
//                                       DIGAUTO is not 0
//   606 TimerDtHora       CMDHORA h     every slot's date-time request; only when CMDHORA
//                                       is not 0, at most 18 hours
//
// TimerComandos, every tick: when the last scan is done, a new one starts; otherwise its
// watch counter goes up, and once the scan has shown no end for five ticks
// "Parou Gerenciador Comandos" is logged and the scanner is released again.
//
// Each routine runs under a guard with its name: an exception logs the name and ends the
// process.
//
// Threads: everything here runs on SupervisionaCausu. The date-time requests it sets are
// atomic flags of the terminals, read by their issuing machines.
#pragma once

#include <cstdint>
#include <string>

#include "platform/message_queue.h"
#include "server/terminal/terminal_table.h"

namespace vonel {

inline constexpr uint32_t kTimerStColetor = 604;
inline constexpr uint32_t kTimerDtHora = 606;
inline constexpr uint32_t kTimerComandos = 608;
inline constexpr uint32_t kTimerLoadDig = 610;
inline constexpr int64_t kTimerStColetorSeconds = 60;
inline constexpr int64_t kTimerComandosSeconds = 2;
inline constexpr int kCmdHoraMaxHours = 18;

struct CausuSupervision {
  int second_ms = 1000;                   // one second of the periods (tests shorten it)
  std::string ipsca = "000.000.000.000";  // IPSCA: the server's own collector address
  int cmdhora = 0;                        // CMDHORA: hours between date-time pushes; 0 off
  int digauto = 0;                        // DIGAUTO: minutes between automatic loads; 0 off
  TerminalTable* terminals = nullptr;     // whose date-time request is set; outlives the thread
};

// On the thread SupervisionaCausu: sets its timers (TimerConBD first) and logs their lines.
void StartCausuSupervision(MessageQueue& queue, const CausuSupervision& settings);

// The period of TimerDtHora in seconds: CMDHORA hours, at most 18; 0 when off.
int64_t DtHoraPeriodSeconds(int cmdhora);

// The timers' routines.
void TimerStColetor(const CausuSupervision& settings);
// `watch` is the scanner's watch counter, kept by the timer.
void TimerComandos(int* watch);
void TimerLoadDig(const CausuSupervision& settings);
void TimerDtHora(const CausuSupervision& settings);

}  // namespace vonel
