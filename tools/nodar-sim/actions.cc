/*
 * Builds the payloads a simulated terminal sends for actions other than ordinary passages, sends
 * one, and checks how the server replies. Multi-byte numbers go out high byte first, dates and
 * small numbers as two-digit BCD, and card identifiers and matrículas are packed from hex text.
 * ActionSwitch and ActionOption fill an ActionArgs; RunAction picks the builder by kind, sends it,
 * then reads one reply with Expect or uses ExpectSilence to check that nothing arrives. A G reply
 * with updates is answered with H first.
 */
#include "tools/nodar-sim/actions.h"

#include <cstdio>
#include <cstdlib>

namespace vonel::sim {

namespace {

constexpr int kAnswerMs = 10000;
// How long the terminal listens after an action the server does not answer.
constexpr int kSilenceMs = 1000;

// Keeps the last two decimal digits, one per nibble: 2024 gives 0x24 and 7 gives 0x07.
uint8_t Bcd(int v) { return static_cast<uint8_t>((v / 10 % 10) << 4 | (v % 10)); }

uint8_t Nibble(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  return 0;
}

// Hex digits as bytes (missing digits are 0), `n` bytes.
Bytes HexBytes(const std::string& hex, size_t n) {
  // Two digits per byte, high nibble first; an odd last digit gets a 0 low nibble and bytes past
  // the text stay 0: "12345" with n = 4 gives 12 34 50 00.
  Bytes out(n, 0);
  for (size_t i = 0; i < n && 2 * i < hex.size(); ++i) {
    const char low = 2 * i + 1 < hex.size() ? hex[2 * i + 1] : '0';
    out[i] = static_cast<uint8_t>(Nibble(hex[2 * i]) << 4 | Nibble(low));
  }
  return out;
}

std::string HexText(const uint8_t* b, size_t n) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += kHex[b[i] >> 4];
    out += kHex[b[i] & 0x0F];
  }
  return out;
}

void PutWord(uint16_t w, Bytes* out) {
  out->push_back(static_cast<uint8_t>(w >> 8));
  out->push_back(static_cast<uint8_t>(w));
}

void PutDoubleWord(uint32_t d, Bytes* out) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(d >> shift));
}

// Big-endian read of four bytes at `at`; callers must leave four bytes there, which
// DescribeActionAnswer does by checking the size first.
uint32_t DoubleWordAt(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
         static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// Day, month, two-digit year, hour, minute, then a zero seconds byte; BuildE writes the time
// before the date instead.
void PutDateTime(const Passage& p, Bytes* out) {
  out->push_back(Bcd(p.day));
  out->push_back(Bcd(p.month));
  out->push_back(Bcd(p.year % 100));
  out->push_back(Bcd(p.hour));
  out->push_back(Bcd(p.minute));
  out->push_back(0);  // seconds
}

// The next data frame, printed decoded; empty when none came.
Bytes Expect(Terminal& t) {
  Frame f;
  // ReadData returning false means no data frame arrived within 10 s; the empty result tells
  // callers that no answer came.
  if (!t.ReadData(&f, kAnswerMs)) {
    printf("sem resposta do servidor\n");
    return {};
  }
  printf("resposta: %s\n", DescribeActionAnswer(f.data).c_str());
  return f.data;
}

// After an action without answer: nothing must come.
bool ExpectSilence(Terminal& t) {
  Frame f;
  if (t.ReadData(&f, kSilenceMs)) {
    printf("resposta inesperada: %s\n", DescribeActionAnswer(f.data).c_str());
    return false;
  }
  printf("sem resposta (como esperado)\n");
  return true;
}

uint32_t Number(const std::string& v) {
  return static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 10));
}

}  // namespace

Bytes BuildE(uint8_t input, uint8_t point, const Passage& when) {
  // 'E', the point in the low nibble, four zero bytes, the input in BCD and a zero, followed by
  // hour, minute, day, month and year: 13 bytes.
  Bytes m = {'E', static_cast<uint8_t>(point & 0x0F), 0, 0, 0, 0, Bcd(input), 0};
  m.push_back(Bcd(when.hour));
  m.push_back(Bcd(when.minute));
  m.push_back(Bcd(when.day));
  m.push_back(Bcd(when.month));
  m.push_back(Bcd(when.year % 100));
  return m;
}

Bytes BuildFShort(const Bytes& states, const Bytes& second, const Passage& when, uint8_t extra) {
  Bytes m = {'F'};
  // Missing state bytes are padded with 0 and extra ones dropped, so the message is always 1 + 3 +
  // 3 + 6 + 1 = 14 bytes.
  for (size_t i = 0; i < 3; ++i) m.push_back(i < states.size() ? states[i] : 0);
  for (size_t i = 0; i < 3; ++i) m.push_back(i < second.size() ? second[i] : 0);
  PutDateTime(when, &m);
  m.push_back(extra);
  return m;
}

Bytes BuildFLong(const Bytes& states, const Bytes& second, const Passage& when, uint8_t extra,
                 std::optional<uint8_t> aux) {
  Bytes m = {'F'};
  // 1 + 9 + 3 + 6 + 1 = 20 bytes, 22 with aux.
  for (size_t i = 0; i < 9; ++i) m.push_back(i < states.size() ? states[i] : 0);
  for (size_t i = 0; i < 3; ++i) m.push_back(i < second.size() ? second[i] : 0);
  PutDateTime(when, &m);
  m.push_back(extra);
  if (aux) {
    m.push_back(0xC0);
    m.push_back(*aux);
  }
  return m;
}

Bytes BuildG(const std::string& card, uint32_t serial, std::optional<uint8_t> flag) {
  Bytes m = {'G'};
  // A card identifier of 14 hex digits fills 7 bytes; the message is 12 bytes, 13 with the flag.
  const Bytes id = HexBytes(card, 7);
  m.insert(m.end(), id.begin(), id.end());
  PutDoubleWord(serial, &m);
  if (flag) m.push_back(*flag);
  return m;
}

Bytes BuildH(uint8_t result, uint16_t free_online, uint16_t free_offline) {
  Bytes m = {'H', result};
  PutWord(free_online, &m);
  PutWord(free_offline, &m);
  return m;
}

Bytes BuildL(const std::string& card, uint32_t number, const Passage& when,
             std::optional<uint8_t> expired, std::optional<uint16_t> free_count) {
  Bytes m = {'L'};
  const Bytes id = HexBytes(card, 7);
  m.insert(m.end(), id.begin(), id.end());
  PutDoubleWord(number, &m);
  m.push_back(Bcd(when.day));
  m.push_back(Bcd(when.month));
  m.push_back(Bcd(when.year % 100));
  m.push_back(Bcd(when.hour));
  m.push_back(Bcd(when.minute));
  // The expiry byte is written whenever a free count follows, as 0 when only free_count is given,
  // because the count's place comes after it: 17, 18 or 20 bytes.
  if (expired || free_count) m.push_back(expired.value_or(0));
  if (free_count) PutWord(*free_count, &m);
  return m;
}

Bytes Build7(uint16_t load, std::optional<uint16_t> free_count) {
  Bytes m = {'7'};
  PutWord(load, &m);
  if (free_count) PutWord(*free_count, &m);
  return m;
}

Bytes Build8(const std::string& matricula, bool ask) {
  Bytes m = {'8'};
  // Twelve hex digits of the matrícula fill 6 bytes; the last byte is 0x01 to ask for the message
  // and 0x02 not to.
  const Bytes bcd = HexBytes(matricula, 6);
  m.insert(m.end(), bcd.begin(), bcd.end());
  m.push_back(ask ? 0x01 : 0x02);
  return m;
}

Bytes BuildSmartK(const std::string& matricula, uint8_t decision, uint8_t column, bool exit,
                  const Passage& when, const CardData& card) {
  // Starts from BuildK's passage and overwrites byte 8 with the zone and bytes 17 to 20 with the
  // card data.
  Bytes m = BuildK(matricula, decision, column, exit, when, 0, false);
  m[8] = Bcd(card.zone);
  m[17] = card.interval;
  m[18] = card.credits;
  m[19] = card.status;
  m[20] = card.counter;
  return m;
}

std::string DescribeActionAnswer(const Bytes& m) {
  if (m.empty()) return "resposta vazia";
  char text[256];
  switch (m[0]) {
    case 'Z':
      return m.size() == 1 ? "Z (confirmacao)" : "Z com bytes a mais";
    case 'G':
      // A 17-byte G whose bytes 5 to 16 spell SEMPENDENCIA means nothing is pending; bytes 1 to 4
      // hold the serial.
      if (m.size() == 17 && std::string(m.begin() + 5, m.end()) == "SEMPENDENCIA") {
        std::snprintf(text, sizeof text, "G sem pendencia, numero de serie %u", DoubleWordAt(m, 1));
        return text;
      }
      // An update G has the card in bytes 1 to 7, the serial in 8 to 11, a 9-byte map in 12 to 20,
      // and the values after that.
      if (m.size() < 21) return "G curta demais";
      std::snprintf(text, sizeof text,
                    "G com atualizacoes: cartao %s, numero de serie %u, mapa %s, %zu bytes de "
                    "valores: %s",
                    HexText(m.data() + 1, 7).c_str(), DoubleWordAt(m, 8),
                    HexText(m.data() + 12, 9).c_str(), m.size() - 21,
                    HexText(m.data() + 21, m.size() - 21).c_str());
      return text;
    case '8':
      // A 34-byte 8 with flag 1 carries a 32-character message; a 2-byte 8 with flag 0 has none;
      // anything else is shown in hex.
      if (m.size() == 34 && m[1] == 1) {
        return "8 mensagem \"" + std::string(m.begin() + 2, m.end()) + "\"";
      }
      if (m.size() == 2 && m[1] == 0) return "8 sem mensagem";
      return "8 pedido devolvido sem mudanca: " + HexText(m.data(), m.size());
    default:
      return DescribeAnswer(DecodeAnswer(m, '0'));
  }
}

bool ActionSwitch(const std::string& option, ActionArgs* a) {
  if (option == "--flagged") {
    a->flagged = true;
  } else if (option == "--expired") {
    a->expired = true;
  } else if (option == "--echo") {
    a->echo = true;
  } else {
    return false;
  }
  return true;
}

bool ActionOption(const std::string& option, const std::string& value, ActionArgs* a) {
  // Each of the first seven options sets both kind and subject, so the last of them given decides
  // the action.
  const auto kind = [&](ActionKind k) {
    a->kind = k;
    a->subject = value;
  };
  if (option == "--emergency") {
    kind(ActionKind::kEmergency);
  } else if (option == "--inputs") {
    kind(ActionKind::kInputs);
  } else if (option == "--pending") {
    kind(ActionKind::kPending);
  } else if (option == "--card-report") {
    kind(ActionKind::kCardReport);
  } else if (option == "--load-ack") {
    kind(ActionKind::kLoadAck);
  } else if (option == "--message") {
    kind(ActionKind::kMessage);
  } else if (option == "--smart") {
    kind(ActionKind::kSmartK);
  } else if (option == "--serial") {
    a->serial = Number(value);
  } else if (option == "--result") {
    a->result = static_cast<uint8_t>(Number(value));
  } else if (option == "--free") {
    a->free_count = static_cast<uint16_t>(Number(value));
  } else if (option == "--aux") {
    a->aux = HexBytes(value, 1)[0];
  } else if (option == "--states") {
    a->states = value;
  } else if (option == "--interval") {
    a->card.interval = static_cast<uint8_t>(Number(value));
  } else if (option == "--credits") {
    a->card.credits = static_cast<uint8_t>(Number(value));
  } else if (option == "--status") {
    a->card.status = static_cast<uint8_t>(Number(value));
  } else if (option == "--counter") {
    a->card.counter = static_cast<uint8_t>(Number(value));
  } else {
    return false;
  }
  return true;
}

bool RunAction(Terminal& t, const ActionArgs& a, const Passage& when) {
  switch (a.kind) {
    case ActionKind::kEmergency:
      t.SendData(BuildE(static_cast<uint8_t>(Number(a.subject)), 1, when));
      return ExpectSilence(t);
    case ActionKind::kInputs: {
      // A subject of "long" selects the 9-byte state form; any other value selects the 3-byte one,
      // which ignores aux.
      const bool long_form = a.subject == "long";
      const Bytes states = HexBytes(a.states, long_form ? 9 : 3);
      t.SendData(long_form ? BuildFLong(states, {}, when, 0, a.aux)
                           : BuildFShort(states, {}, when, 0));
      const Bytes z = Expect(t);
      return z.size() == 1 && z[0] == 'Z';
    }
    case ActionKind::kPending: {
      t.SendData(BuildG(a.subject, a.serial, a.flagged ? std::optional<uint8_t>(1) : std::nullopt));
      const Bytes g = Expect(t);
      if (g.empty() || g[0] != 'G') return false;
      // Any G that is not 17 bytes is taken as carrying updates. The terminal reports a.result
      // with free counts of 10 on-line and 20 off-line, and the server must then stay silent.
      if (g.size() == 17) return true;  // nothing pending
      printf("terminal: atualizou o cartao, resultado %u\n", a.result);
      t.SendData(BuildH(a.result, 10, 20));
      return ExpectSilence(t);
    }
    case ActionKind::kCardReport: {
      t.SendData(BuildL(a.subject, a.serial, when,
                        a.expired ? std::optional<uint8_t>(1) : std::nullopt, a.free_count));
      const Bytes z = Expect(t);
      return z.size() == 1 && z[0] == 'Z';
    }
    case ActionKind::kLoadAck:
      t.SendData(Build7(static_cast<uint16_t>(Number(a.subject)), a.free_count));
      return ExpectSilence(t);
    case ActionKind::kMessage: {
      t.SendData(Build8(a.subject, !a.echo));
      const Bytes m = Expect(t);
      return !m.empty() && m[0] == '8';
    }
    case ActionKind::kSmartK: {
      t.SendData(BuildSmartK(a.subject, a.decision, a.column, a.exit, when, a.card));
      const Bytes z = Expect(t);
      return z.size() == 1 && z[0] == 'Z';
    }
    // No action: nothing is sent and the run counts as passed.
    case ActionKind::kNone:
      break;
  }
  return true;
}

}  // namespace vonel::sim
