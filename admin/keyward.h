// Keyward's two forms and the order in which they run:
//
//   FrmLogin      (RunLogin)   the parameter files looked up, the log-on form
//                              shown; OK checks the typed user and password by
//                              connecting; Sair ends the program.
//        | log-on succeeded: FrmLogin hidden
//        v
//   FrmGravaUsu   (RunEditor)  user.cfg loaded into the table; Incluir
//                              validates and stores one entry per
//                              confirmation; Sair writes the table back to
//                              user.cfg and ends the program.
//
// A user.cfg that cannot be written is reported and the editor stays open,
// its table intact, so that nothing typed is lost: Sair tries again, Ctrl+X
// leaves without writing.

#ifndef VONEL_ADMIN_KEYWARD_H_
#define VONEL_ADMIN_KEYWARD_H_

#include <string>

namespace vonel::keyward {

// Runs the program with its parameter files in `program_dir` and user.cfg in
// the working folder. REQUIRES: a Terminal is alive. Returns the exit code:
// 0 when the operator left through Sair (from the editor: once the file is
// written), 1 when no parameter file was found, user.cfg could not be read,
// or the editor was left without writing.
int RunKeyward(const std::string& program_dir);

}  // namespace vonel::keyward

#endif  // VONEL_ADMIN_KEYWARD_H_
