#include "common/credentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include "common/builtin_settings.h"
#include "common/param_file.h"
#include "common/text_file.h"

namespace vonel {

namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Longest line the server reads from user.cfg.
constexpr size_t kReadLineMax = 99;

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Only 0-9 and upper-case A-F are digits; anything else is worth 0.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

int PairValue(const std::string& text, size_t i) {
  const int high = HexValue(text[i]);
  const int low = i + 1 < text.size() ? HexValue(text[i + 1]) : 0;
  return high * 16 + low;
}

// The value of a "key:value" line: after the first ":" up to a blank, tab or
// line end. Returns false when the line has no ":" or its key is not `key`.
bool KeyedValue(const std::string& line, const char* key, std::string* value) {
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return false;
  if (!text::EqualsNoCase(std::string_view(line).substr(0, colon), key)) return false;
  size_t end = colon + 1;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' &&
         line[end] != '\n') {
    ++end;
  }
  *value = line.substr(colon + 1, end - colon - 1);
  return true;
}

uint8_t SystemRandomByte() {
  static thread_local std::random_device device;
  return static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(device));
}

std::string ErrnoText(const std::string& what, const std::string& path, int err) {
  return what + " " + path + ": " + std::strerror(err);
}

}  // namespace

std::string Scramble(const std::string& clear, const std::string& key_table,
                     const RandomByteSource& random_byte) {
  if (clear.empty() || key_table.empty()) return std::string();
  std::string out;
  out.reserve(2 + 2 * clear.size());
  unsigned r = random_byte();
  out += kHexDigits[r >> 4];
  out += kHexDigits[r & 0xF];
  size_t k = 0;  // 1-based position in the key table, cycling
  for (const char ch : clear) {
    const unsigned c = static_cast<unsigned char>(ch);
    unsigned v = (c + r) % 255;
    k = k < key_table.size() ? k + 1 : 1;
    v ^= static_cast<unsigned char>(key_table[k - 1]);
    out += kHexDigits[(v >> 4) & 0xF];
    out += kHexDigits[v & 0xF];
    r = v;
  }
  return out;
}

std::string Scramble(const std::string& clear) {
  return Scramble(clear, BuiltinKeyTable(), SystemRandomByte);
}

std::string Unscramble(const std::string& text, const std::string& key_table) {
  if (text.empty() || key_table.empty()) return std::string();
  int r = PairValue(text, 0);
  size_t k = 0;
  std::string out;
  for (size_t i = 2; i < text.size(); i += 2) {
    const int s = PairValue(text, i);
    k = k < key_table.size() ? k + 1 : 1;
    const int x = static_cast<unsigned char>(key_table[k - 1]) ^ s;
    // Inverse of (c + R) mod 255 for c in 1..255. The textbook form
    // "x <= R ? x + 255 - R : x - R" gives 0 instead of 255 for the one case
    // x = 0, R = 255 (clear byte 255 after an output byte 255); mapping into
    // 1..255 directly gets that case right and every other case unchanged.
    out += static_cast<char>(((x - r - 1) % 255 + 255) % 255 + 1);
    r = s;
  }
  return out;
}

std::string Unscramble(const std::string& text) { return Unscramble(text, BuiltinKeyTable()); }

namespace {

// The server's reading of an open credential file (see ReadCredentialFile).
void ReadCredentials(std::FILE* file, Accounts* accounts) {
  accounts->main_user = text::AsciiUpper(accounts->main_user);
  accounts->second_user = text::AsciiUpper(accounts->second_user);
  const bool same_user = accounts->main_user == accounts->second_user;

  text::LineReader reader(file, kReadLineMax);
  std::string line, value;
  int found = 0;
  while (found < 2 && reader.Next(&line)) {
    if (!KeyedValue(line, "USR", &value)) continue;
    std::string* target;
    if (text::EqualsNoCase(value, accounts->second_user)) {
      target = &accounts->second_password;
    } else if (text::EqualsNoCase(value, accounts->main_user)) {
      target = &accounts->main_password;
    } else {
      continue;
    }
    ++found;
    // The password must be on the very next line; anything else there is
    // consumed and the entry dropped.
    if (!reader.Next(&line)) break;
    if (!KeyedValue(line, "SEN", &value)) continue;
    std::string clear = Unscramble(value);
    // The account fields hold 20 characters; a longer password cannot be the
    // right one, so the account keeps the one it has.
    if (clear.size() > kPasswordMax) continue;
    *target = clear;
    if (same_user) {
      accounts->main_password = clear;
      accounts->second_password = clear;
      break;
    }
  }
}

std::string FileText(const std::vector<CredentialEntry>& entries) {
  std::string content;
  for (const CredentialEntry& e : entries) {
    content += e.login;
    content += "\r\n";
    content += e.senha;
    content += "\r\n";
  }
  return content;
}

bool HasPrefixNoCase(const std::string& line, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return line.size() >= n && text::EqualsNoCase(std::string_view(line).substr(0, n), prefix);
}

}  // namespace

int32_t ReadCredentialFile(const std::string& path, Accounts* accounts) {
  std::string opened_path;
  int error = 0;
  FilePtr file(text::OpenWithRetry([&] { return path; }, &opened_path, &error), std::fclose);
  if (!file) return -1;
  ReadCredentials(file.get(), accounts);
  return 0;
}

bool SameCredentialUser(const std::string& login_a, const std::string& login_b) {
  if (HasPrefixNoCase(login_a, "usr:") && HasPrefixNoCase(login_b, "usr:")) {
    return text::EqualsNoCase(std::string_view(login_a).substr(4),
                              std::string_view(login_b).substr(4));
  }
  return login_a == login_b;
}

namespace {

void PutEntry(std::vector<CredentialEntry>* entries, CredentialEntry entry) {
  for (CredentialEntry& e : *entries) {
    if (SameCredentialUser(e.login, entry.login)) {
      e = std::move(entry);
      return;
    }
  }
  entries->push_back(std::move(entry));
}

bool HasLineBreakOrNul(const std::string& s) {
  return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

}  // namespace

int32_t LoadCredentialEntries(const std::string& path, std::vector<CredentialEntry>* entries,
                              std::string* error, std::vector<int>* dropped_lines) {
  entries->clear();
  FilePtr file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    if (errno == ENOENT) return 0;
    *error = ErrnoText("Nao conseguiu abrir", path, errno);
    return -1;
  }
  // An entry is a "usr:" line and the "sen:" line right after it, the pairing
  // the server reads. Pairing lines by position instead would let one stray
  // line shift every later entry, so that an update appends a duplicate the
  // server never reaches.
  text::LineReader reader(file.get(), 0);
  std::string line, pending_login;
  bool have_login = false;
  int number = 0, login_number = 0;
  auto drop = [&](int n) {
    if (dropped_lines != nullptr) dropped_lines->push_back(n);
  };
  while (reader.Next(&line)) {
    ++number;
    if (have_login && HasPrefixNoCase(line, "sen:")) {
      PutEntry(entries, CredentialEntry{std::move(pending_login), line});
      have_login = false;
      continue;
    }
    if (have_login) drop(login_number);
    have_login = HasPrefixNoCase(line, "usr:");
    if (have_login) {
      pending_login = line;
      login_number = number;
    } else {
      drop(number);
    }
  }
  if (have_login) drop(login_number);
  if (std::ferror(file.get())) {
    *error = ErrnoText("Erro ao ler", path, errno);
    entries->clear();
    if (dropped_lines != nullptr) dropped_lines->clear();
    return -1;
  }
  return 0;
}

int32_t PutCredentialEntry(std::vector<CredentialEntry>* entries, const std::string& user,
                           const std::string& password, std::string* error) {
  return PutCredentialEntry(entries, user, password, SystemRandomByte, error);
}

int32_t PutCredentialEntry(std::vector<CredentialEntry>* entries, const std::string& user,
                           const std::string& password, const RandomByteSource& random_byte,
                           std::string* error) {
  if (user.empty()) {
    *error = "O Usuário é obrigatório !";
    return -1;
  }
  if (HasLineBreakOrNul(user) || HasLineBreakOrNul(password)) {
    *error = "Usuario ou senha com caracteres de controle (CR, LF ou NUL)";
    return -1;
  }
  CredentialEntry entry{"usr:" + user, "sen:" + Scramble(password, BuiltinKeyTable(), random_byte)};
  if (entry.login.size() > kCredentialLineMax || entry.senha.size() > kCredentialLineMax) {
    *error = "Usuario ou senha longos demais para o arquivo";
    return -1;
  }
  PutEntry(entries, std::move(entry));
  return 0;
}

std::string CredentialUseProblem(const std::vector<CredentialEntry>& entries,
                                 const std::string& user, const std::string& password) {
  if (user.find_first_of(" \t") != std::string::npos) {
    return "o nome contém espaço; o servidor não usará esta entrada";
  }
  if (user.size() > kAccountNameMax) {
    return "nome com mais de 20 caracteres; o servidor não usará esta entrada";
  }
  if (password.size() > kPasswordMax) {
    return "senha com mais de 20 caracteres; o servidor não usará esta entrada";
  }
  // Run the server's own reader over the text the file would hold, for an
  // account of this name, and see which password it takes.
  static const char kUnset[] = "\x01unset";
  Accounts accounts{user, kUnset, user, kUnset};
  const std::string content = FileText(entries);
  if (!content.empty()) {
    FilePtr file(fmemopen(const_cast<char*>(content.data()), content.size(), "r"), std::fclose);
    if (file) ReadCredentials(file.get(), &accounts);
  }
  if (accounts.main_password == password) return std::string();
  if (accounts.main_password == kUnset) {
    return "o servidor não encontra esta entrada no arquivo";
  }
  return "o servidor lê outra entrada para este usuário";
}

int32_t WriteCredentialEntries(const std::string& path, const std::vector<CredentialEntry>& entries,
                               std::string* error) {
  struct stat st;
  const bool exists = lstat(path.c_str(), &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    *error = "Nao grava sobre link simbolico: " + path;
    return -1;
  }
  const std::string content = FileText(entries);

  std::string tmp = path + ".XXXXXX";
  const int fd = mkstemp(tmp.data());  // created with mode 0600
  if (fd < 0) {
    *error = ErrnoText("Nao conseguiu criar", tmp, errno);
    return -1;
  }
  auto fail = [&](const char* what, const std::string& p) {
    const int err = errno;
    close(fd);
    unlink(tmp.c_str());
    *error = ErrnoText(what, p, err);
    return -1;
  };
  if (exists) {
    // rename() gives the file the temporary file's owner; the owner and group
    // are what let the server read it. Owner first: a change of owner may
    // clear set-id bits that the mode then restores.
    struct stat tst;
    if (fstat(fd, &tst) != 0) return fail("Erro ao gravar", tmp);
    if ((tst.st_uid != st.st_uid || tst.st_gid != st.st_gid) &&
        fchown(fd, st.st_uid, st.st_gid) != 0) {
      return fail("Nao conseguiu manter o dono e o grupo de", path);
    }
    if (fchmod(fd, st.st_mode & 07777) != 0) {
      return fail("Nao conseguiu manter as permissoes de", path);
    }
  }
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("Erro ao gravar", tmp);
    }
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) return fail("Erro ao gravar", tmp);
  if (close(fd) != 0) {
    const int err = errno;
    unlink(tmp.c_str());
    *error = ErrnoText("Erro ao gravar", tmp, err);
    return -1;
  }
  if (rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    unlink(tmp.c_str());
    *error = ErrnoText("Nao conseguiu substituir", path, err);
    return -1;
  }
  // Make the rename itself durable.
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return 0;
}

}  // namespace vonel
