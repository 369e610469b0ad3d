/*
 * Compares a terminal's reported program version with a minimum per model and an expected version,
 * and formats the outcome as a fixed-width notice text. It also screens a file name before it is
 * opened. All functions are pure, with no shared state.
 */
#include "server/protocol/version_check.h"

#include <iterator>

#include "server/protocol/conversions.h"
#include "server/protocol/notice_record.h"

namespace vonel {

namespace {

// Minimum program versions of the terminal models 1..9.
constexpr Version kMinimum[] = {
    {0x08, 0x16, 0x00},  // 1
    {0x09, 0x14, 0x00},  // 2
    {0x01, 0x24, 0x00},  // 3
    {0x08, 0x10, 0x1C},  // 4
    {0x05, 0x1C, 0x00},  // 5
    {0x05, 0x1D, 0x1C},  // 6
    {0x09, 0x13, 0x1C},  // 7
    {0x06, 0x00, 0x03},  // 8
    {0x00, 0x00, 0x01},  // 9
};

constexpr Version kNothingExpected = {0, 0, 0};

}  // namespace

const Version* MinimumVersion(uint8_t model) {
  // Models are 1-based: model 3 gives kMinimum[2], while 0 and anything above the table size give
  // nullptr.
  if (model < 1 || model > std::size(kMinimum)) return nullptr;
  return &kMinimum[model - 1];
}

int32_t CheckVersion(const VersionAnswer& reported, const Version& expected) {
  // An all-zero expected version returns 1 before anything reported is looked at.
  if (expected == kNothingExpected) return 1;
  if (!reported.model_present) return 0;
  const Version* minimum = MinimumVersion(reported.model);
  if (minimum == nullptr) return 0;
  // Returns 0 when VersionNotLower of the model's minimum and the reported version yields 0.
  if (VersionNotLower(minimum->data(), reported.version.data()) == 0) return 0;
  return reported.version[2] != expected[1] ? 2 : 0;
}

std::string VersionNoticeText(const VersionAnswer& reported, const Version& expected,
                              int32_t result) {
  // Example: a present model 7 with result 2 gives "i07", 12 hex characters and "02", which is 17
  // characters, then blank-padded to kNoticeTextSize.
  std::string text = "i";
  text += reported.model_present ? TwoDigits(reported.model) : "00";
  text += BytesToHex(reported.version.data(), reported.version.size());
  text += BytesToHex(expected.data(), expected.size());
  text += TwoDigits(static_cast<unsigned>(result));
  text.resize(kNoticeTextSize, ' ');
  return text;
}

bool PlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\0') return false;
  }
  return true;
}

}  // namespace vonel
