// Case-insensitive file lookup inside one folder.
//
// The parameter files come from installations where file names are not
// case-sensitive ("Param.txt", "PARAM.TXT", "param.txt" are the same file).
// Linux file names are case-sensitive, so readers look the name up here.

#ifndef VONEL_COMMON_FILE_LOOKUP_H_
#define VONEL_COMMON_FILE_LOOKUP_H_

#include <string>

namespace vonel {

// Looks for an entry of `dir` (empty = current directory) whose name equals
// `name` ignoring ASCII case. An exact match is preferred; among several
// case-insensitive matches the one that sorts first by byte value wins.
// Directories are not matched. Returns the path (`dir` joined with the
// entry's real name; the bare name when `dir` is empty), or an empty string
// when there is no such entry or `dir` cannot be read.
std::string FindFileNoCase(const std::string& dir, const std::string& name);

}  // namespace vonel

#endif  // VONEL_COMMON_FILE_LOOKUP_H_
