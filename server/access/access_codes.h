// Access codes: the AccessCodeTable that maps a DecisionCode (0..49) and an access column
// (0..15) to the code the terminal acts on and the passage log records, and the
// ReleasedCodes, the access codes that let the person through.
//
// The same mapping serves the server's own decision of an I request and the decision a
// terminal reports in a W passage result or an uploaded record.
#pragma once

#include <array>
#include <cstdint>

namespace vonel {

inline constexpr int kDecisionCodes = 50;
inline constexpr int kAccessColumns = 16;
inline constexpr uint8_t kNoAccessCode = 0xFF;      // "-" in the table, or out of range
inline constexpr uint8_t kUnmappedAccessCode = 30;  // what kNoAccessCode is stored as

using AccessCodeRow = std::array<uint8_t, kAccessColumns>;

namespace access_code_detail {

inline constexpr uint8_t X = kNoAccessCode;

// Pattern A(v): column 0 = v, column 5 = 18, columns 6-9 = v, all others none.
constexpr AccessCodeRow A(uint8_t v) { return {v, X, X, X, X, 18, v, v, v, v, X, X, X, X, X, X}; }
// Pattern B(v): column 0 = v, all others none.
constexpr AccessCodeRow B(uint8_t v) { return {v, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X}; }
constexpr AccessCodeRow None() { return B(X); }

}  // namespace access_code_detail

// Rows: decision code; columns: access column.
inline constexpr std::array<AccessCodeRow, kDecisionCodes> AccessCodeTable = [] {
  using namespace access_code_detail;
  std::array<AccessCodeRow, kDecisionCodes> t{};
  for (auto& row : t) row = None();
  t[0] = {X, 8, 12, 10, 11, X, 20, 1, 1, 2, X, X, X, X, X, X};
  t[1] = A(46);
  t[3] = A(47);
  t[4] = A(22);
  t[5] = A(27);
  t[6] = A(24);
  t[7] = A(24);
  t[8] = A(26);
  t[9] = A(28);
  t[10] = A(49);
  t[11] = A(48);
  t[12] = A(45);
  t[13] = A(29);
  t[14] = {21, 21, X, X, X, 18, 21, 21, 21, 21, 21, 21, 21, 21, X, X};
  t[15] = {20, 20, X, X, X, 18, 20, 20, 20, 20, 20, 20, 20, 20, X, X};
  t[16] = {1, 3, X, X, X, 18, X, 1, 1, 2, 4, 5, 6, 7, X, X};
  t[17] = A(15);
  t[18] = A(9);
  t[19] = A(16);
  t[20] = A(17);
  t[21] = B(51);
  t[22] = B(99);
  t[23] = B(65);
  t[25] = A(66);
  t[26] = A(67);
  t[27] = A(68);
  t[28] = A(70);
  t[29] = A(71);
  t[30] = B(63);
  t[31] = {72, 3, X, X, X, 18, X, 72, 72, 2, 4, 5, 6, 7, X, X};
  t[32] = {73, X, X, X, X, 18, 73, 73, 73, 73, 73, 73, 73, 7, X, X};
  t[33] = A(53);
  t[34] = A(52);
  t[35] = B(74);
  t[36] = B(75);
  t[37] = B(76);
  t[38] = B(77);
  t[39] = B(78);
  t[44] = B(83);
  t[45] = B(31);
  t[46] = B(32);
  return t;
}();

// The released access codes. The list has 12 entries and its last two are 0, so the
// access code 0 also counts as released.
inline constexpr std::array<uint8_t, 12> ReleasedCodes = {1, 2, 3, 4, 5, 6, 7, 18, 21, 72, 0, 0};

// AccessCodeTable[decision_code][column], or kNoAccessCode when either is out of range.
uint8_t LookupAccessCode(int decision_code, int column);

// Whether an access code is one of the ReleasedCodes.
bool IsReleasedCode(uint8_t access_code);

// The access code as stored with the passage: kNoAccessCode becomes 30.
inline uint8_t StoredAccessCode(uint8_t access_code) {
  return access_code == kNoAccessCode ? kUnmappedAccessCode : access_code;
}

// The code a terminal reports in a W result or an uploaded record, mapped: decision code
// = reported byte AND 0x7F, column = column byte AND 0x3F.
uint8_t ReportedAccessCode(uint8_t reported_decision, uint8_t reported_column);

// The access code of PreparaGravaLog: looks the code up, logs "Codigo de Acesso %d"
// with it, and gives the code to store (an unmapped code becomes 30) and whether the
// passage is released (an unmapped code never is).
struct AccessCodeResult {
  uint8_t access_code = kUnmappedAccessCode;
  bool released = false;
};
AccessCodeResult PrepareAccessCode(int decision_code, int column);

}  // namespace vonel
