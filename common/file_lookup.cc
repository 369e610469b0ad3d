/*
 * Finds a non-directory entry of one folder whose name matches without regard to ASCII case. It
 * scans the folder once with readdir and keeps the best candidate so far. Join builds both the
 * path used for the directory check and the returned path.
 */
#include "common/file_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "common/text_file.h"

namespace vonel {

namespace {

std::string Join(const std::string& dir, const std::string& entry) {
  if (dir.empty()) return entry;
  if (dir.back() == '/') return dir + entry;
  return dir + "/" + entry;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string FindFileNoCase(const std::string& dir, const std::string& name) {
  if (name.empty()) return std::string();
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.empty() ? "." : dir.c_str()), closedir);
  if (!d) return std::string();
  std::string best;
  bool best_exact = false;
  while (const struct dirent* e = readdir(d.get())) {
    std::string entry(e->d_name);
    if (!text::EqualsNoCase(entry, name)) continue;
    if (IsDirectory(Join(dir, entry))) continue;
    const bool exact = entry == name;
    // The first match is kept at first. An exact match then displaces an inexact one, and among
    // matches of the same kind the byte-smaller name wins, so readdir order does not matter. E.g.
    // asked for Param.txt with PARAM.TXT and Param.txt present, Param.txt wins.
    if (best.empty() || (exact && !best_exact) || (exact == best_exact && entry < best)) {
      best = entry;
      best_exact = exact;
    }
  }
  return best.empty() ? std::string() : Join(dir, best);
}

}  // namespace vonel
