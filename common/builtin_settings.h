// Values built into every program of the system: the key table of the
// password scrambler, the default database accounts and the offset with which
// the database stores a person's personal code (PIN).
//
// Each has a compiled-in default and can be overridden once per process by an
// environment variable, read on first use:
//   VONEL_KEY_TABLE               key table, exactly kKeyTableLength characters
//                                 (any other length is ignored)
//   VONEL_DEFAULT_USER            default user name of the main account
//   VONEL_DEFAULT_PASSWORD        default password of the main account
//   VONEL_DEFAULT_CAUSU_PASSWORD  default password of the second account
//   VONEL_PIN_OFFSET              offset of the personal-code scrambling, a
//                                 decimal number 0..99 (anything else is
//                                 ignored); must match the database's writer of
//                                 access records
// A variable that is unset or empty leaves the default in force.
//
// The passwords are secrets: nothing in the system logs or prints them.
// Files written with one key table can only be read with the same table, so
// the writer of user.cfg and the server must run with the same setting.

#ifndef VONEL_COMMON_BUILTIN_SETTINGS_H_
#define VONEL_COMMON_BUILTIN_SETTINGS_H_

#include <cstddef>
#include <functional>
#include <string>

namespace vonel {

inline constexpr size_t kKeyTableLength = 94;

// Compiled-in defaults.
inline constexpr char kDefaultKeyTable[] =
    "5Q2T94PI9JGYP6LE6TYCCFSFWSDB0COUYB40TSB5L "
    "CUJXBNEVEEC6EX8YDRNYAWGQLS98W0Q83FBTFKG5RCBCF6RVQ50I";
inline constexpr char kDefaultUser[] = "NODAR";
inline constexpr char kDefaultPassword[] = "NODAR";
inline constexpr char kDefaultCausuPassword[] = "CAUSU";
inline constexpr int kDefaultPinOffset = 17;

struct BuiltinSettings {
  std::string key_table = kDefaultKeyTable;
  std::string default_user = kDefaultUser;
  std::string default_password = kDefaultPassword;
  std::string default_causu_password = kDefaultCausuPassword;
  int pin_offset = kDefaultPinOffset;
};

// Builds the settings from the defaults and the variables above, looked up
// through `getenv` (returns nullptr for an unset variable). Exposed so that
// the overrides can be checked without touching the process environment.
BuiltinSettings ReadBuiltinSettings(const std::function<const char*(const char*)>& getenv);

// The process-wide settings, read from the real environment on first call
// (thread-safe) and fixed from then on.
const BuiltinSettings& GetBuiltinSettings();

// Accessors for the process-wide settings.
const std::string& BuiltinKeyTable();
const std::string& DefaultUser();
const std::string& DefaultPassword();
const std::string& DefaultCausuPassword();
int PinOffset();

}  // namespace vonel

#endif  // VONEL_COMMON_BUILTIN_SETTINGS_H_
