/*
 * Wraps each person-related catalogue call in a Call with named inputs, runs it for terminal nt,
 * and turns the call's value and outputs into the function's result. Most functions go through
 * ValueOf, which returns the call's value when the operation ran and the operation's own result
 * when it did not. Functions with extra outputs check out.ran first and read only the outputs the
 * call reports with Has. at_credlog and sqlver_matnodar_tcp use ProbeThen, so a table-existence
 * probe and the real call share one block on one context, and the probe's value decides which
 * value comes back.
 */
#include "server/db/person_ops.h"

#include "server/db/catalogue_calls.h"
#include "server/db/catalogue_ops.h"
#include "server/log/operator_log.h"
#include "server/protocol/field_text.h"

namespace vonel {

namespace {

// The function value of a one-call operation whose outputs nobody reads.
int32_t ValueOf(const OperationSpec& op, int nt, Call& c) {
  // The call's value is meaningful only when the block actually ran, so it is read only when
  // out.ran is true.
  OpOutcome out = RunOperation(op, nt, RunCall(c));
  return out.ran ? c.value() : out.result;
}

// A conversion failure is only logged. The caller's return value is unchanged by it, so a bad band
// text never turns into an error code.
void Bands(int nt, const char* op, const std::string& text, uint8_t band[28]) {
  if (!DigitPairsToBytes(text, 28, band)) {
    LogLine("%s: faixa invalida \"%s\", nt = %d", op, text.c_str(), nt);
  }
}

// sqlexiste_tabela, then `next` when the table exists: one block on one context.
Block ProbeThen(Call& probe, Call& next) {
  // Both calls are captured by reference, so they must outlive the block. Both callers keep them
  // as locals until RunOperation returns.
  return [&probe, &next](DbSession& s) {
    DbStatus st = probe.Run(s);
    // `next` runs only when the probe succeeded and reported at least 1. A probe value of 0, for
    // example, leaves `next` unrun and its value unread.
    if (st.ok() && probe.value() >= 1) st = next.Run(s);
    return st;
  };
}

}  // namespace

int32_t at_tab_acesso(int nt, std::string_view registro, std::string_view posic) {
  Call c(calls::sqlat_tab_acesso2);
  c.Set("cRegistro", registro);
  c.Set("cPosic", posic);
  return ValueOf(ops::at_tab_acesso, nt, c);
}

int32_t at_tab_acesso_intj(int nt, std::string_view registro, std::string_view posic,
                           std::string_view registro_dthora) {
  Call c(calls::sqlat_tab_acesso_intj2);
  c.Set("cRegistro", registro);
  c.Set("cPosic", posic);
  c.Set("cRegistro_dthora", registro_dthora);
  return ValueOf(ops::at_tab_acesso_intj, nt, c);
}

int32_t at_tab_datahora(int nt, std::string_view registro_dthora) {
  Call c(calls::sqlat_tab_datahora);
  c.Set("cRegistro_dthora", registro_dthora);
  return ValueOf(ops::at_tab_datahora, nt, c);
}

int32_t ver_feriado(int nt, std::string_view reg, std::string_view pta) {
  Call c(calls::sqlproc_fer2);
  c.Set("cReg", reg);
  c.Set("cPta", pta);
  return ValueOf(ops::ver_feriado, nt, c);
}

int32_t ver_grp_set(int nt, std::string_view end_ip, std::string_view grupo, uint8_t band[28]) {
  Call c(calls::sqlgrp_set_fx_tcp);
  c.Set("cEnd_Ip", end_ip);
  c.Set("cGrupo", grupo);
  // The outcome is checked before any output is read, since the outputs exist only after the call
  // ran.
  OpOutcome out = RunOperation(ops::ver_grp_set, nt, RunCall(c));
  if (!out.ran) return out.result;
  // A missing cFaixa yields -1 before the value is looked at. Otherwise a value of -5 gives -2, a
  // value of -1 gives -1, and a value of 3 fills `band` and returns 3.
  if (!c.Has("cFaixa")) return -1;
  if (c.value() < -1) return -2;
  if (c.value() < 0) return -1;
  Bands(nt, "ver_grp_set", c.Text("cFaixa"), band);
  return c.value();
}

int32_t cons_lista_branca(int nt, std::string_view matricula, std::string* mensagem) {
  Call c(calls::sqlcon_lista_negra);
  c.Set("cMatric", matricula);
  OpOutcome out = RunOperation(ops::cons_lista_branca, nt, RunCall(c));
  if (!out.ran) return out.result;
  // *mensagem keeps its previous contents when the call gave no message.
  if (c.Has("mensagem")) *mensagem = c.Text("mensagem");
  return c.value();
}

int32_t cons_sad_bloq(int nt, std::string_view num_sad, std::string_view tam_sad) {
  Call c(calls::sqlcon_sad_bloq);
  c.Set("cNumSad", num_sad);
  c.Set("cTamSad", tam_sad);
  return ValueOf(ops::cons_sad_bloq, nt, c);
}

int32_t cons_sad_excecoes(int nt, std::string_view matricula) {
  Call c(calls::sqllst_exc_sad);
  c.Set("cMatric", matricula);
  return ValueOf(ops::cons_sad_excecoes, nt, c);
}

int32_t cons_tipo_bloq(int nt, std::string_view tipo, std::string_view tam_tipo) {
  Call c(calls::sqlcon_tipo_bloq);
  c.Set("cTipo", tipo);
  c.Set("cTamTipo", tam_tipo);
  return ValueOf(ops::cons_tipo_bloq, nt, c);
}

int32_t cons_tipo_excecoes(int nt, std::string_view matricula) {
  Call c(calls::sqllst_exc_tipo);
  c.Set("cMatric", matricula);
  return ValueOf(ops::cons_tipo_excecoes, nt, c);
}

int32_t ver_fncmat(int nt, std::string_view matricula, int32_t cod_funcao) {
  Call c(calls::sqlver_funcmat);
  c.Set("cMatric", matricula);
  c.Set("nCodFuncao", cod_funcao);
  return ValueOf(ops::ver_fncmat, nt, c);
}

int32_t proc_mat_veic(int nt, std::string_view matricula, std::string_view veiculo,
                      std::string* validade, std::string* bloqueio) {
  Call c(calls::sqlver_matvei2);
  c.Set("cMatric", matricula);
  c.Set("cVeiculo", veiculo);
  OpOutcome out = RunOperation(ops::proc_mat_veic, nt, RunCall(c));
  if (!out.ran) return out.result;
  // A value of 0, or any missing output, returns 0 and leaves *validade and *bloqueio untouched.
  // Otherwise the texts are cut to their first 10 and 1 characters; substr keeps shorter texts
  // whole.
  if (c.value() == 0 || !c.AllPresent()) return 0;
  *validade = c.Text("cValidade").substr(0, 10);
  *bloqueio = c.Text("cBloqVei").substr(0, 1);
  return c.value();
}

int32_t at_credlog(int nt, std::string_view matricula, std::string_view data_ref, int32_t tipo) {
  Call probe(calls::sqlexiste_tabela);
  probe.Set("cTabela", "CREDLOG");
  Call c(calls::sqlins_credlog);
  c.Set("cMatric", matricula);
  c.Set("cDataRef", data_ref);
  c.Set("nTipo", tipo);
  OpOutcome out = RunOperation(ops::at_credlog, nt, ProbeThen(probe, c));
  if (!out.ran) return out.result;
  // A probe value below 1 means the insert never ran, so the probe's value is returned instead of
  // the insert's. For example, it returns 0 when the table is absent.
  return probe.value() >= 1 ? c.value() : probe.value();
}

int32_t lim_min_tempo(int nt, std::string_view matricula, std::string_view data_ref, int32_t tipo) {
  Call c(calls::sqllim_tempo_cred2);
  c.Set("cMatric", matricula);
  c.Set("cDataRef", data_ref);
  c.Set("nTipo", tipo);
  return ValueOf(ops::lim_min_tempo, nt, c);
}

int32_t sqlver_matnodar_tcp(int nt, std::string_view matricula, std::string_view end_ip,
                            std::string_view dia_sem, uint8_t band[28], std::string* laces) {
  Call probe(calls::sqlexiste_tabela);
  probe.Set("cTabela", "MATNODAR");
  Call c(calls::sqlver_matnodar_tcp);
  c.Set("cMatric", matricula);
  c.Set("cEndIp", end_ip);
  c.Set("cDiaSem", dia_sem);
  OpOutcome out = RunOperation(ops::sqlver_matnodar_tcp, nt, ProbeThen(probe, c));
  if (!out.ran) return out.result;
  // As in at_credlog, the probe's value stands in when the lookup did not run. `band` and *laces
  // are written only for outputs that are present.
  if (probe.value() < 1) return probe.value();
  if (c.Has("cFaixa")) Bands(nt, "sqlver_matnodar_tcp", c.Text("cFaixa"), band);
  if (c.Has("cLaces")) *laces = c.Text("cLaces").substr(0, 4);
  return c.value();
}

int32_t sqlcons_contplanta(int nt, std::string_view matricula, std::string_view planta,
                           std::string* data_hora) {
  Call c(calls::sqlcons_contplanta);
  c.Set("cMatric", matricula);
  c.Set("cPlanta", planta);
  OpOutcome out = RunOperation(ops::sqlcons_contplanta, nt, RunCall(c));
  if (!out.ran) return out.result;
  // Without cDataHoraV the result is 0 even if the value is positive. *data_hora is set only for a
  // positive value.
  if (!c.Has("cDataHoraV")) return 0;
  if (c.value() > 0) *data_hora = c.Text("cDataHoraV");
  return c.value();
}

}  // namespace vonel
