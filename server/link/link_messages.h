// Message numbers of the terminal link: the thread messages a terminal thread handles and
// the requests that terminal threads and supervisors make to the main thread.
#pragma once

#include <cstdint>

namespace vonel {

// Thread messages to a terminal thread (wParam = lParam = 0).
inline constexpr uint32_t kMsgStart = 1029;           // registered: start the terminal
inline constexpr uint32_t kMsgAction = 1030;          // an action is in the staging buffer
inline constexpr uint32_t kMsgCommandRequest = 1031;  // the issuing machine: a command
inline constexpr uint32_t kMsgConsultaData = 1032;    // a reply is in the consultation channel
inline constexpr uint32_t kMsgTick = 1033;            // every 3 seconds
inline constexpr uint32_t kMsgSupervisao = 1034;      // alive message (to the supervisor)
inline constexpr uint32_t kMsgCommandAnswer = 1035;   // an answer is in the command channel
inline constexpr uint32_t kMsgContinuation = 1037;    // resume the held-back command machine
inline constexpr uint32_t kMsgDateTimePush = 1041;
inline constexpr uint32_t kMsgPendingOnline = 1042;
inline constexpr uint32_t kMsgPendingOffline = 1043;
inline constexpr uint32_t kMsgCleanupList = 1044;
inline constexpr uint32_t kMsgAutoTemplates = 1045;
// A protocol timer of the thread has fired; the machines run once more.
inline constexpr uint32_t kMsgTimer = 0x113;

// Requests to the main thread, each handled before the sender goes on.
inline constexpr uint32_t kMsgSendConsulta = 0x403;
inline constexpr uint32_t kMsgEncerra = 0x404;  // MW_ENCERRA: close the terminal of slot nt
inline constexpr uint32_t kMsgSendComando = 0x40C;
inline constexpr uint32_t kMsgSendPoll = 0x40E;

}  // namespace vonel
