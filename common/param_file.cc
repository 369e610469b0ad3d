/*
 * Reads the parameter files. ReadVonelParams fills VonelParams from Param.txt,
 * ReadServVonelProgram takes the VONEL value from PARAM.TXT or else SSVRPAR.TXT, and KeywardLookup
 * returns the raw value of a single key. All three find their file with FindFileNoCase and read it
 * with text::LineReader. They split each line at its first '=' and compare keys upper-cased.
 * ReadVonelParams first gathers every value as text and converts them only after the file is
 * closed. There it bounds the numeric settings and derives the table and context sizes. Messages
 * go out only through the optional callbacks in ParamLog.
 */
#include "common/param_file.h"

#include <cstdarg>
#include <cstdio>
#include <limits>
#include <memory>
#include <string_view>

#include "common/builtin_settings.h"
#include "common/file_lookup.h"
#include "common/text_file.h"

namespace vonel {

namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The attribute lets the compiler check format strings; vsnprintf cuts output longer than 1023
// bytes.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

// Either ParamLog callback may be empty, and then the message is dropped.
void LogLine(const ParamLog& log, const std::string& text) {
  if (log.line) log.line(text);
}

void LogEvent(const ParamLog& log, int level, int32_t id, const std::string& text) {
  if (log.event) log.event(level, id, text);
}

// Splits "KEY=value" at the first "=". Returns false for a line without one.
bool SplitAtEquals(const std::string& line, std::string_view* key, std::string_view* rest) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  *key = std::string_view(line).substr(0, eq);
  *rest = std::string_view(line).substr(eq + 1);
  return true;
}

// The value as the server and the watchdog take it: up to the first blank,
// tab or line end (`tab_ends` false keeps tabs, for IPSCA), at most
// `max_chars` characters (0 = no limit).
std::string TakeValue(std::string_view rest, bool tab_ends, size_t max_chars) {
  // Counts the characters before the first terminator; e.g. "5 # note" gives "5".
  size_t n = 0;
  while (n < rest.size()) {
    const char c = rest[n];
    if (c == ' ' || c == '\r' || c == '\n' || (tab_ends && c == '\t')) break;
    ++n;
  }
  // The limit applies after the terminator search: with max_chars 2, "123" gives "12".
  if (max_chars != 0 && n > max_chars) n = max_chars;
  return std::string(rest.substr(0, n));
}

// Decimal conversion of the leading digits (optional sign); no digits gives
// 0. Values beyond the 32-bit range saturate.
int32_t LeadingInt(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // Stops once v passes INT32_MAX + 1, which is enough to saturate either sign and keeps a long
    // digit run from overflowing v. E.g. "-2147483648" stays exact, and "99999999999" saturates to
    // INT32_MAX.
    if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) break;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Values above `bound`, compared without sign (so negative ones too), become
// `bound`.
int32_t BoundUnsigned(int32_t v, int32_t bound) {
  // E.g. with bound 20: 25 gives 20, -1 reads as 0xFFFFFFFF unsigned and also gives 20, and 7
  // stays 7.
  return static_cast<uint32_t>(v) > static_cast<uint32_t>(bound) ? bound : v;
}

// "10.1.20.5" -> "010.001.020.005": each group cut to 3 characters and
// left-padded with "0", then the whole padded with "0" or cut to 15.
std::string NormaliseAddress(const std::string& raw) {
  std::string out;
  size_t start = 0;
  // Each pass takes the text up to the next dot, and the loop ends after the group that has no dot
  // after it.
  for (;;) {
    const size_t dot = raw.find('.', start);
    std::string group =
        raw.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (group.size() > 3) group.resize(3);
    if (start != 0) out += '.';
    // After the cut a group holds at most 3 characters, so the padding count cannot go below zero.
    out += std::string(3 - group.size(), '0') + group;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  // E.g. "10.1" becomes "010.001", then eight '0' are added to reach 15 characters; a fifth group
  // is cut off at 15.
  out.resize(15, '0');
  return out;
}

}  // namespace

// Adds 10 slots for each started block of 50 terminals: 120 gives 120 + 10 * 3 = 150, 50 gives 60,
// and 0 gives 0.
int32_t TableSizeFor(int32_t terminal_limit) {
  return terminal_limit + 10 * ((terminal_limit + 49) / 50);
}

int32_t ReadVonelParams(const std::string& dir, VonelParams* out, const ParamLog& log) {
  *out = VonelParams();
  // Starts from the defaults with the built-in user name, so an unreadable file still gives a
  // complete set.
  out->usuario = DefaultUser();

  // Texts as read; converted after the file is closed.
  std::string acesso = out->acesso, database = out->database, usuario = out->usuario,
              causu = out->causu;
  // The numeric settings start as the text of their defaults, so a key missing from the file
  // converts to the default value. ipsca and semregistro start empty, which marks them as not
  // given.
  std::string bloqst = "0", nsemaf = "02", temposemaf = "05", cmdhora = "0", nnodars = "120",
              nconbd = "120", valdh = "0", pendnova = "1", alarme = "1", digauto = "0",
              cargadig = "0", tempoantid = "0", porta = "1365", ipnat = "0", esperacontexto = "500",
              tammens = "100", ipsca, semregistro;

  // Each line is checked against the whole table, so a key given twice keeps its last value.
  struct Key {
    const char* name;
    std::string* target;
    size_t max_chars;  // 0 = no limit
    bool tab_ends;
  };
  const Key keys[] = {
      {"ACESSO", &acesso, 0, true},         {"DATABASE", &database, 0, true},
      {"USUARIO", &usuario, 0, true},       {"CAUSU", &causu, 0, true},
      {"BLOQST", &bloqst, 0, true},         {"NSEMAF", &nsemaf, 0, true},
      {"TEMPOSEMAF", &temposemaf, 0, true}, {"IPSCA", &ipsca, 0, false},
      {"CMDHORA", &cmdhora, 9, true},       {"NNODARS", &nnodars, 0, true},
      {"NCONBD", &nconbd, 0, true},         {"VALDH", &valdh, 0, true},
      {"PENDNOVA", &pendnova, 0, true},     {"ALARME", &alarme, 0, true},
      {"DIGAUTO", &digauto, 2, true},       {"CARGADIG", &cargadig, 2, true},
      {"TEMPOANTID", &tempoantid, 2, true}, {"PORTA", &porta, 0, true},
      {"IPNAT", &ipnat, 0, true},           {"ESPERACONTEXTO", &esperacontexto, 0, true},
      {"TAMMENS", &tammens, 0, true},       {"SEMREGISTRO", &semregistro, 0, true},
  };

  std::string path;
  int error = 0;
  // The file name is looked up without regard to case through the callback handed to
  // text::OpenWithRetry.
  FilePtr file(text::OpenWithRetry([&] { return FindFileNoCase(dir, "Param.txt"); }, &path, &error),
               std::fclose);
  bool opened = file != nullptr;
  if (opened) {
    text::LineReader reader(file.get(), kParamLineMax);
    std::string line;
    bool cut = false;
    int line_no = 0;
    while (reader.Next(&line, &cut)) {
      ++line_no;
      // Lines longer than kParamLineMax are reported; what the reader returns for them is still
      // parsed below.
      if (cut) {
        LogLine(log, Format("Param.txt: linha %d com mais de %zu caracteres; excesso ignorado",
                            line_no, kParamLineMax));
      }
      std::string_view key, rest;
      // Lines without '=', blank lines among them, are skipped.
      if (!SplitAtEquals(line, &key, &rest)) continue;
      const std::string upper = text::AsciiUpper(key);
      for (const Key& k : keys) {
        if (upper == k.name) *k.target = TakeValue(rest, k.tab_ends, k.max_chars);
      }
    }
    // Closes the file before the event is logged and before any value is converted.
    file.reset();
    LogEvent(log, 4, 110, "LEU PARAM.TXT");
  } else {
    LogLine(log, "ERRO: Nao conseguiu abrir arquivo de parametros !!! ");
  }

  // The text settings change only when the file was read. The numeric ones are converted in either
  // case, from the default texts when it was not.
  if (opened) {
    out->acesso = acesso;
    out->database = database;
    // The account fields hold 20 characters; a longer name is refused rather
    // than cut to a different name.
    if (usuario.size() <= kAccountNameMax) {
      out->usuario = usuario;
    } else {
      LogLine(log, "Param.txt: valor de USUARIO com mais de 20 caracteres ignorado");
    }
    if (causu.size() <= kAccountNameMax) {
      out->causu = causu;
    } else {
      LogLine(log, "Param.txt: valor de CAUSU com mais de 20 caracteres ignorado");
    }
  }

  out->bloqst = LeadingInt(bloqst);
  // The low byte of BLOQST read as a signed 8-bit value: 255 gives -1, and 256 gives 0.
  out->bloqst_mode = static_cast<int8_t>(static_cast<uint8_t>(out->bloqst & 0xFF));
  out->nsemaf = static_cast<uint8_t>(BoundUnsigned(LeadingInt(nsemaf), 20));
  // No logon slot at all would keep every terminal out for good: at least one.
  if (out->nsemaf == 0) out->nsemaf = 1;
  // Only the low byte is kept: 300 gives 44.
  out->temposemaf = static_cast<uint8_t>(LeadingInt(temposemaf) & 0xFF);
  out->cmdhora = static_cast<uint8_t>(BoundUnsigned(LeadingInt(cmdhora), 18));
  // Values above kMaxTerminals, and negative ones, become kMaxTerminals.
  out->nnodars = BoundUnsigned(LeadingInt(nnodars), kMaxTerminals);
  out->nconbd = BoundUnsigned(LeadingInt(nconbd), kMaxTerminals);
  if (out->nconbd == 0) out->nconbd = 1;  // at least one database context
  out->valdh = LeadingInt(valdh);
  out->pendnova = LeadingInt(pendnova);
  out->alarme = LeadingInt(alarme);
  out->digauto = LeadingInt(digauto);
  out->cargadig = LeadingInt(cargadig);
  out->tempoantid = LeadingInt(tempoantid);
  out->ipnat = LeadingInt(ipnat);

  // A port that is not a whole number from 1 to 65535 is not replaced by another: the
  // server would listen where no terminal looks for it. The start-up stops instead.
  const bool porta_digits = !porta.empty() && porta.size() <= 5 &&
                            porta.find_first_not_of("0123456789") == std::string::npos;
  const int32_t port = porta_digits ? LeadingInt(porta) : -1;
  if (port >= 1 && port <= 65535) {
    out->porta = port;
  } else {
    out->porta_valid = false;
    LogLine(log, "Param.txt: valor de PORTA invalido: \"" + porta + "\" (de 1 a 65535)");
  }

  // IPSCA is normalised only when given; otherwise the default stays.
  if (!ipsca.empty()) out->ipsca = NormaliseAddress(ipsca);

  // Settings of this server's own: a value that is no whole number in range keeps the
  // default, with a line that says so.
  auto bounded = [&](const char* key, const std::string& text, int32_t low, int32_t high,
                     int32_t* target) {
    // At most 9 digits and no sign, so LeadingInt never saturates here. E.g. ESPERACONTEXTO=20000
    // is out of range and keeps the default.
    const bool digits = !text.empty() && text.size() <= 9 &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    const int32_t value = digits ? LeadingInt(text) : -1;
    if (value >= low && value <= high) {
      *target = value;
    } else {
      LogLine(log, Format("Param.txt: valor de %s invalido ignorado: %s", key, text.c_str()));
    }
  };
  bounded("ESPERACONTEXTO", esperacontexto, 0, 10000, &out->esperacontexto);
  bounded("TAMMENS", tammens, 0, 4000, &out->tammens);
  // An absent SEMREGISTRO keeps its default without a message.
  if (!semregistro.empty()) bounded("SEMREGISTRO", semregistro, 0, 1000, &out->semregistro);

  out->terminal_limit = out->nnodars;
  out->table_size = TableSizeFor(out->terminal_limit);
  // Dedicated when there are at least as many database contexts as terminals, and then there is
  // one context per table slot. E.g. 120 terminals with NCONBD 120 give 150 contexts, and with
  // NCONBD 40 they give 40.
  out->dedicated = out->nconbd >= out->terminal_limit;
  out->context_count = out->dedicated ? out->table_size : out->nconbd;
  // With 0 terminals the mode is dedicated and table_size is 0, so this raises the count to 1.
  if (out->context_count < 1) out->context_count = 1;
  // A non-negative SEMREGISTRO wins; otherwise the cap depends on whether IPNAT is set.
  out->pre_registration_cap = out->semregistro >= 0 ? out->semregistro
                              : out->ipnat != 0     ? kPreRegistrationCapNat
                                                    : kPreRegistrationCap;

  // Returns -1 when the file could not be opened, even though *out then holds the defaults.
  return opened ? out->bloqst : -1;
}

std::optional<std::string> ReadServVonelProgram(const std::string& service_dir,
                                                const ParamLog& log) {
  std::string path;
  int error = 0;
  std::FILE* f = nullptr;
  // SSVRPAR.TXT is tried only when PARAM.TXT cannot be opened.
  for (const char* name : {"PARAM.TXT", "SSVRPAR.TXT"}) {
    // The expected path, built the same way as Join in the lookup, so that the error event can
    // name it when no file is found.
    const std::string fallback = service_dir.empty()         ? std::string(name)
                                 : service_dir.back() == '/' ? service_dir + name
                                                             : service_dir + "/" + name;
    path = fallback;
    f = text::OpenWithRetry(
        [&] {
          std::string found = FindFileNoCase(service_dir, name);
          // Report the expected path when the file is not there at all.
          if (found.empty()) path = fallback;
          return found;
        },
        &path, &error);
    if (f != nullptr) break;
  }
  if (f == nullptr) {
    // When both names fail, path refers to the second name.
    LogEvent(log, 1, 805, Format("Não conseguiu abrir %s Erro %ld", path.c_str(), long{error}));
    return std::nullopt;
  }
  FilePtr file(f, std::fclose);

  std::string value;
  text::LineReader reader(file.get(), kParamLineMax);
  std::string line;
  bool cut = false;
  while (reader.Next(&line, &cut)) {
    if (cut) LogLine(log, path + ": linha com mais de 99 caracteres; excesso ignorado");
    std::string_view key, rest;
    if (!SplitAtEquals(line, &key, &rest)) continue;
    if (text::AsciiUpper(key) == "VONEL") {
      // The first VONEL line ends the search; a tab ends the value too.
      value = TakeValue(rest, true, 0);
      break;
    }
  }
  // A missing key and an empty value both give nullopt.
  if (value.empty()) return std::nullopt;
  LogEvent(log, 4, 709, Format("Nome do Programa %s", value.c_str()));
  return value;
}

// Param.txt decides the kind even when an SSVRPAR.txt is also present.
KeywardValue KeywardLookup(const std::string& dir, const std::string& key) {
  KeywardValue result;
  std::string path = FindFileNoCase(dir, "Param.txt");
  if (!path.empty()) {
    result.kind = ParamFileKind::kOracle;
  } else {
    path = FindFileNoCase(dir, "SSVRPAR.txt");
    if (path.empty()) return KeywardValue{std::string(1, 'A'), ParamFileKind::kNone};
    result.kind = ParamFileKind::kSqlServer;
  }
  FilePtr file(std::fopen(path.c_str(), "rb"), std::fclose);
  // A file that is found but cannot be opened gives its kind with an empty value.
  if (!file) return result;
  const std::string wanted = text::AsciiUpper(key);
  text::LineReader reader(file.get(), 0);
  std::string line;
  while (reader.Next(&line)) {
    std::string_view k, rest;
    if (!SplitAtEquals(line, &k, &rest)) continue;
    if (text::AsciiUpper(k) == wanted) {
      // Returns the whole text after the first '=' as it stands, not cut at a blank the way
      // TakeValue cuts it.
      result.value = std::string(rest);
      break;
    }
  }
  return result;
}

}  // namespace vonel
