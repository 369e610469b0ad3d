/*
 * Runs the person's access query, then, for a template family, a second query for biometric
 * templates. sqlcon_acesso8 is called with the matricula, terminal type and position. Nothing is
 * written to the output records unless it returned a positive value with every output present. In
 * that case the record text is copied, each band text is decoded from digit pairs into bytes at
 * fixed offsets, and Regisnovo and RegisHA are copied into their areas. Family 0, or a record
 * whose status character is '4', stops there with 1. Otherwise a borrowed second context runs
 * sqlcon_digital, whose templates and duress templates are placed in the record and set the result
 * and coercion flag.
 */
#include "server/db/access_query.h"

#include <algorithm>
#include <cstring>

#include "server/db/catalogue_calls.h"
#include "server/db/catalogue_ops.h"
#include "server/db/template_query.h"
#include "server/log/operator_log.h"
#include "server/protocol/field_text.h"

namespace vonel {

namespace {

// The order is Sunday to Saturday; index d selects the 28-byte slot kDayBands + 28 * d.
constexpr const char* kDayBandBinds[] = {"cFxaDom", "cFxaSeg", "cFxaTer", "cFxaQua",
                                         "cFxaQui", "cFxaSex", "cFxaSab"};
constexpr const char* kIntervalBinds[] = {"cFxa1", "cFxa2", "cFxa3", "cFxa4", "cFxa5", "cFxa6"};

// Copies text into a fixed area, cut to the area and padded with zero bytes.
template <size_t N>
void CopyArea(const std::string& text, std::array<uint8_t, N>* area) {
  // Zero-filling first pads a shorter text with zero bytes; a longer text is cut to N.
  area->fill(0);
  std::memcpy(area->data(), text.data(), std::min(text.size(), N));
}

void Band(int nt, const Call& c, const char* bind, size_t pairs, uint8_t* at) {
  const std::string& text = c.Text(bind);
  // A bad band text is only logged and the query goes on.
  if (!DigitPairsToBytes(text, pairs, at)) {
    LogLine("cons_tab_acesso: faixa %s invalida \"%s\", nt = %d", bind, text.c_str(), nt);
  }
}

void FillRecord(int nt, const Call& c, AccessRecord* record) {
  using namespace access_pos;  // NOLINT: the positions read as the record's layout
  const std::string& registro = c.Text("Registro");
  // Only the text's own length is copied, so record bytes past it that no band covers keep their
  // previous contents.
  std::memcpy(record->bytes.data(), registro.data(), std::min(registro.size(), kAccessRecordSize));
  // Each day holds 28 bytes, read from 56 decimal digits; any digits beyond them are ignored.
  for (size_t d = 0; d < 7; ++d)
    Band(nt, c, kDayBandBinds[d], 28, &record->bytes[kDayBands + 28 * d]);
  Band(nt, c, "cFxaRef", 28, &record->bytes[kMealBands]);
  for (size_t i = 0; i < 6; ++i) {
    // Each interval entry is kIntervalSize bytes long; the band occupies bytes 2 to 5, so the
    // first two bytes of every entry are left untouched.
    Band(nt, c, kIntervalBinds[i], 4, &record->bytes[kIntervals + kIntervalSize * i + 2]);
  }
}

}  // namespace

int32_t cons_tab_acesso(int nt, const AccessQuery& query, AccessRecord* record,
                        Regisnovo* regisnovo, RegisHA* regisha) {
  const OperationSpec& op = ops::cons_tab_acesso;
  Call c(calls::sqlcon_acesso8, -1);
  c.Set("cMatric", query.matricula);
  c.Set("cTipTerm", std::string_view(&query.terminal_type, 1));
  c.Set("cPosic", *query.position);
  OpOutcome out = RunOperation(op, nt, [&](DbSession& s) { return c.Run(s); });
  if (!out.ran) return out.result;

  int32_t ret_sql = c.value();
  // A negative value or any NULL output returns before anything is written. The query still counts
  // as a database success, because it ran.
  if (ret_sql < 0 || !c.AllPresent()) {
    CountDbSuccess();
    if (ret_sql > 0) {
      // "Found" with a part of the record missing would leave the previous person's
      // record in place for the decision: report the query as failed instead.
      LogLine("cons_tab_acesso: registro incompleto com RetSql = %d, nt = %d", ret_sql, nt);
      return -1;
    }
    return ret_sql;
  }

  int family = query.family;
  const std::string& registro = c.Text("Registro");
  // A status '4' in the record text turns the template query off, whatever family was asked for.
  if (registro.size() > access_pos::kStatus && registro[access_pos::kStatus] == '4') family = 0;

  *query.position = c.Text("cPosic");
  // The outputs are written only after every check above has passed.
  FillRecord(nt, c, record);
  CopyArea(c.Text("Regisnovo"), &regisnovo->bytes);
  CopyArea(c.Text("RegisHA"), &regisha->bytes);
  if (family == 0) {
    CountDbSuccess();
    return 1;
  }

  OpOutcome second;
  // The templates need a second context; when none can be borrowed, its result is returned and the
  // access record already written stays as it is.
  int j = BorrowContext(op, nt, &second);
  if (j < 1) return second.result;
  TemplateSet set;
  bool want_coercion = *query.coercion_flag != 0;
  int32_t g = sqlcon_digital(nt, j, family, query.matricula,
                             std::string_view(&query.terminal_type, 1), want_coercion, &set);
  // A negative template result is returned unchanged, without counting a success.
  if (g < 0) return g;

  bool good = true;
  int filled = PlaceTemplates(family, g, set, &record->bytes[access_pos::kTemplateAreaA],
                              &record->bytes[access_pos::kTemplateAreaB], &good);
  // Example: filled 2 means only the titular templates were placed, and 0 becomes 4 (no
  // templates).
  int32_t result = filled == 0 ? 4 : filled;
  // Only 1 and 0 change the caller's flag; any other value leaves it as the caller set it.
  if (set.coercion_result == 1) {
    good &= PlaceCoercion(set, &record->bytes[access_pos::kDuressBlock]);
    *query.coercion_flag = 2;
  } else if (set.coercion_result == 0) {
    *query.coercion_flag = 0;
  }
  // Invalid template data is only logged; the result is still returned.
  if (!good) {
    LogLine("cons_tab_acesso: template invalido da matricula %.*s, nt = %d",
            static_cast<int>(query.matricula.size()), query.matricula.data(), nt);
  }
  CountDbSuccess();
  return result;
}

}  // namespace vonel
