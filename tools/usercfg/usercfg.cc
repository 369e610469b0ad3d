#include "tools/usercfg/usercfg.h"

#include <vector>

#include "common/credentials.h"
#include "common/param_file.h"

namespace vonel {

namespace {

bool BlankOnly(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

// Overwrites a secret before its memory is released.
void Wipe(std::string* s) {
  volatile char* p = s->data();
  for (size_t i = 0; i < s->size(); ++i) p[i] = 0;
  s->clear();
}

int Check(const std::string& user, const std::string& password, std::ostream& err) {
  // Texts of the interactive credential editor where it has one.
  if (BlankOnly(user)) {
    err << "usercfg: O Usuário é obrigatório !\n";
    return 2;
  }
  // The server's reader ends a user name at the first blank or tab, so such
  // a name could never be matched.
  for (const char c : user) {
    if (static_cast<unsigned char>(c) < 0x20 || c == ' ' || c == 0x7F) {
      err << "usercfg: o nome de usuario nao pode conter espacos nem caracteres de controle\n";
      return 2;
    }
  }
  if (user.size() > kAccountNameMax) {
    err << "usercfg: o nome de usuario deve ter no maximo " << kAccountNameMax << " caracteres\n";
    return 2;
  }
  if (BlankOnly(password)) {
    err << "usercfg: A senha é obrigatória !\n";
    return 2;
  }
  if (password.find('\0') != std::string::npos) {
    err << "usercfg: a senha nao pode conter o byte NUL\n";
    return 2;
  }
  if (password.size() > kPasswordMax) {
    err << "usercfg: a senha deve ter no maximo " << kPasswordMax << " caracteres\n";
    return 2;
  }
  return 0;
}

}  // namespace

int RunUsercfg(const std::string& file, const std::string& user, std::istream& in,
               std::ostream& out, std::ostream& err) {
  std::string password;
  if (!std::getline(in, password)) {
    err << "usercfg: senha nao informada na entrada padrao\n";
    return 2;
  }
  if (!password.empty() && password.back() == '\r') password.pop_back();

  int rc = Check(user, password, err);
  if (rc != 0) {
    Wipe(&password);
    return rc;
  }

  std::vector<CredentialEntry> entries;
  std::vector<int> dropped;
  std::string error;
  if (LoadCredentialEntries(file, &entries, &error, &dropped) != 0) {
    Wipe(&password);
    err << "usercfg: " << error << "\n";
    return 1;
  }
  if (!dropped.empty()) {
    // Lines the server never reads as an entry; they are not written back.
    err << "usercfg: aviso: " << file << ": linha(s)";
    for (const int n : dropped) err << " " << n;
    err << " fora de um par usr:/sen: descartada(s)\n";
  }
  rc = PutCredentialEntry(&entries, user, password, &error);
  if (rc != 0) {
    Wipe(&password);
    err << "usercfg: " << error << "\n";
    return 2;
  }
  // Refuse to write a file from which the server would not take this password.
  error = CredentialUseProblem(entries, user, password);
  if (!error.empty()) {
    Wipe(&password);
    err << "usercfg: " << user << ": " << error << "; nada foi gravado\n";
    return 1;
  }
  if (WriteCredentialEntries(file, entries, &error) != 0) {
    Wipe(&password);
    err << "usercfg: " << error << "\n";
    return 1;
  }
  // Success means the server's own reader finds the new password in the file
  // as it now is on disk.
  Accounts check{user, std::string(), user, std::string()};
  const bool seen = ReadCredentialFile(file, &check) == 0 && check.main_password == password;
  Wipe(&check.main_password);
  Wipe(&check.second_password);
  Wipe(&password);
  if (!seen) {
    err << "usercfg: " << file << ": o servidor nao leria a senha nova de " << user << "\n";
    return 1;
  }
  out << "Gravado com sucesso\n";
  return 0;
}

}  // namespace vonel
