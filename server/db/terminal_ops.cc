/*
 * Wraps each terminal catalogue call in the same way. It builds a Call with named inputs and runs
 * it through RunOperation on a context borrowed for slot nt, or through RunOnSession on a fixed
 * session for get_dh_on. Named outputs are read only when the call ran and the database gave them.
 * A call that did not run hands back out.result, except cons_terminal, which resets *info to
 * defaults and returns -1. get_dh and get_dh_on share the last date read on the status context,
 * under collector_mu.
 */
#include "server/db/terminal_ops.h"

#include <cstring>

#include "platform/mutex.h"
#include "server/db/catalogue_calls.h"
#include "server/db/catalogue_ops.h"
#include "server/log/operator_log.h"
#include "server/protocol/field_text.h"

namespace vonel {

namespace {

void SetDefaults(TerminalInfo* info) { *info = TerminalInfo{}; }

// The text's character at `pos`, or `fallback` when the text is shorter.
char At(const std::string& text, size_t pos, char fallback) {
  // Lets a short cBuf still fill every field: reading position 7 of a 5-character text gives the
  // fallback.
  return pos < text.size() ? text[pos] : fallback;
}

void Split(const std::string& buf, TerminalInfo* info) {
  using namespace terminal_pos;  // NOLINT: the positions read as the text's layout
  // A default-constructed TerminalInfo, used here only for the terminal type's default.
  TerminalInfo d;
  info->terminal_type = At(buf, kType, d.terminal_type);
  for (size_t i = 0; i < 3; ++i) {
    info->default_group[i] = At(buf, kGroup + i, '0');
    info->plant[i] = At(buf, kPlant + i, '0');
  }
  info->template_family = At(buf, kFamily, '0');
  info->store_directly = At(buf, kStoreDirectly, '0');
  info->meal_direction_mode = At(buf, kMealDirection, '0');
  info->meal_direction_mode2 = At(buf, kMealDirection2, '0');
  info->meal_interval_check = At(buf, kMealInterval, '0');
  info->workday_band_check = At(buf, kWorkdayBand, '0');
  info->further_flag = At(buf, kFurtherFlag, '0');
  // These two settings are not taken from the text; they are always "00".
  std::memcpy(info->setting_a, "00", 2);
  std::memcpy(info->setting_b, "00", 2);
}

// The date and time last read on the collector-status context.
Mutex collector_mu;
uint8_t collector_bcd[7] GUARDED_BY(collector_mu) = {};

// Runs sqlget_dh's block and converts its date. 0, or -1 (logged) when the date is
// missing or not 14 digits.
int32_t ConvertDate(int nt, const Call& c, uint8_t bcd[7]) {
  const std::string& data = c.Text("Data");
  uint8_t tmp[7];
  // A NULL Data also fails here, through Has. The date is converted into tmp first, so bcd changes
  // only when all 14 digits converted.
  if (!c.Has("Data") || !DigitsToBcd(data, 14, tmp)) {
    LogLine("sqlget_dh: data invalida \"%s\", nt = %d", data.c_str(), nt);
    return -1;
  }
  std::memcpy(bcd, tmp, 7);
  return 0;
}

}  // namespace

int32_t cons_terminal(int nt, std::string_view end_ip, std::string_view data_fer,
                      TerminalInfo* info) {
  Call c(calls::sqlcons_term_fer_tcp418);
  c.Set("cEnd_Ip", end_ip);
  c.Set("cDataFer", data_fer);
  OpOutcome out = RunOperation(ops::cons_terminal, nt, RunCall(c));
  // A result below 1 or a missing cBuf is handled like a call that did not run.
  if (!out.ran || c.value() < 1 || !c.Has("cBuf")) {
    SetDefaults(info);
    return -1;
  }
  const std::string& buf = c.Text("cBuf");
  // A short buffer is only logged; Split fills the missing positions with '0'.
  if (buf.size() <= terminal_pos::kFurtherFlag) {
    LogLine("cons_terminal: cBuf curto \"%s\", nt = %d", buf.c_str(), nt);
  }
  Split(buf, info);
  info->holiday = c.value() == 2 ? 1 : 0;
  return c.value();
}

int32_t grava_cp_novell(int nt, std::string_view end_ip, std::string_view registro) {
  Call c(calls::sqlgrava_cp_novell_tcp);
  c.Set("cEnd_Ip", end_ip);
  c.Set("Registro", registro);
  OpOutcome out = RunOperation(ops::grava_cp_novell, nt, RunCall(c));
  // When the call could not run, RunOperation's own result is passed on.
  return out.ran ? c.value() : out.result;
}

int32_t avisa_cpbb_novell(int nt, std::string_view notice) {
  Call c(calls::sqlavisa_cpbb_novell_tcp);
  c.Set("pt_aviso", notice);
  OpOutcome out = RunOperation(ops::avisa_cpbb_novell, nt, RunCall(c));
  if (!out.ran) return out.result;
  // Only the sign of the database value matters: any non-negative value becomes 0.
  return c.value() < 0 ? -1 : 0;
}

int32_t ler_info_bloq(int nt, std::string_view nome_bloq, std::string* registro) {
  Call c(calls::sqlle_info_bloq);
  c.Set("cNomeBloq", nome_bloq);
  OpOutcome out = RunOperation(ops::ler_info_bloq, nt, RunCall(c));
  if (!out.ran) return out.result;
  if (c.Has("Registro")) *registro = c.Text("Registro");
  return c.value();
}

int32_t get_dh(int nt, uint8_t bcd[7]) {
  Call c(calls::sqlget_dh);
  OpOutcome out = RunOperation(ops::get_dh, nt, RunCall(c));
  // No context could be borrowed, so the date last stored by get_dh_on is used instead; it is all
  // zero until one has been read.
  if (out.no_context) {
    MutexLock lock(&collector_mu);
    std::memcpy(bcd, collector_bcd, 7);
    return 0;
  }
  if (!out.ran) return out.result;
  return ConvertDate(nt, c, bcd);
}

int32_t get_dh_on(FixedContext context, uint8_t bcd[7]) {
  Call c(calls::sqlget_dh);
  // Runs with nt 0 on the fixed session for `context`, so no context is borrowed.
  OpOutcome out = RunOnSession(ops::get_dh_fixed, 0, Pool().fixed_session(context), RunCall(c));
  if (!out.ran) return out.result;
  int32_t r = ConvertDate(0, c, bcd);
  // Only a successful read on the status context refreshes the shared date.
  if (r == 0 && context == FixedContext::kStatus) {
    MutexLock lock(&collector_mu);
    std::memcpy(collector_bcd, bcd, 7);
  }
  return r;
}

int32_t ver_fusohor(int nt, std::string_view end_ip, std::string* data) {
  Call c(calls::sqlfuso_horario_tcp2);
  c.Set("cEnd_Ip", end_ip);
  OpOutcome out = RunOperation(ops::ver_fusohor, nt, RunCall(c));
  if (!out.ran) return out.result;
  // Without cData, *data is left as it was.
  if (!c.Has("cData")) return -1;
  *data = c.Text("cData");
  return c.value();
}

int32_t sqlnivel_geomoksag(int nt, std::string_view end_ip, std::string_view bb,
                           std::string_view nodar, std::string* bio) {
  Call c(calls::sqlnivel_geomoksag);
  c.Set("cEnd_Ip", end_ip);
  c.Set("cBB", bb);
  c.Set("cNodar", nodar);
  OpOutcome out = RunOperation(ops::sqlnivel_geomoksag, nt, RunCall(c));
  if (!out.ran) return out.result;
  // *bio is written only on a non-negative result, and a NULL level becomes "00".
  if (c.value() >= 0) *bio = c.Has("cBio") ? c.Text("cBio") : std::string("00");
  return c.value();
}

}  // namespace vonel
