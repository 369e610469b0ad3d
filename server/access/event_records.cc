/*
 * Builds the fixed-width text records of terminal events from decoded messages, and checks whether
 * a pending identifier reads as a date and time. Every field goes through Fit, which cuts or pads
 * it to its width, so each record always has its size of 33, 87, 50 or 53 characters. Input
 * records and on-line-state records share one 87-character layout: the first is filled from the
 * decoded input states, the second with zero state texts and a '1' at position 57.
 */
#include "server/access/event_records.h"

#include "server/protocol/conversions.h"
#include "server/protocol/field_text.h"

namespace vonel {

namespace {

constexpr size_t kAddressSize = 15;
constexpr size_t kCardTextSize = 14;

// `text` cut or padded with `pad` to `width`.
std::string Fit(std::string_view text, size_t width, char pad = ' ') {
  // substr keeps at most width characters and resize pads the rest, so "abc" fitted to 5 becomes
  // "abc" followed by two blanks.
  std::string out(text.substr(0, width));
  out.resize(width, pad);
  return out;
}

char Bit(uint8_t byte, int bit) { return (byte >> bit) & 1 ? '1' : '0'; }

bool Digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Expects ASCII digits at at and at + 1; IdentifierDateValid calls it only after Digits has passed
// on the first 12 characters.
int Two(std::string_view text, size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

}  // namespace

uint8_t AlarmCode(uint8_t kind_byte) {
  // Kind 3 gives 57; 0 and any value above 4 give 59.
  return kind_byte >= 1 && kind_byte <= 4 ? static_cast<uint8_t>(54 + kind_byte) : 59;
}

std::string BuildAlarmRecord(std::string_view end_ip, const Emergency& e) {
  const uint8_t when[5] = {e.time.day, e.time.month, e.time.year, e.time.hour, e.time.minute};
  std::string r = Fit(end_ip, kAddressSize);
  r += TwoDigits(AlarmCode(e.kind_byte));
  r += '1';
  // Each date and time byte holds two decimal digits (0x31 for 31), so its hex text spells
  // DDMMYYhhmm, e.g. 0x31 0x12 0x24 0x14 0x35 gives "3112241435".
  r += BytesToHex(when, 5);
  r += e.point_hex;
  // 15 + 2 + 1 + 10 characters, then the point text, then blanks up to 33.
  return Fit(r, kAlarmRecordSize);
}

std::string FirstStateText(const InputStates& s) {
  std::string t = InputStateText(s.states.data(), s.states.size());
  t += Bit(s.extra, 4);
  if (s.aux_inputs_present) {
    t += Bit(s.aux_inputs, 4);
    t += Bit(s.aux_inputs, 5);
    t += "00";
  } else {
    t += "0000";
  }
  // 24 input digits, one extra bit and four more characters make 29; a shorter input text is
  // padded with '0'.
  return Fit(t, kStateTextSize, '0');
}

std::string SecondStateText(const InputStates& s) {
  std::string t = InputStateText(s.second.data(), s.second.size());
  t += Bit(s.extra, 0);
  if (s.aux_inputs_present) {
    t += Bit(s.aux_inputs, 0);
    t += Bit(s.aux_inputs, 1);
    t += "00";
  } else {
    t += "0000";
  }
  return Fit(t, kStateTextSize, '0');
}

// 15 + 6 + 6 + 1 + 29 + 1 + 29 = 87 characters; the '0's at 27 and 57 mark an input record rather
// than an on-line-state one.
std::string BuildInputRecord(std::string_view end_ip, const InputStates& s) {
  std::string r = Fit(end_ip, kAddressSize);
  r += Fit(s.date, 6, '0');
  r += Fit(s.time, 6, '0');
  r += '0';
  r += FirstStateText(s);
  r += '0';
  r += SecondStateText(s);
  return r;
}

std::string BuildOnlineStateRecord(std::string_view end_ip, std::string_view datetime, char state) {
  std::string r = Fit(end_ip, kAddressSize);
  r += Fit(datetime, 12, '0');
  r += state;
  r += std::string(kStateTextSize, '0');
  // The '1' at position 57 marks an on-line-state record.
  r += '1';
  r += std::string(kStateTextSize, '0');
  return r;
}

std::string BuildCollectorRecord(std::string_view address, std::string_view ipsca, char kind,
                                 std::string_view datetime) {
  // 15 + 4 + 15 + 1 + 12 + 3 = 50 characters.
  std::string r = Fit(address, kAddressSize);
  r += "0000";
  r += Fit(ipsca, kAddressSize);
  r += kind;
  r += Fit(datetime, 12, '0');
  r += "100";
  return r;
}

std::string BuildSmartUpdateRecord(std::string_view end_ip, const CardUpdateReport& report) {
  // 14 + 10 + 6 + 4 + 15 + 4 = 53 characters; unlike the other records, the card comes first and
  // the terminal second to last.
  std::string r = Fit(report.card, kCardTextSize, '0');
  r += Fit(report.number_text, 10, '0');
  r += Fit(report.date, 6, '0');
  r += Fit(report.time, 4, '0');
  r += Fit(end_ip, kAddressSize);
  r += "0000";
  return r;
}

bool IdentifierDateValid(std::string_view id) {
  if (id.size() < 12 || !Digits(id.substr(0, 12))) return false;
  const int day = Two(id, 0), month = Two(id, 2), year = 2000 + Two(id, 4);
  const int hour = Two(id, 6), minute = Two(id, 8), second = Two(id, 10);
  // The year is 2000 plus two digits, so 2000 is the only year divisible by 100 and is a leap year
  // by the 400 rule; 29/02/13 fails because February 2013 has 28 days.
  if (month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59) return false;
  int days = 31;
  if (month == 4 || month == 6 || month == 9 || month == 11) days = 30;
  if (month == 2) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    days = leap ? 29 : 28;
  }
  return day >= 1 && day <= days;
}

std::string CheckedIdentifier(std::string_view identifier, bool check) {
  // Only with the check on is an invalid identifier replaced by the zero card text; with it off, a
  // bad date passes unchanged.
  if (check && !IdentifierDateValid(identifier)) return wire::card_pending::kZeroCardText;
  return std::string(identifier);
}

}  // namespace vonel
