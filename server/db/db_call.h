// One stored-function call of the catalogue, described as data and run on a session.
//
// A call is the function's name, whether the block reads a function value, and its
// binds in block order, each with a type, a width and a direction. The database side
// provides one function per call with these parameters (IN for an in bind, OUT for an
// out bind, INOUT for an in/out bind; the function value, when there is one, is the
// first OUT parameter, integer). The server runs
//
//   SELECT * FROM name($1, ..., $k)        -- the IN and INOUT values, in block order
//
// as a statement prepared once per connection, and reads one row: the function value
// first, then every OUT and INOUT bind in block order. SQL NULL is the null indicator.
// Inputs longer than their width are cut to it; so are outputs.
//
//   Call c(kSqlconsTermFer);         // the function value starts at its preset
//   c.Set("cEnd_Ip", end_ip);
//   DbStatus st = c.Run(session);
//   if (st.ok() && c.Has("cBuf")) ... c.Text("cBuf") ... c.value()
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "server/db/db_session.h"

namespace vonel {

enum class BindType : uint8_t { kInt, kUint, kText };
enum class BindDir : uint8_t { kIn, kOut, kInOut };

struct Bind {
  const char* name = "";
  BindType type = BindType::kText;
  BindDir dir = BindDir::kIn;
  uint16_t width = 0;  // characters of a text bind
};

constexpr Bind InText(const char* name, uint16_t width) {
  return {name, BindType::kText, BindDir::kIn, width};
}
constexpr Bind OutText(const char* name, uint16_t width) {
  return {name, BindType::kText, BindDir::kOut, width};
}
constexpr Bind InOutText(const char* name, uint16_t width) {
  return {name, BindType::kText, BindDir::kInOut, width};
}
constexpr Bind InInt(const char* name) { return {name, BindType::kInt, BindDir::kIn, 0}; }
constexpr Bind InUint(const char* name) { return {name, BindType::kUint, BindDir::kIn, 0}; }

inline constexpr size_t kMaxBinds = 20;

struct CallSpec {
  const char* function = "";    // the database function, lower case
  const char* value = nullptr;  // name of the function value (":Retorno"), or none
  std::array<Bind, kMaxBinds> binds{};
  size_t count = 0;

  constexpr CallSpec(const char* fn, const char* value_name, std::initializer_list<Bind> list)
      : function(fn), value(value_name) {
    for (const Bind& b : list) {
      if (count < kMaxBinds) binds[count] = b;
      ++count;  // a list that is too long is caught by the table's test
    }
  }
  // The number of values sent ($1..$k) and of columns read after the function value.
  size_t InputCount() const;
  size_t OutputCount() const;
  // The SQL the server sends, e.g. "SELECT * FROM f($1, $2)".
  std::string Sql() const;
  // The signature the database must provide, in declaration order, e.g.
  // "f(OUT retorno integer, cend_ip text, cdatafer text, OUT cbuf text)".
  std::string Signature() const;
};

// The values of one run of a call. Not thread-safe; lives for one operation.
class Call {
 public:
  // `preset` is the function value when the database leaves it NULL.
  explicit Call(const CallSpec& call_spec, int32_t preset = 0);

  const CallSpec& call_spec() const { return spec_; }

  // Inputs, by bind name. Text is cut to the bind's width when the call runs; an input
  // not set is sent as NULL. Setting an unknown name or an out bind aborts: the tables
  // are fixed and their tests run every operation.
  void Set(std::string_view bind, std::string_view text);
  void Set(std::string_view bind, int64_t number);
  void SetNull(std::string_view bind);

  // Executes on `session` (prepared once per connection). Any database error, and a
  // result that does not have the shape of the call, is returned as a failed status;
  // the outputs are valid only after a successful run.
  DbStatus Run(DbSession& session);

  // The function value: the database's, or the preset when it was NULL.
  int32_t value() const { return value_; }
  bool value_null() const { return value_null_; }
  // Whether the call has a bind of that name.
  bool Binds(std::string_view bind) const;
  // Outputs after a run, by bind name (out and in/out binds).
  bool Has(std::string_view bind) const;                 // false for NULL
  const std::string& Text(std::string_view bind) const;  // "" for NULL
  int64_t Number(std::string_view bind) const;           // 0 for NULL
  // True when none of the outputs is NULL.
  bool AllPresent() const;

 private:
  size_t Index(std::string_view bind) const;

  const CallSpec& spec_;
  std::vector<DbValue> values_;  // one per bind, in block order
  int32_t value_;
  bool value_null_ = false;
};

// The text `text` cut to at most `width` characters.
std::string CutToWidth(std::string_view text, size_t width);

}  // namespace vonel
