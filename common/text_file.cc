#include "common/text_file.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include "common/param_file.h"

namespace vonel {

namespace {
// Never destroyed: read by whichever thread opens a file.
std::function<bool()>& RetryStop() {
  static auto* stop = new std::function<bool()>;
  return *stop;
}
}  // namespace

void SetFileRetryStop(std::function<bool()> stop) { RetryStop() = std::move(stop); }

}  // namespace vonel

namespace vonel::text {

std::FILE* OpenWithRetry(const std::function<std::string()>& resolve, std::string* path,
                         int* error) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point first = Clock::now();
  for (;;) {
    std::string p = resolve();
    if (!p.empty()) {
      *path = p;
      std::FILE* f = std::fopen(p.c_str(), "rb");
      if (f != nullptr) return f;
      *error = errno;
    } else {
      *error = ENOENT;
    }
    if (std::chrono::duration<double>(Clock::now() - first).count() > kOpenRetrySeconds) {
      return nullptr;
    }
    // A stop asked while the process starts ends the wait at once.
    if (RetryStop() && RetryStop()()) return nullptr;
    // The original tries again at once; a short pause keeps a core free.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool LineReader::Next(std::string* line, bool* cut) {
  line->clear();
  bool overflow = false;
  bool any = false;
  // Keep one character beyond the limit for the CR of a CR LF ending.
  const size_t keep = max_chars_ == 0 ? std::string::npos : max_chars_ + 1;
  int c;
  while ((c = std::getc(file_)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line->size() < keep) {
      line->push_back(static_cast<char>(c));
    } else {
      overflow = true;
    }
  }
  if (!any) return false;
  if (!overflow && !line->empty() && line->back() == '\r') line->pop_back();
  const size_t nul = line->find('\0');
  if (nul != std::string::npos) line->resize(nul);
  bool was_cut = false;
  if (max_chars_ != 0 && (overflow || line->size() > max_chars_)) {
    if (line->size() > max_chars_) line->resize(max_chars_);
    was_cut = true;
  }
  if (cut != nullptr) *cut = was_cut;
  return true;
}

std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

}  // namespace vonel::text
