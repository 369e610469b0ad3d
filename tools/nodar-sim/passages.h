// What a simulated terminal sends and reads when a person passes: the on-line
// consultation V and the passage result W after the server's Y answer, the identification
// I answered with J, and the uploaded passages O and K acknowledged with Z. Builders of the
// terminal's payloads, a decoder of the server's answers with a one-line description, and
// the terminal's own decision on a Y answer.
//
// Written apart from the server's message catalogue, on purpose: a fault shared by both
// would not show.
//
//   sim::Passage p = sim::Passage::Now();                 // the local clock, or Parse()
//   t.SendData(sim::BuildV("000100000001", p, {}));
//   t.ReadData(&f, 1000);                                  // Y
//   sim::Answer y = sim::DecodeAnswer(f.data, '0');
//   t.SendData(sim::BuildW(sim::TerminalDecision(y), 0, false, p, 1));
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vonel::sim {

using Bytes = std::vector<uint8_t>;

// The time of a passage as the terminal stamps it.
struct Passage {
  int year = 2024;  // four digits
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int weekday = 0;  // 1 Sunday .. 7 Saturday; computed by Now() and Parse()

  static Passage Now();
  // "YYYY-MM-DD hh:mm"; false when it is not such a date.
  static bool Parse(const std::string& text, Passage* out);
};

// V: a badge presented on line.
struct ConsultationOptions {
  bool exit = false;
  bool pin = false;        // the answer must carry the person's PIN
  bool meal = false;       // meal check
  bool biometric = false;  // ask for the duress templates
  bool templates = false;  // the person's templates wanted
  std::optional<uint8_t> function_code;
  std::string vehicle;  // 12 hex characters, empty for none
};
Bytes BuildV(const std::string& matricula, const Passage& when, const ConsultationOptions& o);

// W: what the terminal did after a Y answer: its decision code and access column, the
// direction and the zone of the terminal (the position counter).
Bytes BuildW(uint8_t decision, uint8_t column, bool exit, const Passage& when, uint8_t zone);

// I: an identification with the checks the server must apply.
struct IdentificationOptions {
  bool exit = false;
  bool meal = false;
  bool check_function = false;
  uint8_t checks = 0;  // bit 0 position, 1 date range, 2 validity, 3 groups, 4 band,
                       // 5 restriction, 6 update the position, 7 group window
  uint8_t function_code = 0;
  uint8_t zone = 0;  // the terminal's zone (position counter)
  uint8_t column = 0;
  std::string pin;  // 6 digits entered, empty for none
};
Bytes BuildI(const std::string& matricula, const Passage& when, const IdentificationOptions& o);

// O: a passage stored off line (length 15).
Bytes BuildO(const std::string& matricula, uint8_t decision, uint8_t column, bool exit,
             const Passage& when, uint8_t reader);
// K: a passage stored off line with its transaction (length 21); byte 19 = 1 asks the
// server to consult the person although the passage was not released.
Bytes BuildK(const std::string& matricula, uint8_t decision, uint8_t column, bool exit,
             const Passage& when, uint8_t reader, bool consult_anyway);

// A server answer taken apart.
struct Answer {
  char id = 0;  // 'Y', 'J', 'Z', or 0 when the payload is empty
  bool well_formed = false;
  // Y
  uint8_t flags1 = 0;  // situation code (bits 0-1) and rule results
  uint8_t flags2 = 0;
  uint8_t position = 0;
  uint8_t blocks = 0;
  std::string pin;      // 6 digits when block flag 0 is set
  std::string message;  // 32 characters when block flag 1 is set
  size_t first_template = 0;
  size_t second_template = 0;
  std::optional<uint8_t> level;
  std::optional<uint8_t> trailer;  // absent in the short answers
  // J
  uint8_t decision = 0;
};

// `family` is the terminal's template family, which fixes the size of template blocks.
Answer DecodeAnswer(const Bytes& payload, char family);
// One line for people: "Y situacao 0 status1 30 ... ", "J decisao 16 ...", "Z".
std::string DescribeAnswer(const Answer& a);

// The simulator's own guess of a terminal's decision on a Y answer (what a terminal does
// is its firmware's). It reads status1 as the answer lays it out: bits 0-1 the situation
// code, the rule results above them, and the person's status in the low bits as the
// server writes it (status | rule bits). Like the server's decision table for
// identifications: a free pass (status 6, low bits 110) releases without rules (16);
// situation 1, 2, 3 refuse (decisions 6, 4, 5); otherwise it releases (16; access column
// 0 gives access code 1) when every rule held, or gives the decision code of the first
// rule that failed.
uint8_t TerminalDecision(const Answer& y);

}  // namespace vonel::sim
