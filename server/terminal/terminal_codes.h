// The numbers a terminal's machines report: the event codes of its system-log events (a
// warm start reports the code of the event that caused it; its text is the event table's),
// and the codes of the notices they write to the database. Kept here so that a machine
// names what it reports.
#pragma once

#include <cstdint>

namespace vonel {

namespace event_code {
inline constexpr uint8_t kAttached = 113;  // "Inicio de Conexao"
inline constexpr uint8_t kWaitingForDatabase = 160;
inline constexpr uint8_t kNoDatabase = 164;       // the attachment failed
inline constexpr uint8_t kEnded = 165;            // "Fim de Conexao do terminal"
inline constexpr uint8_t kNoReply = 0xAB;         // 171: the exchange timed out
inline constexpr uint8_t kLinkDown = 0xAC;        // 172
inline constexpr uint8_t kInitialisation = 0xAD;  // 173: no right answer to the start
inline constexpr uint8_t kConsultation = 0x80;    // 128: the consultation kept failing
inline constexpr uint8_t kListCheck = 0x81;       // 129: sqlcon_lista_negra kept failing
inline constexpr uint8_t kBlockingLists = 0x82;   // 130
inline constexpr uint8_t kUpdateRefused = 0x87;   // 135: the write-back refused
inline constexpr uint8_t kUpdateGivenUp = 0xCB;   // 203: the write-back kept failing
inline constexpr uint8_t kPassageLog = 131;       // the passage could not be stored
inline constexpr uint8_t kOfflineLog = 132;       // the upload could not be stored
inline constexpr uint8_t kCommandRecord = 0x7C;   // 124: the command's outcome not written
inline constexpr uint8_t kListRecord = 0x7E;      // 126: a list's outcome not written
inline constexpr uint8_t kListFailure = 0xD8;     // 216: a list's failure not written
inline constexpr uint8_t kWriteBack = 0x8E;       // 142: the command request not written back
inline constexpr uint8_t kFileClose = 0x90;       // 144: the transfer file would not close
inline constexpr uint8_t kSelection = 199;        // the pending work kept failing to be read
// Credits, terminal events and cards.
inline constexpr uint8_t kAlarm = 125;                 // the alarm (or on-line state) not stored
inline constexpr uint8_t kInputStates = 132;           // the input states not stored
inline constexpr uint8_t kCardReport = 132;            // the card update report not stored
inline constexpr uint8_t kPendingRefused = 135;        // the answer to the updates refused
inline constexpr uint8_t kDebtorRecord = 145;          // the debtor record not stored
inline constexpr uint8_t kBenefitLog = 151;            // the benefit passage not stored
inline constexpr uint8_t kBenefitOfflineLog = 153;     // an uploaded one
inline constexpr uint8_t kBenefitUpdate = 154;         // the credit not written back
inline constexpr uint8_t kBenefitOfflineUpdate = 155;  // of an uploaded entry
inline constexpr uint8_t kBenefitConsultation = 158;   // the benefit consultation kept failing
inline constexpr uint8_t kPendingAnswer = 204;         // the answer to the updates not recorded
}  // namespace event_code

namespace notice_code {
inline constexpr uint8_t kCommunication = 14;  // the exchange with the terminal failed
inline constexpr uint8_t kConsultation = 28;
inline constexpr uint8_t kListCheck = 29;
inline constexpr uint8_t kUnexpectedReply = 30;
inline constexpr uint8_t kPassageLog = 31;
inline constexpr uint8_t kUpdate = 35;
}  // namespace notice_code

}  // namespace vonel
