/*
 * Wraps catalogue calls for command requests, pending lists and outcome recording. Each operation
 * builds one or more Call objects, binds inputs by name, and passes a block to RunOperation
 * together with the terminal number nt. When RunOperation reports the block did not run, its
 * result is returned unchanged. Otherwise outputs are read back from the calls, and the call's
 * value is mapped to the operation's own return convention. Operations with several calls run them
 * on the one session given to the block, and stop at the first database status that is not ok.
 */
#include "server/db/command_ops.h"

#include "server/db/catalogue_calls.h"
#include "server/db/catalogue_ops.h"
#include "server/log/operator_log.h"

namespace vonel {

namespace {

// The reload's forced-update type: "010101000000" cut to its bind's width.
constexpr const char* kReloadType = "010101000000";

// Runs a pending-list query and hands its lists over: 0 with the lists when RetSql > 0,
// 1 when it is 0, -1 when negative.
int32_t PendingListQuery(const OperationSpec& op, const CallSpec& call_spec,
                         std::initializer_list<const char*> lists, int nt, std::string_view nome,
                         PendingLists* out, const char* value_line = nullptr) {
  Call c(call_spec);
  c.Set("nome", nome);
  OpOutcome run = RunOperation(op, nt, RunCall(c));
  if (!run.ran) return run.result;
  // Logged before the sign checks, so zero and negative values are logged too. For example,
  // olha_pend_off logs "Pend_on004 = 2".
  if (value_line) LogLine("%s%d", value_line, c.value());
  if (c.value() < 0) return -1;
  // out is written only on the 0 path. On 1 or -1 a reused PendingLists keeps whatever it held
  // before.
  if (c.value() == 0) return 1;
  out->count = c.value();
  size_t k = 0;
  // Names fill the slots in the order given. Each caller passes three or four names, which fit the
  // four slots of PendingLists.
  for (const char* name : lists) out->lists[k++] = c.Text(name);
  return 0;
}

// Two calls in order on one context; the second runs when the first succeeded.
Block InOrder(Call& first, Call& second) {
  // The block captures both calls by reference, so it must run while they are still in scope.
  // Every caller runs it through RunOperation in the same function.
  return [&first, &second](DbSession& s) {
    DbStatus st = first.Run(s);
    if (st.ok()) st = second.Run(s);
    return st;
  };
}

}  // namespace

int32_t olha_o_alarme(int nt, std::string* nome, std::string* mensagem) {
  Call c(calls::sqlolha_alarme_tcp, 1);  // a NULL value reads as "nothing pending"
  c.Set("nome", *nome);
  OpOutcome out = RunOperation(ops::olha_o_alarme, nt, RunCall(c));
  if (!out.ran) return out.result;
  // nome is written back whatever the value, so the caller sees the returned name even when
  // nothing is pending.
  if (c.Has("nome")) *nome = c.Text("nome");
  if (c.value() == 0) {
    if (c.Has("mensagem")) *mensagem = c.Text("mensagem");
    LogLine("Ocorreu COMANDO %s com mensagem %s", nome->c_str(), mensagem->c_str());
    return 0;
  }
  // Value 1 is the quiet "nothing pending" case. Any other non-zero value is logged and still
  // reported as 1. For example, a value of 7 logs "Status = 7" and returns 1.
  if (c.value() != 1) LogLine("Status = %d", c.value());
  return 1;
}

int32_t olha_overwrite(int nt, std::string* nome, uint32_t comdig, std::string* mensagem) {
  Call c(calls::sqlolha_overwrite);
  c.Set("nome", *nome);
  c.Set("comdig", comdig);
  OpOutcome out = RunOperation(ops::olha_overwrite, nt, RunCall(c));
  if (!out.ran) return out.result;
  if (c.Has("nome")) *nome = c.Text("nome");
  // The raw value is returned on both branches. For example, a value of 2 sets mensagem and
  // returns 2, while 0 only logs "Status = 0".
  if (c.value() >= 1) {
    if (c.Has("mensagem")) *mensagem = c.Text("mensagem");
    LogLine("Ocorreu COMANDO %s com mensagem %s", nome->c_str(), mensagem->c_str());
  } else {
    LogLine("Status = %d", c.value());
  }
  return c.value();
}

int32_t olha_pend_on(int nt, std::string_view nome, PendingLists* out) {
  return PendingListQuery(ops::olha_pend_on, calls::sqller_pendon003,
                          {"cListaNS", "cListaId", "cHorExp"}, nt, nome, out);
}

int32_t olha_pend_off(int nt, std::string_view nome, PendingLists* out) {
  return PendingListQuery(ops::olha_pend_off, calls::sqller_pendon004,
                          {"cListaNS", "cListaId", "cListaCpo", "cListaInfo"}, nt, nome, out,
                          "Pend_on004 = ");
}

int32_t olha_list_limp(int nt, std::string_view nome, PendingLists* out) {
  return PendingListQuery(ops::olha_list_limp, calls::sqller_pendon005,
                          {"cListaNS", "cListaId", "cListaAtu"}, nt, nome, out);
}

int32_t olha_list_digital(int nt, std::string_view nome, PendingLists* out) {
  Call c(calls::sqller_comldig2);
  c.Set("nome", nome);
  OpOutcome run = RunOperation(ops::olha_list_digital, nt, RunCall(c));
  if (!run.ran) return run.result;
  // Unlike PendingListQuery, a negative value also gives 1, and count is forced to 0 here rather
  // than left as it was.
  if (c.value() < 1) {
    out->count = 0;
    return 1;
  }
  out->count = c.value();
  out->lists[0] = c.Text("cListaMat");
  return 0;
}

int32_t atu_pendon002(int nt, int kind, std::string_view carga, uint32_t livre,
                      std::string_view end_ip, uint32_t livre_aux) {
  static const CallSpec* const kByKind[] = {&calls::sqlatu_pendon002_off, &calls::sqlatu2_pendon002,
                                            &calls::sqlatu_pendon002_lpz,
                                            &calls::sqlatu_pendon002_onoff};
  constexpr int32_t kPreset = 0;
  // The range check keeps kind inside the four-entry table. For example, kind 4 returns 0 without
  // borrowing a context.
  if (kind < 0 || kind > 3) return kPreset;
  Call c(*kByKind[kind], kPreset);
  c.Set("cCarga", carga);
  c.Set("nLivre", livre);
  c.Set("cEndIp", end_ip);
  // Only the lpz and onoff calls bind nLivreAux. With kind 2, carga "1X", livre 3, end_ip "ip" and
  // livre_aux 9, the call receives all four inputs.
  if (kind >= 2) c.Set("nLivreAux", livre_aux);
  OpOutcome out = RunOperation(ops::atu_pendon002, nt, RunCall(c));
  return out.ran ? c.value() : out.result;
}

int32_t sqlatu_geral2(int nt, std::string_view end_ip, std::string_view aviso,
                      std::string_view tipo, std::string_view data_af) {
  Call c(calls::sqlatu_geral2);
  c.Set("cEndIp", end_ip);
  c.Set("pt_aviso", aviso);
  c.Set("cTipo", tipo);
  c.Set("cDataAF", data_af);
  OpOutcome out = RunOperation(ops::sqlatu_geral2, nt, RunCall(c));
  if (!out.ran) return out.result;
  LogLine("Retorno = %d", c.value());
  // Any negative Ret collapses to -1 after being logged. For example, Ret -2 logs "Retorno = -2"
  // and returns -1.
  return c.value() < 0 ? -1 : 0;
}

int32_t olha_o_alarme_recarga(int nt, std::string_view end_ip, std::string_view aviso,
                              std::string_view data_af, uint32_t flags) {
  Call reload(calls::sqlapl_recarga);
  reload.Set("cEndIp", end_ip);
  Call notice(calls::sqlavisa_cpbb_novell_tcp);
  notice.Set("pt_aviso", aviso);
  Call forced(calls::sqlatu_forcdat07);
  forced.Set("cEndIp", end_ip);
  forced.Set("cTipo", kReloadType);
  forced.Set("cDataAF", data_af);
  Call templates(calls::sqlapl_dig002);
  templates.Set("cEndIp", end_ip);
  bool forced_ran = false, templates_ran = false;
  OpOutcome out = RunOperation(ops::olha_o_alarme_recarga, nt, [&](DbSession& s) {
    DbStatus st = reload.Run(s);
    if (st.ok()) st = notice.Run(s);
    // The forced update runs only when the reload's value is exactly 1, and only if the notice
    // succeeded.
    if (st.ok() && reload.value() == 1) {
      st = forced.Run(s);
      forced_ran = true;
    }
    // Bit 0x2 of flags selects the template load. For example, flags 3 runs it and flags 1 does
    // not.
    if (st.ok() && (flags & 0x2)) {
      st = templates.Run(s);
      templates_ran = true;
    }
    return st;
  });
  if (!out.ran) return out.result;
  // Values of calls that did not run are ignored through the ran flags, so their unset values
  // cannot turn the result into -1.
  bool negative = reload.value() < 0 || notice.value() < 0 || (forced_ran && forced.value() < 0) ||
                  (templates_ran && templates.value() < 0);
  return negative ? -1 : 0;
}

int32_t atualiz_forcada(int nt, std::string_view end_ip, std::string_view tipo,
                        std::string_view data_af, std::string_view aviso) {
  Call forced(calls::sqlatu_forcdat07);
  forced.Set("cEndIp", end_ip);
  forced.Set("cTipo", tipo);
  forced.Set("cDataAF", data_af);
  Call notice(calls::sqlavisa_cpbb_novell_tcp);
  notice.Set("pt_aviso", aviso);
  OpOutcome out = RunOperation(ops::atualiz_forcada, nt, InOrder(forced, notice));
  if (!out.ran) return out.result;
  LogLine("Retorno = %d", forced.value());
  return forced.value() < 0 || notice.value() < 0 ? -1 : 0;
}

int32_t sqlatu_pendon002_onoff(int nt, std::string_view aviso, uint32_t livre,
                               std::string_view end_ip, uint32_t livre_off) {
  Call notice(calls::sqlavisa_cpbb_novell_tcp);
  notice.Set("pt_aviso", aviso);
  Call c(calls::sqlatu_pendon002_onoff);
  // cCarga is always "0" here. With livre 10, end_ip "ip" and livre_off 20, the call receives "0",
  // 10, "ip" and 20.
  c.Set("cCarga", "0");
  c.Set("nLivre", livre);
  c.Set("cEndIp", end_ip);
  c.Set("nLivreAux", livre_off);
  // The notice runs first; the update runs only if the notice's database status is ok.
  OpOutcome out = RunOperation(ops::sqlatu_pendon002_onoff, nt, InOrder(notice, c));
  if (!out.ran) return out.result;
  LogLine("Retorno = %d", c.value());
  return c.value();
}

int32_t sqlatu2_pendon002(int nt, std::string_view aviso, std::string_view carga, uint32_t livre,
                          std::string_view end_ip) {
  Call notice(calls::sqlavisa_cpbb_novell_tcp);
  notice.Set("pt_aviso", aviso);
  Call c(calls::sqlatu2_pendon002);
  c.Set("cCarga", carga);
  c.Set("nLivre", livre);
  c.Set("cEndIp", end_ip);
  OpOutcome out = RunOperation(ops::sqlatu2_pendon002, nt, InOrder(notice, c));
  if (!out.ran) return out.result;
  LogLine("Retorno = %d", c.value());
  return c.value();
}

}  // namespace vonel
