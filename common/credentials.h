// The credential file user.cfg and its password scrambler.
//
// user.cfg holds entries of two lines each, ended by CR LF:
//   usr:<database user name>
//   sen:<scrambled password>
// The prefixes are written in lower case and read without regard to case.
// The scrambled text is upper-case hexadecimal: a random start value R, then
// one byte per clear character, each chained to the previous output byte and
// XORed with the key table walked cyclically. The same password therefore
// scrambles differently on every write. This is obfuscation, not encryption:
// the file is created readable by its owner only.
//
// Bytes are 8-bit (Windows-1252); all text is handled as raw bytes and only
// ASCII letters change case.

#ifndef VONEL_COMMON_CREDENTIALS_H_
#define VONEL_COMMON_CREDENTIALS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vonel {

// Longest password the server keeps for an account.
inline constexpr size_t kPasswordMax = 20;
// Longest line of user.cfg, prefix included.
inline constexpr size_t kCredentialLineMax = 255;

// Returns one uniformly drawn byte 0..255.
using RandomByteSource = std::function<uint8_t()>;

// Scrambles `clear` with `key_table` (REQUIRES: not empty; normally
// kKeyTableLength characters) and a start value drawn from `random_byte`.
// REQUIRES: `clear` holds no NUL byte (clear bytes are 1..255).
// Returns 2 + 2n upper-case hex digits for n characters; "" for "".
std::string Scramble(const std::string& clear, const std::string& key_table,
                     const RandomByteSource& random_byte);
// Same with the built-in key table and a random start value from the system.
std::string Scramble(const std::string& clear);

// Reverses Scramble. Only the digits 0-9 and upper-case A-F are digits; any
// other character (lower-case a-f included) counts as 0, and a missing last
// digit of an odd-length text counts as 0, so such texts do not give back the
// clear text. Returns "" for "".
std::string Unscramble(const std::string& text, const std::string& key_table);
// Same with the built-in key table.
std::string Unscramble(const std::string& text);

// The server's two database accounts.
struct Accounts {
  std::string main_user;
  std::string main_password;
  std::string second_user;
  std::string second_password;
};

// The server's reader. On entry *accounts holds the user names from the
// parameter file and the built-in passwords. Opens `path`, retrying for up to
// 5 seconds; returns -1 if it never opens (accounts unchanged). Otherwise
// upper-cases both user names, reads lines of at most 99 characters, and for
// each "usr:" line naming one of the users (second account checked first; no
// regard to case; the name ends at a blank, tab or line end) takes the
// password from the directly following "sen:" line. A non-"sen:" line there is
// consumed and the entry ignored. When both user names are equal one entry sets
// both passwords and ends the reading. Reading also ends once two matching
// "usr:" lines were seen. A password that unscrambles to more than 20
// characters is ignored (the account keeps its password). Returns 0.
// Passwords are never logged.
int32_t ReadCredentialFile(const std::string& path, Accounts* accounts);

// One entry as the writer keeps it: the two whole lines, without line ends.
struct CredentialEntry {
  std::string login;  // "usr:" + user name
  std::string senha;  // "sen:" + scrambled password
};

// Loads the entries of `path`. An entry is a "usr:" line directly followed by
// a "sen:" line (prefixes in any case; lines ended by LF or CR LF). Any other
// line (a blank line, a "usr:" line without its "sen:" line, a stray "sen:"
// line) is not part of an entry: it is dropped, and its 1-based line number is
// added to *dropped_lines when given. An entry whose login names the same user
// as an earlier one (see SameCredentialUser) replaces it in place. A missing
// file gives an empty list. Returns 0, or -1 with *error set when the file
// exists but cannot be read.
int32_t LoadCredentialEntries(const std::string& path, std::vector<CredentialEntry>* entries,
                              std::string* error, std::vector<int>* dropped_lines = nullptr);

// True when two login lines name the same user: both "usr:" lines (prefix in
// any case) with names equal apart from ASCII case, or the lines are equal.
bool SameCredentialUser(const std::string& login_a, const std::string& login_b);

// Adds the entry "usr:<user>" / "sen:<Scramble(password)>", replacing in place
// the entry of the same user (see SameCredentialUser) or appending it.
// User and password are stored as given (not trimmed). Returns -1 with *error
// set, leaving the list unchanged, when the user is empty, either text holds a
// CR, LF or NUL byte, or a line would exceed kCredentialLineMax characters.
int32_t PutCredentialEntry(std::vector<CredentialEntry>* entries, const std::string& user,
                           const std::string& password, std::string* error);
// Same, with the scrambler's start value drawn from `random_byte`.
int32_t PutCredentialEntry(std::vector<CredentialEntry>* entries, const std::string& user,
                           const std::string& password, const RandomByteSource& random_byte,
                           std::string* error);

// Whether the server would take `password` for an account named `user` from a
// file holding `entries`. Returns "" when it would; otherwise why not:
// the name holds a blank or tab (the server's names never do: its reader ends
// a name there), the name or the password is longer than the server keeps
// (20 characters), or the server's reader, run over these entries, stops at
// another entry or finds none.
std::string CredentialUseProblem(const std::vector<CredentialEntry>& entries,
                                 const std::string& user, const std::string& password);

// Writes all entries to `path` in order, each line ended by CR LF. The file is
// replaced as a whole: written to a temporary file beside it, flushed to disk,
// then renamed over it, so that a crash or a full disk never leaves half a
// file. An existing file keeps its owner, group and permission bits (a server
// running as another user must still be able to read it); a new file is
// readable and writable by its owner only. A symbolic link at `path` is
// refused, not replaced or followed. Returns 0, or -1 with *error set (the old
// file is then untouched).
int32_t WriteCredentialEntries(const std::string& path, const std::vector<CredentialEntry>& entries,
                               std::string* error);

}  // namespace vonel

#endif  // VONEL_COMMON_CREDENTIALS_H_
