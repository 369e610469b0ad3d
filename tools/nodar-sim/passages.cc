#include "tools/nodar-sim/passages.h"

#include <cstdio>
#include <ctime>

namespace vonel::sim {

namespace {

// Tens in the high nibble, units in the low: 47 gives 0x47, and 123 gives 0x23 because the
// hundreds are dropped.
uint8_t Bcd(int v) { return static_cast<uint8_t>((v / 10 % 10) << 4 | (v % 10)); }

// Weekday 1 (Sunday) .. 7 of a civil date.
int Weekday(int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = 12;
  // Only called for its side effect: timegm normalises tm and fills tm_wday (0 = Sunday). For
  // 2024-01-01, a Monday, this returns 2.
  timegm(&tm);
  return tm.tm_wday + 1;
}

// The 12 digits of a matrícula as 6 BCD bytes (missing digits are 0).
void PutMatricula(const std::string& matricula, Bytes* out) {
  // Truncated or right-padded to 12 digits: "0001" becomes "000100000000", giving 00 01 00 00 00
  // 00.
  std::string digits = matricula.substr(0, 12);
  digits.resize(12, '0');
  for (size_t i = 0; i < 12; i += 2) {
    out->push_back(static_cast<uint8_t>((digits[i] - '0') << 4 | (digits[i + 1] - '0')));
  }
}

void PutTime(const Passage& p, Bytes* out) {
  out->push_back(Bcd(p.hour));
  out->push_back(Bcd(p.minute));
}

void PutDate(const Passage& p, Bytes* out) {
  out->push_back(Bcd(p.day));
  out->push_back(Bcd(p.month));
  // 2024 % 100 gives 24, sent as 0x24.
  out->push_back(Bcd(p.year % 100));
}

uint8_t HexNibble(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  // Any other character counts as 0.
  return 0;
}

// High nibble first, so the bytes 12 34 56 read back as "123456".
std::string Digits(const uint8_t* bytes, size_t n) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 0x0F];
  }
  return out;
}

// Template block size in bytes for the family; an unknown family gives 0, so template flags
// consume no bytes.
size_t TemplateBlock(char family) {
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

}  // namespace

Passage Passage::Now() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  Passage p;
  p.year = tm.tm_year + 1900;
  p.month = tm.tm_mon + 1;
  p.day = tm.tm_mday;
  p.hour = tm.tm_hour;
  p.minute = tm.tm_min;
  // tm_wday counts from 0 on Sunday, so adding 1 gives the 1..7 range that Weekday returns.
  p.weekday = tm.tm_wday + 1;
  return p;
}

bool Passage::Parse(const std::string& text, Passage* out) {
  Passage p;
  char tail = 0;
  // A trailing character fills `tail` and makes the count 6, so "2024-03-05 07:30x" is rejected.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &p.year, &p.month, &p.day, &p.hour,
                  &p.minute, &tail) != 5) {
    return false;
  }
  if (p.month < 1 || p.month > 12 || p.day < 1 || p.day > 31 || p.hour > 23 || p.minute > 59) {
    return false;
  }
  p.weekday = Weekday(p.year, p.month, p.day);
  *out = p;
  return true;
}

// Without extras the payload is 13 bytes: 'V', 6 matrícula bytes, flags, 2 time, 3 date. Weekday 2
// with pin and exit gives flags 0x4A.
Bytes BuildV(const std::string& matricula, const Passage& when, const ConsultationOptions& o) {
  Bytes m = {'V'};
  PutMatricula(matricula, &m);
  m.push_back(static_cast<uint8_t>((when.weekday & 0x07) | (o.pin ? 0x08 : 0) |
                                   (o.meal ? 0x10 : 0) | (o.biometric ? 0x20 : 0) |
                                   (o.exit ? 0x40 : 0) | (o.templates ? 0x80 : 0)));
  PutTime(when, &m);
  PutDate(when, &m);
  // The vehicle is sent only at exactly 12 characters, as 0xFB plus 6 bytes; any other length is
  // silently omitted.
  if (o.vehicle.size() == 12) {
    m.push_back(0xFB);
    for (size_t i = 0; i < 12; i += 2) {
      m.push_back(static_cast<uint8_t>(HexNibble(o.vehicle[i]) << 4 | HexNibble(o.vehicle[i + 1])));
    }
  }
  if (o.function_code) m.push_back(*o.function_code);
  return m;
}

Bytes BuildW(uint8_t decision, uint8_t column, bool exit, const Passage& when, uint8_t zone) {
  // Exit goes in bit 7 and the decision in the low 7 bits: decision 16 on exit gives 0x90.
  Bytes m = {'W', static_cast<uint8_t>((exit ? 0x80 : 0) | (decision & 0x7F))};
  PutTime(when, &m);
  PutDate(when, &m);
  m.push_back(Bcd(zone));
  m.push_back(column);
  m.push_back(0);  // reader
  return m;
}

Bytes BuildI(const std::string& matricula, const Passage& when, const IdentificationOptions& o) {
  Bytes m = {'I'};
  PutMatricula(matricula, &m);
  m.push_back(static_cast<uint8_t>((when.weekday & 0x07) | (o.pin.empty() ? 0 : 0x08) |
                                   (o.meal ? 0x10 : 0) | (o.check_function ? 0x20 : 0) |
                                   (o.exit ? 0x40 : 0)));
  m.push_back(o.checks);
  PutTime(when, &m);
  PutDate(when, &m);
  m.push_back(o.function_code);
  m.push_back(o.zone);
  m.push_back(o.column);
  // The PIN is cut or padded to 6 characters and packed two per byte: "1234" becomes 12 34 00.
  if (!o.pin.empty()) {
    std::string pin = o.pin.substr(0, 6);
    pin.resize(6, '0');
    for (size_t i = 0; i < 6; i += 2) {
      m.push_back(static_cast<uint8_t>(HexNibble(pin[i]) << 4 | HexNibble(pin[i + 1])));
    }
  }
  return m;
}

Bytes BuildO(const std::string& matricula, uint8_t decision, uint8_t column, bool exit,
             const Passage& when, uint8_t reader) {
  Bytes m = {'O'};
  PutMatricula(matricula, &m);
  PutTime(when, &m);
  PutDate(when, &m);
  m.push_back(static_cast<uint8_t>((exit ? 0x80 : 0) | (decision & 0x7F)));
  m.push_back(column);
  m.push_back(reader);
  return m;
}

// Layout: K, decision, time, event, date, zone, column, reader, matrícula, then four bytes; the
// consult flag lands at index 19 of 21.
Bytes BuildK(const std::string& matricula, uint8_t decision, uint8_t column, bool exit,
             const Passage& when, uint8_t reader, bool consult_anyway) {
  Bytes m = {'K', static_cast<uint8_t>((exit ? 0x80 : 0) | (decision & 0x7F))};
  PutTime(when, &m);
  m.push_back(0x99);  // event
  PutDate(when, &m);
  m.push_back(0);  // zone
  m.push_back(column);
  m.push_back(reader);
  PutMatricula(matricula, &m);
  m.push_back(0);  // an ordinary terminal
  m.push_back(0);
  m.push_back(consult_anyway ? 1 : 0);
  m.push_back(0);
  return m;
}

Answer DecodeAnswer(const Bytes& m, char family) {
  Answer a;
  if (m.empty()) return a;
  a.id = static_cast<char>(m[0]);
  if (a.id == 'Z') {
    a.well_formed = m.size() == 1;
  } else if (a.id == 'J') {
    if (m.size() < 3) return a;
    a.decision = m[1];
    const bool message = m[2] & 0x01;
    // Bit 0 of m[2] announces a 32-byte message, so the size must be 35 with it and 3 without.
    a.well_formed = m.size() == (message ? 35u : 3u);
    if (message && a.well_formed) a.message.assign(m.begin() + 3, m.end());
  } else if (a.id == 'Y') {
    if (m.size() < 5) return a;
    a.flags1 = m[1];
    a.flags2 = m[2];
    a.position = m[3];
    a.blocks = m[4];
    size_t at = 5;
    // On overflow, at jumps past the end, so every later take fails and neither final length check
    // can pass.
    const auto take = [&](size_t n) {
      const bool ok = at + n <= m.size();
      at = ok ? at + n : m.size() + 1;
      return ok;
    };
    if (a.blocks & 0x01) {
      if (take(3)) a.pin = Digits(m.data() + at - 3, 3);
    }
    if (a.blocks & 0x02) {
      if (take(32))
        a.message.assign(m.begin() + static_cast<long>(at) - 32, m.begin() + static_cast<long>(at));
    }
    const size_t block = TemplateBlock(family);
    if (a.blocks & 0x04 && take(block)) a.first_template = block;
    if (a.blocks & 0x08 && take(block)) a.second_template = block;
    // A level byte follows only when at least one template flag is set.
    if (a.blocks & 0x0C) {
      if (take(1)) a.level = m[at - 1];
    }
    // A Y with the PIN block and 3 PIN bytes is 8 bytes long: at 8 with size 9 reads m[8] as
    // trailer, while size 8 is the short form.
    if (at + 1 == m.size()) {
      a.trailer = m[at];
      a.well_formed = true;
    } else {
      // The short forms carry no trailer and no blocks but the PIN's zeros.
      a.well_formed = at == m.size() && (a.blocks & 0xFE) == 0;
    }
  }
  return a;
}

std::string DescribeAnswer(const Answer& a) {
  char text[256];
  switch (a.id) {
    case 'Z':
      return "Z (confirmacao)";
    case 'J':
      std::snprintf(text, sizeof text, "J decisao %u%s%s", a.decision,
                    a.message.empty() ? "" : ", mensagem \"", a.message.c_str());
      return std::string(text) + (a.message.empty() ? "" : "\"");
    case 'Y': {
      std::snprintf(text, sizeof text,
                    "Y situacao %u, status1 %02X, status2 %02X, posicao %02X, flags %02X",
                    a.flags1 & 0x03, a.flags1, a.flags2, a.position, a.blocks);
      std::string out = text;
      if (!a.pin.empty()) out += ", PIN " + a.pin;
      if (!a.message.empty()) out += ", mensagem \"" + a.message + "\"";
      if (a.blocks & 0x0C) {
        out += ", templates " + std::to_string(a.first_template) + "+" +
               std::to_string(a.second_template) + " bytes";
      }
      if (a.level) out += ", nivel " + std::to_string(*a.level);
      if (a.trailer) {
        std::snprintf(text, sizeof text, ", final %02X", *a.trailer);
        out += text;
      } else {
        out += " (resposta curta)";
      }
      return out;
    }
    default:
      return "resposta desconhecida";
  }
}

// flags1 0x30 passes every check and gives 16. flags1 0x31 stops at situation 1 and gives 6.
// flags1 0x10 fails the 0x20 test and gives 17.
uint8_t TerminalDecision(const Answer& y) {
  // A free pass (status 6) reaches the low bits of status1 as 110; no rule counts for it.
  // (A refused vehicle is the other way to set those bits, and says so in the flags.)
  if ((y.flags1 & 0x07) == 6 && !(y.blocks & 0x40)) return 16;
  switch (y.flags1 & 0x03) {  // the situation code
    case 1:
      return 6;
    case 2:
      return 4;
    case 3:
      return 5;
    default:
      break;
  }
  if (!(y.flags1 & 0x20)) return 17;  // validity
  if (!(y.flags1 & 0x10)) return 3;   // groups
  if (y.flags1 & 0x04) return 1;      // outside the bands
  if (y.flags1 & 0x80) return 19;     // meal
  if (y.flags1 & 0x40) return 20;     // restriction period
  if (y.flags2 & 0x01) return 1;      // no interval or no credit
  if (y.blocks & 0x40) return 36;     // vehicle refused
  return 16;
}

}  // namespace vonel::sim
