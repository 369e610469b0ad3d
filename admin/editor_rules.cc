/*
 * Turns the parameter files and the credential editor's input into results the screens only
 * display. ReadLoginSetup picks the client and its values through KeywardLookup, and ValidateEntry
 * checks a confirmation. CredentialTable keeps the entries in memory from Load at form start,
 * through any number of Incluir calls, to Save at close. Incluir changes only the table, so
 * nothing reaches user.cfg until Save.
 */
#include "admin/editor_rules.h"

#include <utility>

namespace vonel::keyward {

LoginSetup ReadLoginSetup(const std::string& program_dir) {
  LoginSetup setup;
  const KeywardValue database = KeywardLookup(program_dir, "DATABASE");
  // The kind reflects the file that was read even when DATABASE is absent (its value is then
  // empty), so only kNone means neither file.
  if (database.kind == ParamFileKind::kNone) return setup;
  setup.found = true;
  setup.kind = database.kind;
  setup.database = database.value;
  // The server key follows the kind found: a Param.txt (kOracle) is read for ACESSO, an
  // SSVRPAR.txt for SERVER.
  const char* server_key = database.kind == ParamFileKind::kOracle ? "ACESSO" : "SERVER";
  setup.server = KeywardLookup(program_dir, server_key).value;
  return setup;
}

std::string Trimmed(const std::string& s) {
  // Bytes at or below the blank are compared unsigned, so UTF-8 bytes above 0x7F are kept: '
  // \tNODAR\r' gives 'NODAR'.
  size_t begin = 0, end = s.size();
  while (begin < end && static_cast<unsigned char>(s[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(s[end - 1]) <= ' ') --end;
  return s.substr(begin, end - begin);
}

const char* ValidateEntry(const std::string& usuario, const std::string& senha,
                          const std::string& repete, EditorField* focus) {
  if (Trimmed(usuario).empty()) {
    *focus = EditorField::kUsuario;
    return "O Usuário é obrigatório !";
  }
  if (Trimmed(senha).empty()) {
    *focus = EditorField::kSenha;
    return "A senha é obrigatória !";
  }
  if (Trimmed(repete).empty()) {
    *focus = EditorField::kRepete;
    return "A confirmação da senha é obrigatório !";
  }
  // Trimmed and case-sensitive: 'pw ' and ' pw' match, 'pw' and 'pW' do not. The focus goes back
  // to Senha, not to the repetition.
  if (Trimmed(senha) != Trimmed(repete)) {
    *focus = EditorField::kSenha;
    return "As senhas não conferem !";
  }
  return nullptr;
}

CredentialTable::CredentialTable(std::string path, RandomByteSource random_byte)
    : path_(std::move(path)), random_byte_(std::move(random_byte)) {}

int32_t CredentialTable::Load(std::string* error, std::string* warning) {
  std::vector<int> dropped;
  // dropped receives the numbers of the stray lines; 3 and 4 give '... linha(s) 3 4 fora de um par
  // ...'.
  if (LoadCredentialEntries(path_, &entries_, error, &dropped) != 0) return -1;
  warning->clear();
  if (!dropped.empty()) {
    *warning = "Aviso: " + path_ + ": linha(s)";
    for (const int n : dropped) *warning += " " + std::to_string(n);
    *warning += " fora de um par usr:/sen: descartada(s)";
  }
  return 0;
}

IncluirOutcome CredentialTable::Incluir(const std::string& usuario, const std::string& senha,
                                        const std::string& repete) {
  IncluirOutcome out;
  if (const char* failure = ValidateEntry(usuario, senha, repete, &out.focus)) {
    out.message = failure;
    return out;
  }
  std::string error;
  // The repetition is stored as typed; it equals senha only once both are trimmed. A table without
  // a random source uses the overload that takes none.
  const int32_t rc = random_byte_
                         ? PutCredentialEntry(&entries_, usuario, repete, random_byte_, &error)
                         : PutCredentialEntry(&entries_, usuario, repete, &error);
  if (rc != 0) {
    out.message = kErrorPrefix + error;
    // A failed store leaves the focus and the typed fields as they are, so the operator can
    // correct them.
    out.move_focus = false;
    return out;
  }
  out.message = kSaved;
  out.focus = EditorField::kUsuario;
  out.clear_fields = true;
  // The entry is kept even when the server could not use it; this check only fills the status-line
  // warning.
  const std::string problem = CredentialUseProblem(entries_, usuario, repete);
  if (!problem.empty()) out.warning = "Aviso: " + problem;
  return out;
}

int32_t CredentialTable::Save(std::string* error) const {
  return WriteCredentialEntries(path_, entries_, error);
}

}  // namespace vonel::keyward
