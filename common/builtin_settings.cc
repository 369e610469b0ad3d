#include "common/builtin_settings.h"

#include <cstdlib>

namespace vonel {

namespace {

void Override(const std::function<const char*(const char*)>& getenv, const char* name,
              std::string* value) {
  const char* v = getenv(name);
  if (v != nullptr && *v != '\0') *value = v;
}

}  // namespace

BuiltinSettings ReadBuiltinSettings(const std::function<const char*(const char*)>& getenv) {
  BuiltinSettings s;
  const char* key = getenv("VONEL_KEY_TABLE");
  if (key != nullptr && std::string(key).size() == kKeyTableLength) s.key_table = key;
  Override(getenv, "VONEL_DEFAULT_USER", &s.default_user);
  Override(getenv, "VONEL_DEFAULT_PASSWORD", &s.default_password);
  Override(getenv, "VONEL_DEFAULT_CAUSU_PASSWORD", &s.default_causu_password);
  return s;
}

const BuiltinSettings& GetBuiltinSettings() {
  static const BuiltinSettings settings =
      ReadBuiltinSettings([](const char* name) { return std::getenv(name); });
  return settings;
}

const std::string& BuiltinKeyTable() { return GetBuiltinSettings().key_table; }
const std::string& DefaultUser() { return GetBuiltinSettings().default_user; }
const std::string& DefaultPassword() { return GetBuiltinSettings().default_password; }
const std::string& DefaultCausuPassword() { return GetBuiltinSettings().default_causu_password; }

}  // namespace vonel
