/*
 * Binds named values to a database function described by a CallSpec, runs it as a prepared SELECT
 * and reads its one result row back into the binds. A Call keeps one optional text per bind. Set
 * and SetNull fill the inputs, and Run sends them in bind order as $1..$n, checks the row's shape
 * and overwrites the outputs. Has, Text, Number and AllPresent then read the results. Any misuse
 * of a bind name or direction prints a line naming the function and aborts the process.
 */
#include "server/db/db_call.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace vonel {

namespace {

// An in-out bind passes both tests, so it is counted as an input and as an output.
bool IsInput(const Bind& b) { return b.dir != BindDir::kOut; }
bool IsOutput(const Bind& b) { return b.dir != BindDir::kIn; }

// kText and any value outside the enum map to text.
const char* SqlType(BindType t) {
  switch (t) {
    case BindType::kInt:
      return "integer";
    case BindType::kUint:
      return "bigint";
    case BindType::kText:
      break;
  }
  return "text";
}

std::string Lower(const char* name) {
  std::string s(name);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Whole decimal integer text, as the database prints integer and bigint values.
bool ParseInteger(const std::string& text, int64_t* out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  // Overflow sets errno, and a trailing character such as the x of "12x" leaves end off the
  // terminating null: both are rejected.
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || *end != '\0') return false;
  *out = v;
  return true;
}

// Never returns, so callers need no value after it.
[[noreturn]] void BadBind(const CallSpec& call_spec, std::string_view bind, const char* what) {
  std::fprintf(stderr, "catalogue: %s: bind %.*s %s\n", call_spec.function,
               static_cast<int>(bind.size()), bind.data(), what);
  std::abort();
}

const std::string kEmpty;

}  // namespace

std::string CutToWidth(std::string_view text, size_t width) {
  // Widths count characters: a UTF-8 sequence is never split.
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only bytes that are not of the form 10xxxxxx start a character, so the cut falls just before
    // the first byte of character width + 1: "ação" at width 2 gives "aç", keeping both bytes of
    // ç.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (chars == width) return std::string(text.substr(0, i));
      ++chars;
    }
  }
  return std::string(text);
}

size_t CallSpec::InputCount() const {
  size_t n = 0;
  for (size_t i = 0; i < count; ++i) n += IsInput(binds[i]) ? 1 : 0;
  return n;
}

size_t CallSpec::OutputCount() const {
  size_t n = 0;
  for (size_t i = 0; i < count; ++i) n += IsOutput(binds[i]) ? 1 : 0;
  return n;
}

// Only inputs become parameters; outputs come back as result columns. Three binds with one OUT
// give "SELECT * FROM f($1, $2)".
std::string CallSpec::Sql() const {
  std::string sql = "SELECT * FROM ";
  sql += function;
  sql += "(";
  size_t n = InputCount();
  for (size_t i = 1; i <= n; ++i) {
    if (i > 1) sql += ", ";
    sql += "$" + std::to_string(i);
  }
  sql += ")";
  return sql;
}

std::string CallSpec::Signature() const {
  std::string sig = function;
  sig += "(";
  bool first = true;
  auto add = [&](const std::string& text) {
    if (!first) sig += ", ";
    sig += text;
    first = false;
  };
  // The function's integer return value is declared first, so it is the first result column.
  if (value) add("OUT " + Lower(value) + " integer");
  for (size_t i = 0; i < count; ++i) {
    const Bind& b = binds[i];
    const char* mode = b.dir == BindDir::kOut ? "OUT " : b.dir == BindDir::kInOut ? "INOUT " : "";
    add(std::string(mode) + Lower(b.name) + " " + SqlType(b.type));
  }
  sig += ")";
  return sig;
}

// Every bind starts as null; the preset stays the value unless Run reads a non-null one.
Call::Call(const CallSpec& call_spec, int32_t preset)
    : spec_(call_spec), values_(call_spec.count), value_(preset) {}

size_t Call::Index(std::string_view bind) const {
  for (size_t i = 0; i < spec_.count; ++i) {
    if (bind == spec_.binds[i].name) return i;
  }
  BadBind(spec_, bind, "unknown");
}

void Call::Set(std::string_view bind, std::string_view text) {
  size_t i = Index(bind);
  const Bind& b = spec_.binds[i];
  if (!IsInput(b) || b.type != BindType::kText) BadBind(spec_, bind, "is not a text input");
  values_[i] = CutToWidth(text, b.width);
}

void Call::Set(std::string_view bind, int64_t number) {
  size_t i = Index(bind);
  const Bind& b = spec_.binds[i];
  if (!IsInput(b) || b.type == BindType::kText) BadBind(spec_, bind, "is not a number input");
  // The binds are 32 bits wide: an int keeps its sign, a uint its unsigned value.
  if (b.type == BindType::kInt) {
    // Both casts keep the low 32 bits: 4294967295 is sent as "-1" on an int bind and as
    // "4294967295" on a uint bind.
    values_[i] = std::to_string(static_cast<int32_t>(number));
  } else {
    values_[i] = std::to_string(static_cast<uint32_t>(number));
  }
}

void Call::SetNull(std::string_view bind) {
  size_t i = Index(bind);
  if (!IsInput(spec_.binds[i])) BadBind(spec_, bind, "is not an input");
  values_[i].reset();
}

DbStatus Call::Run(DbSession& session) {
  std::vector<DbValue> params;
  params.reserve(spec_.count);
  for (size_t i = 0; i < spec_.count; ++i) {
    if (IsInput(spec_.binds[i])) params.push_back(values_[i]);
  }
  DbRows rows;
  DbStatus st = session.ExecPrepared(spec_.function, spec_.Sql(), params, &rows);
  if (!st.ok()) return st;

  // The row is expected to hold the value column, if any, followed by the outputs in bind order,
  // matching Signature.
  const size_t first = spec_.value ? 1 : 0;
  const size_t columns = first + spec_.OutputCount();
  if (columns == 0) return st;  // a procedure without results (a void function)
  auto shape_error = [&](const char* what) {
    return DbStatus{kDbOtherError,
                    CutToWidth(std::string(spec_.function) + ": " + what, kDbMessageWidth)};
  };
  if (rows.rows.size() != 1) return shape_error("esperada uma linha de resultado");
  const std::vector<DbValue>& row = rows.rows[0];
  if (row.size() != columns) return shape_error("numero de colunas diferente dos binds");

  if (spec_.value) {
    int64_t v = 0;
    if (!row[0]) {
      value_null_ = true;  // the preset stands, as when a block leaves its value unset
    } else if (ParseInteger(*row[0], &v)) {
      value_ = static_cast<int32_t>(v);
    } else {
      return shape_error("valor de retorno nao numerico");
    }
  }
  size_t column = first;
  for (size_t i = 0; i < spec_.count; ++i) {
    const Bind& b = spec_.binds[i];
    if (!IsOutput(b)) continue;
    // The column advances only on outputs, so it stays aligned with the binds that produced it.
    const DbValue& cell = row[column++];
    if (!cell) {
      values_[i].reset();
    } else if (b.type == BindType::kText) {
      values_[i] = CutToWidth(*cell, b.width);
    } else {
      int64_t v = 0;
      if (!ParseInteger(*cell, &v)) return shape_error("bind numerico nao numerico");
      // The number is printed again from its parsed value rather than kept as the database's text.
      values_[i] = std::to_string(v);
    }
  }
  return st;
}

bool Call::Binds(std::string_view bind) const {
  for (size_t i = 0; i < spec_.count; ++i) {
    if (bind == spec_.binds[i].name) return true;
  }
  return false;
}

bool Call::Has(std::string_view bind) const {
  size_t i = Index(bind);
  if (!IsOutput(spec_.binds[i])) BadBind(spec_, bind, "is not an output");
  return values_[i].has_value();
}

const std::string& Call::Text(std::string_view bind) const {
  // A null output reads as an empty string; only Has tells the two apart.
  return Has(bind) ? *values_[Index(bind)] : kEmpty;
}

int64_t Call::Number(std::string_view bind) const {
  // A null output reads as 0.
  if (!Has(bind)) return 0;
  int64_t v = 0;
  ParseInteger(*values_[Index(bind)], &v);
  return v;
}

// Input-only binds are not checked; an output nulled by SetNull or by a null column counts as
// absent.
bool Call::AllPresent() const {
  for (size_t i = 0; i < spec_.count; ++i) {
    if (IsOutput(spec_.binds[i]) && !values_[i]) return false;
  }
  return true;
}

}  // namespace vonel
