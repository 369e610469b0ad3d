// The TransactionRecord: per terminal, the request in hand and the command being
// exchanged. It belongs to the terminal's own thread; nothing else touches it. Every
// request overwrites it; nothing of it survives a request except what was written back
// to the database.
//
// Three groups of fields:
//   - the action side: the decoded request (matrícula, flags, passage time, items), what
//     the terminal lookup said about the terminal, the person's consultation and the
//     results of the access rules, the decision, and the answer buffer, which holds the
//     answer to send and, after a reception, the reply received;
//   - the command side: command number, expected answer code, the command bytes that the
//     answer replaces, the notice text;
//   - what both share: the matrícula, the retry counters and the notice code.
//
// Every message is decoded once (server/protocol/): the request's fields below are taken
// from its decoded form, and the decoded passage messages themselves are kept for the
// steps that read more of them (the passage record, the table update).
#pragma once

#include <cstdint>

#include "server/access/terminal_info.h"
#include "server/access/time_bands.h"
#include "server/protocol/message_layout.h"
#include "server/protocol/message_passages.h"
#include "server/protocol/message_replies.h"

namespace vonel {

inline constexpr int kMatriculaLength = 12;
inline constexpr int kNoticeTextLength = 30;
inline constexpr int kPositionTextLength = 25;
inline constexpr int kBenefitListLength = 16;

struct TransactionRecord {
  // The matrícula text of the request (12 characters and a terminating zero); replaced
  // by the holder's for a substitute card. received_matricula keeps it as received.
  char matricula[kMatriculaLength + 1] = {};
  char received_matricula[kMatriculaLength + 1] = {};

  // ---- The request (action side) ------------------------------------------------------

  uint8_t request_id = 0;     // identifier letter of the action ('V', 'I', 'K', 'O' ...)
  uint8_t request_flags = 0;  // byte 7 of V and I as received
  PassageTime passage_time;   // BCD bytes and the weekday 1..7 (0 when unknown)
  uint8_t function_code = kDefaultFunctionCode;
  uint8_t request_event = kDefaultEvent;  // the request's event byte
  uint8_t auxiliary = 0;                  // item 0xFE of V
  uint8_t access_column = 0;              // column of the AccessCodeTable (I, K, O)
  bool pin_present = false;               // V: the PIN is wanted; I: the PIN was entered
  char pin_entered[7] = {};               // I: the PIN as 6 hex characters
  bool vehicle_present = false;
  char vehicle[13] = {};  // 12 hex characters
  bool marker_a2 = false;
  bool meal_request = false;      // the request's meal-check bit
  bool templates_wanted = false;  // the request asks for the person's templates
  // 1 when the request asks for the duress templates; after the consultation 2 when the
  // person has them, else 0.
  uint8_t second_block_wanted = 0;
  uint8_t direction = 0;          // 0 entry, 1 exit
  uint8_t terminal_position = 0;  // I: the terminal's zone (position counter, byte 15)
  uint8_t transaction_code = 0;   // K, O, W: the terminal's decision mapped to an access code

  // The decoded uploads and passage result, for the steps that read them after the
  // dispatch (the passage record, the table update).
  OfflineTransaction offline_transaction;  // K
  OfflineRecord offline_record;            // O
  PassageResult passage_result;            // W, once the reply was analysed

  // I: the check selection (byte 8) and the check-function flag.
  bool chk_position = false;
  bool chk_period = false;
  bool chk_validity = false;
  bool chk_groups = false;
  bool chk_band = false;
  bool chk_restriction = false;
  bool chk_update_position = false;
  bool chk_group_window = false;
  bool chk_function = false;

  // ---- The terminal ---------------------------------------------------------------------

  TerminalInfo terminal;  // type ('~' when the lookup failed), group, family, plant ...
  char benefit_list[kBenefitListLength] = {};
  char benefit_index[4] = {};
  int type_digit = 0;  // blocking-list mode: the credential's TIPO field

  // ---- The person and the rules ---------------------------------------------------------

  int32_t num_reg = 0;           // consultation result: > 0 found, -2 not found
  uint8_t consult_failures = 0;  // consecutive failed consultations
  uint8_t status = 0;            // person status 0..8 (2 also for "not registered")
  bool listed = false;           // found on the list of sqlcon_lista_negra
  bool sad_blocked = false;      // blocking lists
  bool sad_exception = false;
  bool tipo_blocked = false;
  bool tipo_exception = false;
  bool substitute_consulted = false;  // the holder of a substitute card was consulted
  char position_string[kPositionTextLength + 1] = {};  // cPosic of the consultation
  uint8_t status1 = 0;                                 // result bits of the rules
  uint8_t status2 = 0;
  uint8_t meal_result = 0;           // meal rule bits
  uint8_t meal_interval_result = 0;  // meal-interval rule bits
  BandMatch band;                    // the day band that matched
  // A group rule ran for this passage: positions 25-27 of the access record hold what it
  // found, and the table update keeps them.
  bool group_rule_ran = false;
  bool function_ok = false;
  bool message_present = false;
  char message[kMessageTextSize + 1] = {};
  bool message_decrement = false;  // a shown message consumes one unit of the counter
  uint8_t message_counter = 0;
  bool credit_pending = false;  // interval terminals: the passage consumes one credit
  uint8_t interval_credits = 0;
  uint8_t interval_index = 0;
  uint8_t decision_code = 0;
  uint8_t access_code = 0;  // as stored with the passage
  // The access record could not be written back (the event code, 0 when it was): the
  // passage is logged all the same, then notice 35 is raised.
  uint8_t update_failure_code = 0;

  // The answer to send, or the reply received.
  int32_t answer_len = 0;
  uint8_t answer[kMaxPayload] = {};

  // ---- Command side ---------------------------------------------------------------------

  uint8_t command_number = 0;
  uint8_t expected_code = 0;   // the command code sent; an answer must start with it
  int32_t command_length = 0;  // replaced by the answer's length when it arrives
  uint8_t command[kMaxPayload] = {};
  char command_notice_text[kNoticeTextLength + 1] = {};
  // The 6 parameter bytes of a forced update (command 49), kept for its answer.
  uint8_t forced_update_parameter[6] = {};
  // The terminal reloads its on-line list (set by the list loads): a date-and-time command
  // from the database then records the reload with its outcome.
  bool online_reload = false;

  // ---- Shared ---------------------------------------------------------------------------

  // Retry counters: 1 bounds the retries of the current step, 2 those of the access
  // record's update and the waits for a command answer.
  uint8_t retry1 = 0;
  uint8_t retry2 = 0;

  // The notice code of the last notice started (0..99).
  uint8_t notice_code = 0;
};

}  // namespace vonel
