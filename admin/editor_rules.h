// What Keyward's forms do, apart from the screen: the start of the log-on
// form (which parameter file, which values) and the credential editor's table
// with its validations, confirmation and closing. The screens (forms.h) call
// these and show what they return, so every rule can be tested without a
// terminal.
//
// Single-threaded: Keyward runs on its main thread only.

#ifndef VONEL_ADMIN_EDITOR_RULES_H_
#define VONEL_ADMIN_EDITOR_RULES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "admin/connection.h"
#include "common/credentials.h"

namespace vonel::keyward {

inline constexpr char kAppTitle[] = "Cadastro de usuários";
inline constexpr char kNoParamFile[] = "Arquivo Param.txt ou Ssvrpar.txt não encontrado";
inline constexpr char kConnectFailed[] = "Não foi possível conectar ao banco de dados! ";
inline constexpr char kSaved[] = "Gravado com sucesso";
inline constexpr char kErrorPrefix[] = "Erro: ";
// The credential file, in the working folder.
inline constexpr char kUserCfg[] = "user.cfg";

// What the log-on form shows when it opens (FormCreate).
struct LoginSetup {
  bool found = false;  // false: neither parameter file; show kNoParamFile, end
  ParamFileKind kind = ParamFileKind::kNone;
  std::string database;  // DATABASE as the file holds it (shown upper-cased)
  std::string server;    // ACESSO or SERVER by kind, as the file holds it
};

// Looks the parameter files up in `program_dir` (Param.txt first, else
// SSVRPAR.txt; the tool's own reader, see KeywardLookup).
LoginSetup ReadLoginSetup(const std::string& program_dir);

// Trimmed as the validations see a field: characters up to the blank (and
// control characters) removed at both ends.
std::string Trimmed(const std::string& s);

// The fields of the credential editor, in tab order.
enum class EditorField { kUsuario = 0, kSenha = 1, kRepete = 2 };

// The four validations of a confirmation, in order, on the trimmed texts.
// Returns nullptr when all pass, else the first failure's message; *focus
// receives the field that gets the focus.
const char* ValidateEntry(const std::string& usuario, const std::string& senha,
                          const std::string& repete, EditorField* focus);

// What a confirmation (Incluir) asks the screen to do.
struct IncluirOutcome {
  std::string message;  // message box text
  EditorField focus = EditorField::kUsuario;
  bool move_focus = true;     // false: the focus stays where it is
  bool clear_fields = false;  // the entry was stored
  std::string warning;        // status line: why the server could not use it
};

// The in-memory table CdsUsers, loaded from and written back to one file.
class CredentialTable {
 public:
  // `random_byte` draws the scrambler's start values; empty: the system's
  // random source (tests pass a fixed one).
  CredentialTable(std::string path, RandomByteSource random_byte);

  // FormCreate: loads the file (a missing file gives an empty table). Lines
  // that are not part of a "usr:"/"sen:" entry are dropped and named in
  // *warning. Returns 0, or -1 with *error set when the file exists but
  // cannot be read (the table is then empty and must not be written back).
  int32_t Load(std::string* error, std::string* warning);

  // SpbIncluirClick: validates, stores the entry (the user name as typed, the
  // repetition scrambled), replacing the row of the same user as the server
  // matches users (no regard to case) or appending one.
  IncluirOutcome Incluir(const std::string& usuario, const std::string& senha,
                         const std::string& repete);

  // FormCloseQuery: writes the whole table to the file (safely, see
  // WriteCredentialEntries). Returns 0, or -1 with *error set; the file is
  // then unchanged and the table kept, so nothing typed is lost.
  int32_t Save(std::string* error) const;

  const std::vector<CredentialEntry>& entries() const { return entries_; }

 private:
  std::string path_;
  RandomByteSource random_byte_;
  std::vector<CredentialEntry> entries_;
};

}  // namespace vonel::keyward

#endif  // VONEL_ADMIN_EDITOR_RULES_H_
