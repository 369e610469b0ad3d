// The TransactionRecord: per terminal, the request in hand and the command being
// exchanged. It belongs to the terminal's own thread; nothing else touches it.
//
// The command side (command number, expected answer code, command bytes that the answer
// replaces, the notice text) is used by the command machine and the initialisation; the
// action machine adds its fields (answer buffer, decoded request, person result) here.
#pragma once

#include <cstdint>

#include "server/link/frame_format.h"

namespace vonel {

inline constexpr int kMatriculaLength = 12;
inline constexpr int kNoticeTextLength = 30;

struct TransactionRecord {
  // The matrícula text of the request (12 characters and a terminating zero).
  char matricula[kMatriculaLength + 1] = {};

  // Command side.
  uint8_t command_number = 0;
  uint8_t expected_code = 0;   // the command code sent; an answer must start with it
  int32_t command_length = 0;  // replaced by the answer's length when it arrives
  uint8_t command[frame::kChannelSize] = {};
  char command_notice_text[kNoticeTextLength + 1] = {};

  // Retry counters shared by the machines of the terminal.
  uint8_t retry1 = 0;
  uint8_t retry2 = 0;

  // The notice code of the last notice started (0..99).
  uint8_t notice_code = 0;
};

}  // namespace vonel
