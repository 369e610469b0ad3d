/*
 * Builds the settings once from the compiled-in defaults, each replaced by its environment
 * variable when set and valid; every accessor reads that one cached copy, so later environment
 * changes have no effect.
 */
#include "common/builtin_settings.h"

#include <cstdlib>
#include <cstring>

namespace vonel {

namespace {

// Only a non-empty value replaces the default.
void Override(const std::function<const char*(const char*)>& getenv, const char* name,
              std::string* value) {
  const char* v = getenv(name);
  if (v != nullptr && *v != '\0') *value = v;
}

}  // namespace

BuiltinSettings ReadBuiltinSettings(const std::function<const char*(const char*)>& getenv) {
  BuiltinSettings s;
  const char* key = getenv("VONEL_KEY_TABLE");
  // Length is the only check made on the table.
  if (key != nullptr && std::string(key).size() == kKeyTableLength) s.key_table = key;
  Override(getenv, "VONEL_DEFAULT_USER", &s.default_user);
  Override(getenv, "VONEL_DEFAULT_PASSWORD", &s.default_password);
  Override(getenv, "VONEL_DEFAULT_CAUSU_PASSWORD", &s.default_causu_password);
  // At most two digits and nothing else: "07" gives 7, while "-1", "100" or "5x" keep the default.
  const char* offset = getenv("VONEL_PIN_OFFSET");
  if (offset != nullptr && *offset != '\0' && std::strlen(offset) <= 2 &&
      std::strspn(offset, "0123456789") == std::strlen(offset)) {
    s.pin_offset = std::atoi(offset);
  }
  return s;
}

const BuiltinSettings& GetBuiltinSettings() {
  // Initialised on the first call only; C++ makes this initialisation thread-safe.
  static const BuiltinSettings settings =
      ReadBuiltinSettings([](const char* name) { return std::getenv(name); });
  return settings;
}

const std::string& BuiltinKeyTable() { return GetBuiltinSettings().key_table; }
const std::string& DefaultUser() { return GetBuiltinSettings().default_user; }
const std::string& DefaultPassword() { return GetBuiltinSettings().default_password; }
const std::string& DefaultCausuPassword() { return GetBuiltinSettings().default_causu_password; }
int PinOffset() { return GetBuiltinSettings().pin_offset; }

}  // namespace vonel
