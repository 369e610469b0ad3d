// usercfg: adds or replaces one account's entry in the credential file
// user.cfg without the interactive tool, for installers and scripts.
//
//   usercfg <file> <user>   (password: one line on standard input)
//
// The password is taken only from standard input, never from the command line
// (where other users could see it), and is never echoed or printed.

#ifndef VONEL_TOOLS_USERCFG_USERCFG_H_
#define VONEL_TOOLS_USERCFG_USERCFG_H_

#include <istream>
#include <ostream>
#include <string>

namespace vonel {

// Reads the password from the first line of `in` (line end and a CR before it
// removed; nothing trimmed), checks user and password, and stores the entry in
// `file` (created when missing; other entries kept in order). Messages go to
// `out` (success) and `err` (failure); neither ever contains the password.
// Returns the exit code: 0 stored, 1 the file could not be read or written,
// 2 invalid input.
int RunUsercfg(const std::string& file, const std::string& user, std::istream& in,
               std::ostream& out, std::ostream& err);

}  // namespace vonel

#endif  // VONEL_TOOLS_USERCFG_USERCFG_H_
