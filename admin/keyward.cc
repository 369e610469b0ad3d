/*
 * Drives the two forms in order. RunKeyward reads the parameter files and shows the log-on form,
 * retrying until a connection opens or Sair is pressed. It then hands over to RunEditor, which
 * loads user.cfg, stores one entry per Incluir and writes the table back on Sair. Password copies
 * taken from the forms are zeroed once used, and editable fields are cleared before a form is
 * left.
 */
#include "admin/keyward.h"

#include <exception>

#include "admin/connection.h"
#include "admin/editor_rules.h"
#include "admin/screen.h"

namespace vonel::keyward {

namespace {

constexpr char kBusy[] = "Aguarde...";
// Shown after a failed write, when Ctrl+X (kAbandon) has just been switched on.
constexpr char kNotWritten[] = "user.cfg não foi gravado. Esc tenta de novo; Ctrl+X sai sem gravar";

// Buttons of both forms.
constexpr int kDefaultButton = 0;  // SpbOK / SpbIncluir
constexpr int kSairButton = 1;     // SpbSair

// The writes go through a volatile pointer so they are not dropped as dead stores ahead of
// clear().
void Wipe(std::string* s) {
  volatile char* p = s->data();
  for (size_t i = 0; i < s->size(); ++i) p[i] = 0;
  s->clear();
}

// FrmGravaUsu, shown after a successful log-on.
int RunEditor() {
  // An empty random source makes the table draw from the system's random source.
  CredentialTable table(kUserCfg, nullptr);
  std::string error, warning;
  if (table.Load(&error, &warning) != 0) {
    // Writing an empty table over a file that could not be read would lose
    // its entries: end before anything is typed.
    MessageBox(kErrorPrefix + error);
    return 1;
  }
  FormScreen form(kAppTitle,
                  {
                      {"Usuário", "* Informe o usuário"},
                      {"Senha", "* Informe a senha", /*secret=*/true},
                      {"Senha", " * Informe a senha novamente", /*secret=*/true},
                  },
                  {
                      {"[ Incluir ]", "Grava as informações fornecidas pelo usuário"},
                      {"[ Sair ]", "Sai do sistema"},
                  },
                  kDefaultButton, kSairButton,
                  "Tab/Shift+Tab: muda de campo   Enter: Incluir   Esc: Sair");
  // Names the lines Load dropped, if any; an empty warning leaves the status line to the hints.
  form.SetStatus(warning);
  for (;;) {
    const int button = form.Run();
    if (button == kDefaultButton) {
      try {
        std::string usuario = form.Text(0), senha = form.Text(1), repete = form.Text(2);
        const IncluirOutcome out = table.Incluir(usuario, senha, repete);
        // Only the password copies are zeroed; the user name is not secret.
        Wipe(&senha);
        Wipe(&repete);
        MessageBox(out.message);
        if (out.clear_fields) form.ClearEditable();
        // EditorField values follow the order of the fields above, so out.focus serves as the
        // field index.
        if (out.move_focus) form.FocusField(static_cast<int>(out.focus));
        form.SetStatus(out.warning);
      } catch (const std::exception& e) {
        MessageBox(kErrorPrefix + std::string(e.what()));
      }
      continue;
    }
    // Ctrl+X, offered only after a failed write: leaves with code 1 and user.cfg unchanged.
    if (button == FormScreen::kAbandon) {
      form.ClearEditable();
      return 1;
    }
    // FormCloseQuery: the whole table goes back to the file.
    if (table.Save(&error) != 0) {
      MessageBox(kErrorPrefix + error);
      // From here on Ctrl+X leaves without writing, while Esc or Sair try the write again.
      form.EnableAbandonKey(true);
      form.SetStatus(kNotWritten);
      continue;
    }
    form.ClearEditable();
    return 0;
  }
}

}  // namespace

int RunKeyward(const std::string& program_dir) {
  const LoginSetup setup = ReadLoginSetup(program_dir);
  // Ends with code 1 before any form is built.
  if (!setup.found) {
    MessageBox(kNoParamFile);
    return 1;
  }
  // Tab order: Usuário, Senha, Servidor, banco; banco is shown above Servidor.
  FormScreen form(kAppTitle,
                  {
                      {"Usuário", "* Informe o usuário", false, false, 0},
                      {"Senha", "* Informe a senha", /*secret=*/true, false, 1},
                      {"Servidor", "* Informe nome ou IP do servidor", false,
                       /*read_only=*/true, 3},
                      {"banco", "* Informe o banco de dados", false, /*read_only=*/true, 2},
                  },
                  {
                      {"[ OK ]", "Tenta efetuar login no banco de dados"},
                      {"[ Sair ]", "Sai do sistema"},
                  },
                  kDefaultButton, kSairButton,
                  "Tab/Shift+Tab: muda de campo   Enter: OK   Esc: Sair");
  // Indices follow the field list: 2 is Servidor and 3 is banco, both read-only and filled once
  // from the file.
  form.SetText(2, setup.server);
  form.SetText(3, setup.database);
  Connection conexao1;
  for (;;) {
    // Esc also returns kSairButton; OK or Enter on a field tries a log-on.
    if (form.Run() == kSairButton) {
      form.ClearEditable();
      return 0;
    }
    try {
      form.ShowBusy(kBusy);
      // The values as the file holds them; the screen only shows them in
      // upper case.
      SessionData dm{form.Text(0), form.Text(1), setup.database, setup.server, setup.kind};
      std::string error;
      // Open closes any earlier connection first, so a retry never holds two.
      const int32_t rc = conexao1.Open(dm, &error);
      Wipe(&dm.password);
      // Clears the busy text that ShowBusy set before the result is shown.
      form.SetStatus("");
      form.Refresh();
      if (rc != 0) {
        MessageBox(kConnectFailed + error);
        continue;
      }
    } catch (const std::exception& e) {
      MessageBox(kErrorPrefix + std::string(e.what()));
      continue;
    }
    form.ClearEditable();
    form.Hide();
    // The connection stays open while the editor runs and closes when conexao1 goes out of scope
    // on return.
    return RunEditor();
  }
}

}  // namespace vonel::keyward
