// What a simulated terminal sends besides passages: an emergency (E), the state of its 24
// inputs (F, both forms), a pending identification (G) answered with H, a card update
// report (L), a load acknowledgement (7), a message query (8), and a smart-card passage
// (K with the person's data on the card). Builders of the payloads, a description of the
// server's answers (G, 8, Z), and the command-line options that run one of them.
//
// Written apart from the server's message catalogue, on purpose: a fault shared by both
// would not show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/nodar-sim/nodar_sim.h"
#include "tools/nodar-sim/passages.h"

namespace vonel::sim {

// E: emergency input `input` (1..4 are the emergency inputs) at `point`.
Bytes BuildE(uint8_t input, uint8_t point, const Passage& when);

// F of 14 bytes: one bit per input (3 bytes, input 1 in the highest bit), the second set,
// date, time (with seconds), the extra byte.
Bytes BuildFShort(const Bytes& states, const Bytes& second, const Passage& when, uint8_t extra);
// F of 20 bytes or more: three bits per input (9 bytes), then as above; with `aux`, item
// 0xC0 and its byte.
Bytes BuildFLong(const Bytes& states, const Bytes& second, const Passage& when, uint8_t extra,
                 std::optional<uint8_t> aux);

// G: the card identifier (14 hex digits), its serial number, and the flag byte if any.
Bytes BuildG(const std::string& card, uint32_t serial, std::optional<uint8_t> flag);
// H: the terminal's result of the updates and its free on-line and off-line positions.
Bytes BuildH(uint8_t result, uint16_t free_online, uint16_t free_offline);
// L: the card, the number (the update's serial), date and time; the expiry flag and the
// free count when given.
Bytes BuildL(const std::string& card, uint32_t number, const Passage& when,
             std::optional<uint8_t> expired, std::optional<uint16_t> free_count);
// 7: the load number and, when given, the free count.
Bytes Build7(uint16_t load, std::optional<uint16_t> free_count);
// 8: the person's message, asked for (bit 0) or not.
Bytes Build8(const std::string& matricula, bool ask);

// K of a smart-card terminal: the passage as BuildK, the zone (BCD) and the card's data:
// the interval (byte 17), its credits left (18), the status digit (19), the message
// counter (20).
struct CardData {
  uint8_t zone = 0;
  uint8_t interval = 0;
  uint8_t credits = 0;
  uint8_t status = 0;
  uint8_t counter = 0;
};
Bytes BuildSmartK(const std::string& matricula, uint8_t decision, uint8_t column, bool exit,
                  const Passage& when, const CardData& card);

// One line for people about a G, 8 or Z answer (anything else: DescribeAnswer).
std::string DescribeActionAnswer(const Bytes& payload);

// ---- The command line ----------------------------------------------------------------------

enum class ActionKind {
  kNone,
  kEmergency,
  kInputs,
  kPending,
  kCardReport,
  kLoadAck,
  kMessage,
  kSmartK
};

struct ActionArgs {
  ActionKind kind = ActionKind::kNone;
  std::string subject;  // the option's value: input, form, card, load, matrícula
  uint32_t serial = 1;
  uint8_t result = 0;
  std::optional<uint16_t> free_count;
  bool expired = false;
  bool flagged = false;
  bool echo = false;  // 8 without bit 0
  std::optional<uint8_t> aux;
  std::string states;  // hex
  CardData card;
  uint8_t decision = 16;
  uint8_t column = 0;
  bool exit = false;
};

// The options of these actions (see main.cc); true when `option` is one of them. Those
// without a value leave `value` unread.
bool ActionSwitch(const std::string& option, ActionArgs* a);
bool ActionOption(const std::string& option, const std::string& value, ActionArgs* a);

// Sends the action, prints each answer decoded (and answers a G's updates with H); true
// when the server answered as the protocol says.
bool RunAction(Terminal& t, const ActionArgs& a, const Passage& when);

}  // namespace vonel::sim
