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
// `file` (created when missing; other entries kept in order; an existing
// file's owner, group and mode kept; a symbolic link refused). Lines of the
// file that are not a "usr:" line followed by its "sen:" line are dropped
// with a warning naming their numbers. Success is reported only once the
// server's own reader, run over the file written, takes the new password for
// `user`. Messages go to `out` (success) and `err` (warnings, failure);
// neither ever contains the password.
// Returns the exit code: 0 stored, 1 the file could not be read or written or
// the server would not read the entry, 2 invalid input.
int RunUsercfg(const std::string& file, const std::string& user, std::istream& in,
               std::ostream& out, std::ostream& err);

}  // namespace vonel

#endif  // VONEL_TOOLS_USERCFG_USERCFG_H_
