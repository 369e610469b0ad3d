// The parameter file (Param.txt / SSVRPAR.txt): one "KEY=value" setting per
// line, keys matched without regard to case, no sections and no comments.
//
// Three programs read the same file, each with a reader of its own and with
// deliberately different rules (kept so that an installation behaves the same
// as before):
//   ReadVonelParams       the server: Param.txt only, values end at a blank or
//                         tab, some keys take only a few characters, the last
//                         occurrence of a key wins, numbers are bounded.
//   ReadServVonelProgram  the watchdog: PARAM.TXT, else SSVRPAR.TXT; only the
//                         key VONEL; the first occurrence wins.
//   KeywardLookup         the credential tool: Param.txt, else SSVRPAR.txt;
//                         the value is the whole rest of the line (blanks
//                         kept); the first occurrence wins.
// All three look the file name up without regard to case, remove the CR of a
// CR LF line ending and skip lines without "=". Text is raw 8-bit bytes.

#ifndef VONEL_COMMON_PARAM_FILE_H_
#define VONEL_COMMON_PARAM_FILE_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vonel {

// Where the readers report. Either callback may be empty (nothing is logged).
struct ParamLog {
  // One operator-log line.
  std::function<void(const std::string& text)> line;
  // One event for the level logger: level 1 error, 2 warning, 4 information.
  std::function<void(int level, int32_t id, const std::string& text)> event;
};

// Longest line the server and the watchdog read; the rest of a longer line is
// ignored (and reported as an operator-log line).
inline constexpr size_t kParamLineMax = 99;
// Widest account user name (USUARIO, CAUSU) the server keeps.
inline constexpr size_t kAccountNameMax = 20;
// Bound of NNODARS and NCONBD.
inline constexpr int32_t kMaxTerminals = 1000;
inline constexpr int32_t kDefaultPort = 1365;

// Every setting the server takes from Param.txt, after defaults and bounds,
// and the values derived from them.
struct VonelParams {
  std::string acesso = "alias";           // ACESSO: database connect target
  std::string database = "ORACLE";        // DATABASE: connection name
  std::string usuario;                    // USUARIO: main account (default DefaultUser())
  std::string causu = "CAUSU";            // CAUSU: second account
  int32_t bloqst = 0;                     // BLOQST as read
  int8_t bloqst_mode = 0;                 // low 8 bits of BLOQST as a signed byte
  uint8_t nsemaf = 2;                     // NSEMAF, at most 20
  uint8_t temposemaf = 5;                 // TEMPOSEMAF, low 8 bits
  std::string ipsca = "000.000.000.000";  // IPSCA, normalised to 15 characters
  uint8_t cmdhora = 0;                    // CMDHORA, at most 18 (0 = off)
  int32_t nnodars = 120;                  // NNODARS after its bound (= terminal_limit)
  int32_t nconbd = 120;                   // NCONBD after its bound, at least 1
  int32_t valdh = 0;                      // VALDH, not 0 = on
  int32_t pendnova = 1;                   // PENDNOVA, not 0 = on
  int32_t alarme = 1;                     // ALARME, not 0 = on
  int32_t digauto = 0;                    // DIGAUTO (2 characters read), minutes
  int32_t cargadig = 0;                   // CARGADIG (2 characters read)
  int32_t tempoantid = 0;                 // TEMPOANTID (2 characters read), minutes
  int32_t porta = kDefaultPort;           // PORTA: listening port, 1..65535
  bool porta_valid = true;                // false: PORTA was given but is no such port
  int32_t ipnat = 0;                      // IPNAT: not 0 = accept a registration naming an address
                                          // other than the connection's peer (address translation)
  int32_t esperacontexto = 500;           // ESPERACONTEXTO: ms a database call waits for a free
                                          // context before it gives up (0..10000, 0 = not at all)
  int32_t tammens = 100;                  // TAMMENS: MB after which the message file starts a new
                                          // file (1..4000, 0 = no limit)
  int32_t semregistro = -1;               // SEMREGISTRO: connections one address may hold before
                                          // they register (0..1000, 0 = no cap; -1 = not given)

  // Derived values.
  int32_t terminal_limit = 120;  // L = nnodars
  int32_t table_size = 150;      // N = L + 10 * ceil(L / 50)
  int32_t context_count = 150;   // M: nconbd when shared, N when dedicated, >= 1
  bool dedicated = true;         // nconbd >= L: one database context per slot
  // SEMREGISTRO, or its default when not given: kPreRegistrationCap, or with IPNAT
  // kPreRegistrationCapNat (terminals behind address translation share addresses).
  int32_t pre_registration_cap = 4;
};

inline constexpr int32_t kPreRegistrationCap = 4;
inline constexpr int32_t kPreRegistrationCapNat = 256;

// Table size N for a terminal limit L: L + 10 * ceil(L / 50).
int32_t TableSizeFor(int32_t terminal_limit);

// The readers keep trying to open a missing file for up to 5 seconds; `stop` is asked
// between attempts, and when it says yes the file counts as missing at once (a stop was
// asked while the program starts). Empty: no such check.
void SetFileRetryStop(std::function<bool()> stop);

// The server's reader. Sets every default, opens "Param.txt" in `dir`
// (empty = current directory; name matched without regard to case), retrying
// for up to 5 seconds, reads it and computes the derived values.
// Logs event (4, 110, "LEU PARAM.TXT") after reading. When the file cannot be
// opened, logs the line "ERRO: Nao conseguiu abrir arquivo de parametros !!! ",
// leaves the defaults (and their derived values) in *out and returns -1.
// Otherwise returns the BLOQST value as read; the caller stops when
// out->bloqst_mode is negative.
// Values the server cannot hold (USUARIO or CAUSU longer than 20 characters) are
// reported as a line and the default is kept. A PORTA that is not a whole number from 1
// to 65535 (empty, 0, too large, trailing characters) is reported as a line and clears
// porta_valid: the caller stops rather than listen on another port.
int32_t ReadVonelParams(const std::string& dir, VonelParams* out, const ParamLog& log);

// The watchdog's reader. Opens PARAM.TXT in `service_dir` (empty = current
// directory), else SSVRPAR.TXT, each retried for up to 5 seconds, and returns
// the value of the first VONEL line as written (it names a program file, and
// file names are case-sensitive here), logging event
// (4, 709, "Nome do Programa <value>"). Returns nothing when that value is
// empty, when there is no VONEL line, or when neither file opens; the last
// case logs event (1, 805, "Não conseguiu abrir <path> Erro <errno>").
std::optional<std::string> ReadServVonelProgram(const std::string& service_dir,
                                                const ParamLog& log);

// Which parameter file a lookup found; it selects the credential tool's
// database kind.
enum class ParamFileKind {
  kNone,       // neither file exists
  kOracle,     // Param.txt
  kSqlServer,  // SSVRPAR.txt
};

struct KeywardValue {
  std::string value;
  ParamFileKind kind = ParamFileKind::kNone;
};

// The credential tool's lookup of one key. Looks for Param.txt, then
// SSVRPAR.txt in `dir`; the first line whose key equals `key` (both
// upper-cased) gives the whole rest of the line after the first "=",
// unchanged. No match, or a file that exists but cannot be read, gives an
// empty value. Neither file present gives the value "A" with kind kNone.
KeywardValue KeywardLookup(const std::string& dir, const std::string& key);

}  // namespace vonel

#endif  // VONEL_COMMON_PARAM_FILE_H_
