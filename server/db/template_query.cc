/*
 * Runs a family's template query, optionally followed by its coercion query, on a context the
 * caller already borrowed, and decodes the returned hexadecimal texts into fixed byte areas.
 * sqlcon_digital fills a TemplateSet with the texts. PlaceTemplates and PlaceCoercion then write
 * them into the caller's areas at fixed offsets. Hex counts an empty text as success, so a missing
 * template does not mark the reading as bad.
 */
#include "server/db/template_query.h"

#include <optional>
#include <string>

#include "server/db/catalogue_calls.h"
#include "server/db/catalogue_ops.h"
#include "server/protocol/field_text.h"

namespace vonel {

namespace {

const CallSpec* QueryOf(int family) {
  switch (family) {
    case 1:
      return &calls::sqlcon_handkey_tcp2;
    case 2:
      return &calls::sqlcon_veri_digital_tcp7;
    case 3:
      return &calls::sqlcon_omok_digital_tcp7;
    case 4:
      return &calls::sqlcon_sagem_digital4;
    case 5:
      return &calls::sqlcon_kvr1_digital;
  }
  return nullptr;
}

const CallSpec* CoercionOf(int family) {
  switch (family) {
    case 3:
      return &calls::sqlcon_coacao_omok;
    case 4:
      return &calls::sqlcon_coacao_sagem;
    case 5:
      return &calls::sqlcon_coacao_kvr1;
  }
  return nullptr;
}

// Copies the outputs named <prefix>1..6 that the call has into `to`.
void Collect(const Call& c, const char* prefix, std::array<std::string, 6>* to) {
  for (size_t i = 0; i < c.call_spec().count; ++i) {
    std::string_view name = c.call_spec().binds[i].name;
    // A name matches only as the prefix plus one character. For example, "cTemplTit3" gives k = 2,
    // and characters outside 1 to 6 are ignored.
    if (name.size() == std::string_view(prefix).size() + 1 && name.starts_with(prefix)) {
      int k = name.back() - '1';
      if (k >= 0 && k < 6) (*to)[k] = c.Text(name);
    }
  }
}

// hex(n) of `text` at `out`. A missing (NULL) template leaves zeros and is not an error.
bool Hex(const std::string& text, size_t digits, uint8_t* out) {
  bool ok = HexDigitsToBytes(text, digits, out);
  return ok || text.empty();
}

bool PlaceArea(int family, const std::array<std::string, 6>& t, uint8_t* area) {
  bool good = true;
  // Four 160-digit texts fill 80 bytes each at offsets 0, 80, 160 and 240. Family 1 zeroes bytes
  // 320 to 347. Family 2 puts 56 digits (28 bytes) at 320. The other families put 160 digits at
  // 320 and 26 digits (13 bytes) at 400.
  for (size_t k = 0; k < 4; ++k) good &= Hex(t[k], 160, area + 80 * k);
  if (family == 1) {
    for (size_t i = 320; i < 348; ++i) area[i] = 0;
  } else if (family == 2) {
    good &= Hex(t[4], 56, area + 320);
  } else {
    good &= Hex(t[4], 160, area + 320);
    good &= Hex(t[5], 26, area + 400);
  }
  return good;
}

}  // namespace

int32_t sqlcon_digital(int nt, int j, int family, std::string_view matricula,
                       std::string_view terminal_type, bool want_coercion, TemplateSet* out) {
  const OperationSpec& op = ops::sqlcon_digital;
  const CallSpec* query = QueryOf(family);
  // The caller's context is released here because no block will run to take it back.
  if (DbFailingFast() || query == nullptr) {
    // The context is the caller's loan: it goes back even when nothing runs.
    Pool().ReleaseContext(j, ContextState::kFree);
    return -1;
  }
  const CallSpec* coercion = want_coercion ? CoercionOf(family) : nullptr;
  Call q(*query, -1);
  q.Set("cMatric", matricula);
  q.Set("cTipTerm", terminal_type);
  std::optional<Call> coa;
  if (coercion) {
    coa.emplace(*coercion, 0);
    coa->Set("cMatric", matricula);
  }
  OpOutcome outcome;
  RunOnContext(
      op, nt, j,
      [&](DbSession& s) {
        DbStatus st = q.Run(s);
        // The coercion query runs only after a non-negative template value, in the same block.
        if (st.ok() && q.value() >= 0 && coa) st = coa->Run(s);
        return st;
      },
      &outcome);
  if (!outcome.ran) return outcome.result;

  // `answered` is set only once the block ran, so callers can tell an empty answer from no answer.
  out->answered = true;
  int32_t ret_sql = q.value();
  // A negative template value returns before anything is collected, leaving the set's texts as
  // they were.
  if (ret_sql < 0) {
    CountDbSuccess();
    return ret_sql;
  }
  out->coercion_result = coa ? coa->value() : 0;
  // A negative coercion value also returns before any templates are collected.
  if (out->coercion_result < 0) {
    CountDbSuccess();
    return out->coercion_result;
  }
  Collect(q, "cTemplTit", &out->titular);
  Collect(q, "cTemplAlt", &out->alternate);
  if (coa) Collect(*coa, "cTemplCoa", &out->coercion);
  out->mensagem = q.Binds("mensagem") ? q.Text("mensagem") : std::string();
  return ret_sql;
}

int PlaceTemplates(int family, int32_t g, const TemplateSet& set, uint8_t* area_a, uint8_t* area_b,
                   bool* good) {
  *good = true;
  if (family == 1) {
    // Family 1 fills only for g equal to 0. It decodes 18 digits (9 bytes) of the first titular
    // text into both areas, and only area A's decode affects `good`.
    if (g != 0) return 0;
    *good &= Hex(set.titular[0], 18, area_a);
    Hex(set.titular[0], 18, area_b);
    return 1;
  }
  if (family < 2 || family > 5) return 0;
  int filled = 0;
  // A g of 0 fills both areas and gives 1. A g of 1 fills A only and gives 2. A g of 2 fills B
  // only and gives 3. Any other g gives 0.
  if (g == 0 || g == 1) {
    *good &= PlaceArea(family, set.titular, area_a);
    filled = 2;
  }
  if (g == 0 || g == 2) {
    *good &= PlaceArea(family, set.alternate, area_b);
    filled = g == 0 ? 1 : 3;
  }
  return filled;
}

bool PlaceCoercion(const TemplateSet& set, uint8_t* area) {
  bool good = true;
  // Five 160-digit coercion texts go at 80-byte steps from offset 0, and the sixth text's 26
  // digits go at offset 400.
  for (size_t k = 0; k < 5; ++k) good &= Hex(set.coercion[k], 160, area + 80 * k);
  good &= Hex(set.coercion[5], 26, area + 400);
  return good;
}

}  // namespace vonel
