// Wire layout of the payloads exchanged with the terminals: identifiers, offsets, widths,
// item tags and the result codes of the decoders and builders. Constants only; the
// decoders and builders that use them live in the message_*.cc files:
//
//   message_payload.h          bounded reading and writing of one payload
//   message_items.h            optional tagged items after a request's fixed part
//   message_passages.h         V, I, K, O           (passage requests and records)
//   message_replies.h          W, H, }              (replies inside an exchange)
//   message_reports.h          E, F, L, 7, T        (terminal reports)
//   message_queries.h          G, 8, y              (card, message and template queries)
//   message_answers.h          Z, Y, J, y, G, 8     (server answers)
//   command_catalogue.h        length, code and parameter byte by command number
//   message_commands.h         PendingCommand fields and catalogue commands
//   message_command_answers.h  answers of the terminal to commands
//
// A payload starts at the first data byte of a frame; offset 0 is the identifier. Numbers
// are big-endian. A payload is at most kMaxPayload bytes (one channel buffer). The
// offsets of each message sit in a namespace of their own under vonel::wire.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vonel {

inline constexpr size_t kMaxPayload = 1024;

// Results of the decoders and builders. Builders return the payload length (>= 1) on
// success; decoders return kMessageOk.
inline constexpr int32_t kMessageOk = 0;
inline constexpr int32_t kMessageTooShort = -1;         // shorter than the fixed part
inline constexpr int32_t kMessageWrongIdentifier = -2;  // byte 0 is not the message's
inline constexpr int32_t kMessageBadInput = -3;         // builder input out of its range
inline constexpr int32_t kMessageNoRoom = -4;           // output buffer too small
inline constexpr int32_t kMessageNotBuilt = -5;         // command not built by this module

// ---- Identifiers ------------------------------------------------------------------------

// Actions (start a new exchange).
inline constexpr uint8_t kIdPendingCounts = '7';   // free positions of the pending list
inline constexpr uint8_t kIdMessageRequest = '8';  // the person's display message
inline constexpr uint8_t kIdNoLayout = '?';        // routed as an action, then dropped
inline constexpr uint8_t kIdEmergency = 'E';
inline constexpr uint8_t kIdInputStates = 'F';
inline constexpr uint8_t kIdCardPending = 'G';  // pending on-line updates of a card
inline constexpr uint8_t kIdIdentification = 'I';
inline constexpr uint8_t kIdOfflineTransaction = 'K';
inline constexpr uint8_t kIdCardUpdateReport = 'L';
inline constexpr uint8_t kIdOfflineRecord = 'O';
inline constexpr uint8_t kIdEnrolment = 'T';
inline constexpr uint8_t kIdConsultation = 'V';
inline constexpr uint8_t kIdTemplateRequest = 'y';

// Exchange replies (continue the exchange that waits for them).
inline constexpr uint8_t kIdPendingResult = 'H';
inline constexpr uint8_t kIdPassageResult = 'W';
inline constexpr uint8_t kIdRepeatRequest = '}';

// Server answers in the consultation exchange.
inline constexpr uint8_t kIdAcknowledgement = 'Z';
inline constexpr uint8_t kIdAccessAnswer = 'Y';
inline constexpr uint8_t kIdDecisionAnswer = 'J';
inline constexpr uint8_t kIdTemplateAnswer = 'y';
inline constexpr uint8_t kIdCardPendingAnswer = 'G';
inline constexpr uint8_t kIdMessageAnswer = '8';

// ---- Common encodings -------------------------------------------------------------------

inline constexpr size_t kMatriculaBytes = 6;  // BCD, 12 digits
inline constexpr size_t kMatriculaDigits = 12;
inline constexpr size_t kVehicleBytes = 6;      // 12 hex characters
inline constexpr size_t kMessageTextSize = 32;  // display message
inline constexpr size_t kCoordinateText = 17;   // coordinate characters, then a number byte
inline constexpr size_t kCoordinateBlock = kCoordinateText + 1;

// PassageTime: the passage time of a request as the server keeps it per terminal (6 bytes):
// hour, minute, day, month and two-digit year, each one BCD byte as received, then the
// weekday 1 (Sunday) .. 7 (Saturday) from the request flags, 0 when the message has none.
struct PassageTime {
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t day = 0;
  uint8_t month = 0;
  uint8_t year = 0;
  uint8_t weekday = 0;
};

inline constexpr uint8_t kDefaultEvent = 0x99;
inline constexpr uint8_t kDefaultFunctionCode = 0xFF;
inline constexpr uint8_t kItemListEnd = 0xFF;  // also what reading past the payload yields

// Request flags of V and I (byte 7).
inline constexpr uint8_t kFlagWeekdayMask = 0x07;
inline constexpr uint8_t kFlagPin = 0x08;  // V: PIN wanted; I: PIN present
inline constexpr uint8_t kFlagMeal = 0x10;
inline constexpr uint8_t kFlagBiometric = 0x20;      // V only
inline constexpr uint8_t kFlagCheckFunction = 0x20;  // I only
inline constexpr uint8_t kFlagExit = 0x40;
inline constexpr uint8_t kFlagTemplates = 0x80;

// Direction and transaction byte of K, O and W.
inline constexpr uint8_t kTransactionExit = 0x80;
inline constexpr uint8_t kTransactionCodeMask = 0x7F;
inline constexpr uint8_t kAccessColumnMask = 0x3F;

// ---- Request item tags ------------------------------------------------------------------

inline constexpr uint8_t kTagMarker = 0xA2;      // 2 bytes; the byte after it is skipped
inline constexpr uint8_t kTagEvent = 0xFA;       // 2 bytes: event byte
inline constexpr uint8_t kTagVehicle = 0xFB;     // 7 bytes: 6-byte vehicle identifier
inline constexpr uint8_t kTagAuxiliary = 0xFE;   // 2 bytes: auxiliary byte (V)
inline constexpr uint8_t kTagIdentifier = 0xFC;  // 7 bytes: 6-byte identifier (W)
inline constexpr uint8_t kTagAuxInputs = 0xC0;   // 2 bytes: auxiliary input states (F)

// Tag sets: the `accepted` argument of ScanRequestItems (message_items.h).
inline constexpr uint8_t kAcceptMarker = 0x01;
inline constexpr uint8_t kAcceptEvent = 0x02;
inline constexpr uint8_t kAcceptVehicle = 0x04;
inline constexpr uint8_t kAcceptAuxiliary = 0x08;
inline constexpr uint8_t kAcceptAuxInputs = 0x10;

inline constexpr uint8_t kConsultationTags =
    kAcceptMarker | kAcceptEvent | kAcceptVehicle | kAcceptAuxiliary;
inline constexpr uint8_t kIdentificationTags = kAcceptMarker | kAcceptEvent | kAcceptVehicle;
inline constexpr uint8_t kOfflineTransactionTags = kAcceptMarker | kAcceptVehicle;
inline constexpr uint8_t kOfflineRecordTags = kAcceptMarker | kAcceptEvent | kAcceptVehicle;
inline constexpr uint8_t kInputStateTags = kAcceptAuxInputs;

// ---- Action layouts ---------------------------------------------------------------------

// V: on-line access consultation.
namespace wire::consultation {
inline constexpr size_t kMatricula = 1;
inline constexpr size_t kFlags = 7;
inline constexpr size_t kTime = 8;  // hh mm DD MM YY
inline constexpr size_t kItems = 13;
inline constexpr size_t kFixedSize = 13;
}  // namespace wire::consultation

// I: on-line identification with rule selection.
namespace wire::identification {
inline constexpr size_t kMatricula = 1;
inline constexpr size_t kFlags = 7;
inline constexpr size_t kChecks = 8;
inline constexpr size_t kTime = 9;  // hh mm DD MM YY
inline constexpr size_t kFunctionCode = 14;
inline constexpr size_t kPositionCounter = 15;
inline constexpr size_t kAccessColumn = 16;
inline constexpr size_t kPin = 17;  // 3 bytes, only with kFlagPin
inline constexpr size_t kPinBytes = 3;
inline constexpr size_t kItems = 17;
inline constexpr size_t kItemsAfterPin = 20;
inline constexpr size_t kFixedSize = 17;
inline constexpr size_t kFixedSizeWithPin = 20;
}  // namespace wire::identification

// Check selection of I (byte 8).
inline constexpr uint8_t kCheckPosition = 0x01;
inline constexpr uint8_t kCheckDateRange = 0x02;
inline constexpr uint8_t kCheckValidity = 0x04;
inline constexpr uint8_t kCheckGroups = 0x08;
inline constexpr uint8_t kCheckTimeBand = 0x10;

// K: off-line passage with transaction.
namespace wire::offline_transaction {
inline constexpr size_t kTransaction = 1;  // bit 7 direction, bits 0-6 code
inline constexpr size_t kHourMinute = 2;
inline constexpr size_t kEvent = 4;
inline constexpr size_t kDate = 5;  // DD MM YY
inline constexpr size_t kZone = 8;
inline constexpr size_t kAccessColumn = 9;
inline constexpr size_t kReader = 10;
inline constexpr size_t kMatricula = 11;
inline constexpr size_t kByte17 = 17;  // 0x99 = benefit terminal
inline constexpr size_t kByte18 = 18;
inline constexpr size_t kByte19 = 19;  // 1 = consult the person anyway
inline constexpr size_t kByte20 = 20;
inline constexpr size_t kItems = 21;
inline constexpr size_t kFixedSize = 21;
inline constexpr uint8_t kBenefitTerminal = 0x99;
inline constexpr uint8_t kConsultAnyway = 1;
}  // namespace wire::offline_transaction

// O: off-line passage record. What follows offset 15 depends on the total length.
namespace wire::offline_record {
inline constexpr size_t kMatricula = 1;
inline constexpr size_t kHourMinute = 7;
inline constexpr size_t kDate = 9;  // DD MM YY
inline constexpr size_t kTransaction = 12;
inline constexpr size_t kAccessColumn = 13;
inline constexpr size_t kReader = 14;
inline constexpr size_t kTail = 15;
inline constexpr size_t kFixedSize = 15;
inline constexpr size_t kWithIdentifier = 19;                // 4-byte identifier
inline constexpr size_t kWithCoordinates = 33;               // coordinate block
inline constexpr size_t kWithCoordinatesAndIdentifier = 37;  // block + 4-byte identifier
inline constexpr size_t kIdentifierBytes = 4;
}  // namespace wire::offline_record

// T: biometric enrolment at the terminal.
namespace wire::enrolment {
inline constexpr size_t kMatricula = 1;
inline constexpr size_t kParameter = 8;
inline constexpr size_t kTemplate = 9;
inline constexpr size_t kFixedSize = 9;
}  // namespace wire::enrolment

// Template bytes of a T by the terminal's template family (0 = none).
constexpr size_t EnrolmentTemplateSize(char family) {
  switch (family) {
    case '1':
      return 9;
    case '2':
    case '3':
      return 348;
    case '4':
    case '5':
      return 413;
    case '6':
    case '7':
      return 320;
    case '8':
      return 384;
    default:
      return 0;
  }
}

// F: state of the 24 inputs. Length 14: one bit per input; otherwise three bits.
namespace wire::input_states {
inline constexpr size_t kShortSize = 14;
inline constexpr size_t kShortStates = 1;  // 3 bytes
inline constexpr size_t kShortSecond = 4;  // 3 bytes
inline constexpr size_t kShortDate = 7;    // 3 bytes
inline constexpr size_t kShortTime = 10;   // 3 bytes
inline constexpr size_t kShortExtra = 13;
inline constexpr size_t kLongStates = 1;  // 9 bytes
inline constexpr size_t kLongSecond = 10;
inline constexpr size_t kLongDate = 13;
inline constexpr size_t kLongTime = 16;
inline constexpr size_t kLongExtra = 19;
inline constexpr size_t kItems = 20;
inline constexpr size_t kLongFixedSize = 20;
inline constexpr size_t kShortStateBytes = 3;
inline constexpr size_t kLongStateBytes = 9;
}  // namespace wire::input_states

// E: emergency.
namespace wire::emergency {
inline constexpr size_t kPoint = 1;  // low nibble
inline constexpr size_t kKind = 6;   // BCD 1..4
inline constexpr size_t kHourMinute = 8;
inline constexpr size_t kDate = 10;  // DD MM YY
inline constexpr size_t kFixedSize = 13;
inline constexpr uint8_t kOtherKind = 5;
}  // namespace wire::emergency

// G: request for pending on-line updates of a card.
namespace wire::card_pending {
inline constexpr size_t kCard = 1;  // 7 bytes
inline constexpr size_t kCardBytes = 7;
inline constexpr size_t kSerial = 8;  // double word
inline constexpr size_t kFlag = 12;   // absent when the length is 12
inline constexpr size_t kFixedSize = 12;
inline constexpr char kZeroCardText[] = "01010100000000";
}  // namespace wire::card_pending

// L: smart-card update report.
namespace wire::card_update {
inline constexpr size_t kCard = 1;    // 7 bytes
inline constexpr size_t kNumber = 8;  // double word
inline constexpr size_t kDate = 12;   // 3 bytes
inline constexpr size_t kTime = 15;   // 2 bytes
inline constexpr size_t kFlag = 17;   // present when the length is above 17
inline constexpr size_t kCount = 18;  // word
inline constexpr size_t kFixedSize = 17;
}  // namespace wire::card_update

// 7: free positions of the pending list.
namespace wire::pending_counts {
inline constexpr size_t kFirst = 1;
inline constexpr size_t kSecond = 3;
inline constexpr size_t kFixedSize = 3;
}  // namespace wire::pending_counts

// 8 and y: the matrícula and one request byte.
namespace wire::person_query {
inline constexpr size_t kMatricula = 1;
inline constexpr size_t kRequest = 7;
inline constexpr size_t kFixedSize = 8;
inline constexpr uint8_t kWantsMessage = 0x01;          // 8
inline constexpr uint8_t kTemplateSelectorMask = 0x03;  // y
inline constexpr uint8_t kTemplateMessage = 0x04;       // y
}  // namespace wire::person_query

// ---- Exchange reply layouts -------------------------------------------------------------

// W: passage confirmation after a Y answer.
namespace wire::passage_result {
inline constexpr size_t kTransaction = 1;
inline constexpr size_t kHourMinute = 2;
inline constexpr size_t kDate = 4;             // DD MM YY
inline constexpr size_t kPositionCounter = 7;  // BCD
inline constexpr size_t kAccessColumn = 8;
inline constexpr size_t kReader = 9;  // "00" when the length is below 10
inline constexpr size_t kTail = 10;
inline constexpr size_t kFixedSize = 9;
inline constexpr size_t kWithIdentifier = 14;            // 4-byte identifier at 10
inline constexpr size_t kItemsAbove = 16;                // items when the length is above
inline constexpr size_t kCoordinatesAbove = 27;          // coordinates when above
inline constexpr size_t kCoordinatesAndIdentifier = 32;  // 4-byte identifier after them
inline constexpr size_t kIdentifierBytes = 4;
inline constexpr size_t kTaggedIdentifierBytes = 6;
}  // namespace wire::passage_result

// H: answer to a G answer that carried updates.
namespace wire::pending_result {
inline constexpr size_t kResult = 1;
inline constexpr size_t kFreeOnline = 2;
inline constexpr size_t kFreeOffline = 4;
inline constexpr size_t kFixedSize = 6;
}  // namespace wire::pending_result

// ---- Answer layouts ---------------------------------------------------------------------

// Y access answer: identifier, two decision bytes, position byte, block flags.
namespace wire::access_answer {
inline constexpr size_t kFlags1 = 1;
inline constexpr size_t kFlags2 = 2;
inline constexpr size_t kPosition = 3;
inline constexpr size_t kBlockFlags = 4;
inline constexpr size_t kBlocks = 5;
inline constexpr size_t kShortSize = 5;
inline constexpr size_t kShortSizeWithPin = 8;
inline constexpr size_t kPinBytes = 3;
inline constexpr size_t kBenefitSize = 6;
inline constexpr size_t kRepeatBlock = 413;
inline constexpr size_t kRepeatSize = 1 + kRepeatBlock;
inline constexpr uint8_t kUnknownPosition = 0x99;
inline constexpr uint8_t kRefusedFlags2 = 0x80;
}  // namespace wire::access_answer

// Block flags of the full Y answer (byte 4); bits 4-7 come from the access decision.
inline constexpr uint8_t kBlockPin = 0x01;
inline constexpr uint8_t kBlockMessage = 0x02;
inline constexpr uint8_t kBlockFirstTemplate = 0x04;
inline constexpr uint8_t kBlockSecondTemplate = 0x08;
inline constexpr uint8_t kBlockDecisionBits = 0xF0;

// Template block of the Y answer by the terminal's template family. Families 3, 5 and 7
// (and families without templates) send an empty block although the flag is set.
constexpr size_t AccessTemplateBlockSize(char family) {
  switch (family) {
    case '1':
      return 9;
    case '2':
      return 348;
    case '4':
    case '6':
    case '8':
      return 413;
    default:
      return 0;
  }
}

// Template block of the y answer: 348 bytes, 413 on a terminal of template family 5.
constexpr size_t QueryTemplateBlockSize(char family) { return family == '5' ? 413 : 348; }

// J decision answer.
namespace wire::decision_answer {
inline constexpr size_t kDecision = 1;
inline constexpr size_t kFlags = 2;
inline constexpr size_t kMessage = 3;
inline constexpr size_t kSize = 3;
inline constexpr size_t kSizeWithMessage = 35;
inline constexpr uint8_t kMessageFollows = 0x01;
}  // namespace wire::decision_answer

// G answers.
namespace wire::card_pending_answer {
inline constexpr size_t kNoPendingSize = 17;
inline constexpr char kNoPendingText[] = "SEMPENDENCIA";
inline constexpr size_t kHeaderBytes = 9;
inline constexpr size_t kUpdates = 21;
}  // namespace wire::card_pending_answer

// ---- Commands ---------------------------------------------------------------------------

// PendingCommand: the 19-byte command request of a terminal.
namespace wire::pending_command {
inline constexpr size_t kSize = 19;
inline constexpr size_t kStatus = 0;
inline constexpr size_t kNumber = 1;  // two decimal digits
inline constexpr size_t kListSelector = 3;
inline constexpr size_t kParameter = 4;
inline constexpr size_t kParameterSize = 15;  // blank-padded
}  // namespace wire::pending_command

inline constexpr char kNotImplemented[] = "NAO IMPLEMENTADO";
inline constexpr size_t kNotImplementedSize = 16;

}  // namespace vonel
