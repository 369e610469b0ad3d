/*
 * Wraps the stored functions that record terminal events. Each operation builds a Call from its
 * spec and sets the inputs by bind name. It then hands RunCall(c) to RunOperation, which borrows a
 * context for terminal nt, or to RunOnSession on the fixed collector-status session. The returned
 * OpOutcome says whether the call ran. When it ran, the function value and outputs come from the
 * Call; when it did not, the outcome's own result is returned instead.
 */
#include "server/db/event_ops.h"

#include "server/db/catalogue_calls.h"
#include "server/db/catalogue_ops.h"

namespace vonel {

namespace {

// When the call did not run, the Call's value is still its preset, so the outcome's result is
// returned in its place.
int32_t ValueOf(const OpOutcome& out, const Call& c) { return out.ran ? c.value() : out.result; }

}  // namespace

int32_t ins_alarme_nodar(int nt, std::string_view pt_alm, std::string* mensagem) {
  Call c(calls::sqlalarme_nodar_tcp);
  c.Set("pt_alm", pt_alm);
  OpOutcome out = RunOperation(ops::ins_alarme_nodar, nt, RunCall(c));
  // The message is optional: it is written only when the caller passed a pointer and the database
  // returned a non-NULL text.
  if (out.ran && mensagem && c.Has("mensagem")) *mensagem = c.Text("mensagem");
  return ValueOf(out, c);
}

int32_t ins_sit_entradas(int nt, std::string_view pt_ent, int mode) {
  Call c(calls::sqlentrada_nodar);
  // nModo is always 2; the mode argument only chooses which session runs the call.
  c.Set("nModo", 2);
  c.Set("pt_ent", pt_ent);
  // Mode 1 uses the fixed status session instead of borrowing a context for nt, but nt still goes
  // to the operation.
  OpOutcome out = mode == 1 ? RunOnSession(ops::ins_sit_entradas, nt,
                                           Pool().fixed_session(FixedContext::kStatus), RunCall(c))
                            : RunOperation(ops::ins_sit_entradas, nt, RunCall(c));
  return ValueOf(out, c);
}

int32_t sqlsit_coletor(std::string_view tipo, std::string_view pt_sit) {
  Call c(calls::sqlsit_coletor);
  c.Set("cTipo", tipo);
  c.Set("pt_sit", pt_sit);
  // Terminal 0 is passed because this always runs on the fixed status session and borrows no
  // context.
  OpOutcome out =
      RunOnSession(ops::sqlsit_coletor, 0, Pool().fixed_session(FixedContext::kStatus), RunCall(c));
  return ValueOf(out, c);
}

int32_t le_atu_smart(int nt, std::string_view identificador, SmartUpdate* update) {
  Call c(calls::sqller_atusmart2);
  c.Set("identificador", identificador);
  OpOutcome out = RunOperation(ops::le_atu_smart, nt, RunCall(c));
  if (!out.ran) return out.result;
  // A zero value or any NULL output returns 0 and leaves *update untouched, so the caller keeps
  // whatever it held before.
  if (c.value() == 0 || !c.AllPresent()) return 0;
  update->serial = c.Text("nSerial");
  update->campos = c.Text("rescampos");
  update->valores = c.Text("resvalores");
  return c.value();
}

int32_t grava_limpatu(int nt, SmartStore store, std::string_view reg, uint32_t livre) {
  // Any store other than kExpired or kUpdated, kCleaned included, falls through to
  // sqlins_limpatusmart.
  const CallSpec& call_spec = store == SmartStore::kExpired   ? calls::sqlins_expireatusmart
                              : store == SmartStore::kUpdated ? calls::sqlsm_atualizado
                                                              : calls::sqlins_limpatusmart;
  Call c(call_spec);
  c.Set("cReg", reg);
  // Only sqlsm_atualizado has an nLivre bind, and setting an unknown name aborts, so the other
  // stores must skip this.
  if (store == SmartStore::kUpdated) c.Set("nLivre", livre);
  OpOutcome out = RunOperation(ops::grava_limpatu, nt, RunCall(c));
  return ValueOf(out, c);
}

int32_t at_cont_smartc(int nt, std::string_view registro, std::string_view regdh, int32_t faixa,
                       int32_t tipo) {
  Call c(calls::sqlat_dados_smart);
  c.Set("cRegistro", registro);
  c.Set("cRegdh", regdh);
  c.Set("nFaixa", faixa);
  c.Set("nTipo", tipo);
  OpOutcome out = RunOperation(ops::at_cont_smartc, nt, RunCall(c));
  return ValueOf(out, c);
}

int32_t sqller_atupendon2(int nt, std::string_view id_busca, std::string_view n_serial,
                          std::string_view end_ip, PendingIdentification* ident) {
  Call c(calls::sqller_atupendon2);
  c.Set("cIdBusca", id_busca);
  c.Set("cNSerial", n_serial);
  c.Set("cEndIp", end_ip);
  OpOutcome out = RunOperation(ops::sqller_atupendon2, nt, RunCall(c));
  if (!out.ran) return out.result;
  // Unlike le_atu_smart, a value of 0 with every output present still fills *ident and returns 0.
  if (!c.AllPresent()) return 0;
  ident->identif = c.Text("cIdentif");
  ident->campos = c.Text("rescampos");
  ident->valores = c.Text("resvalores");
  ident->identifs = c.Text("residentif");
  return c.value();
}

int32_t sqlins_pendon007(int nt, const PendingAnswer& a) {
  Call c(calls::sqlins_pendon007);
  c.Set("cResp", a.resp);
  c.Set("cNSerial", a.n_serial);
  c.Set("cEndIp", a.end_ip);
  c.Set("nLivre", a.livre);
  c.Set("nLivreOff", a.livre_off);
  c.Set("cDataCod", a.data_cod);
  c.Set("cDataFim", a.data_fim);
  c.Set("cEvento", a.evento);
  OpOutcome out = RunOperation(ops::sqlins_pendon007, nt, RunCall(c));
  return ValueOf(out, c);
}

int32_t sqlatu_atupendon(int nt, const PendingUpdateAnswer& a) {
  Call c(calls::sqlatu_atupendon);
  c.Set("cResp", a.resp);
  c.Set("cNSerial", a.n_serial);
  c.Set("cEndIp", a.end_ip);
  c.Set("nLivre", a.livre);
  c.Set("cDataCod", a.data_cod);
  c.Set("cDataFim", a.data_fim);
  c.Set("cEvento", a.evento);
  OpOutcome out = RunOperation(ops::sqlatu_atupendon, nt, RunCall(c));
  return ValueOf(out, c);
}

int32_t proc_mat_mens(int nt, std::string_view matricula, std::string* mensagem) {
  Call c(calls::sqlproc_matmens);
  c.Set("cMatric", matricula);
  OpOutcome out = RunOperation(ops::proc_mat_mens, nt, RunCall(c));
  if (!out.ran) return out.result;
  // A NULL message returns 0 even when Ret is nonzero. Otherwise the text is cut to 32 characters,
  // not bytes, so a multibyte letter is never split.
  if (c.value() == 0 || !c.Has("cMensagem")) return 0;
  *mensagem = CutToWidth(c.Text("cMensagem"), 32);
  return c.value();
}

}  // namespace vonel
