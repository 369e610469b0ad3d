// Small helpers shared by the readers of the parameter and credential files:
// opening with the start-up retry, line reading with a length limit, and
// ASCII case handling over raw 8-bit text. Internal to vonel_common.

#ifndef VONEL_COMMON_TEXT_FILE_H_
#define VONEL_COMMON_TEXT_FILE_H_

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace vonel::text {

// How long the readers keep trying to open a file that is missing or locked.
inline constexpr double kOpenRetrySeconds = 5.0;

// Tries to open a file for reading until it opens or more than
// kOpenRetrySeconds have passed since the first attempt, pausing about 1 ms
// between attempts. `resolve` is called before every attempt and returns the
// path to open (empty = the file does not exist, counted as a failed attempt
// with ENOENT), so that a file that appears during the wait is found.
// Returns the open file (caller closes), or nullptr; `*path` receives the
// path of the last attempt and `*error` the errno of the last failure.
std::FILE* OpenWithRetry(const std::function<std::string()>& resolve, std::string* path,
                         int* error);

// Reads text lines from an open file. A line ends at LF or at the end of the
// file; the CR of a CR LF ending is removed; a line is cut at its first NUL
// byte (the readers treat lines as C strings). With a limit, a longer line is
// cut to `max_chars` characters and the rest of that line is discarded.
class LineReader {
 public:
  // max_chars = 0: no limit.
  LineReader(std::FILE* file, size_t max_chars) : file_(file), max_chars_(max_chars) {}

  // Reads the next line into *line. Returns false at the end of the file.
  // *cut (optional) tells whether the line was longer than the limit.
  bool Next(std::string* line, bool* cut = nullptr);

 private:
  std::FILE* file_;
  size_t max_chars_;
};

inline char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string AsciiUpper(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace vonel::text

#endif  // VONEL_COMMON_TEXT_FILE_H_
