/*
 * Runs the benefit and stored-passage database functions for terminal nt. Each function builds a
 * Call from its catalogue_calls.h entry and sets its inputs, then hands it to RunOperation
 * together with its catalogue_ops.h row. The row borrows a context and reports through OpOutcome
 * whether the call ran. When it did not, out.result is returned unchanged, so the row's own values
 * decide the result. Otherwise the outputs and value() are read from the Call.
 */
#include "server/db/benefit_ops.h"

#include "server/db/catalogue_calls.h"
#include "server/db/catalogue_ops.h"
#include "server/log/operator_log.h"

namespace vonel {

namespace {

// A store whose function value is not used: 0 once it ran.
int32_t Store(const OperationSpec& op, int nt, Call& c) {
  OpOutcome out = RunOperation(op, nt, RunCall(c));
  // The stores never read c.value(): a store that ran gives 0, and only a failed run passes the
  // row's result through.
  return out.ran ? 0 : out.result;
}

}  // namespace

int32_t lista_beneficio(int nt, std::string_view end_ip, std::string* lista, std::string* indice) {
  Call c(calls::sqlver_lista_b_tcp);
  c.Set("cEnd_Ip", end_ip);
  OpOutcome out = RunOperation(ops::lista_beneficio, nt, RunCall(c));
  // For this row both a missing context (no_context 0) and a database error (OnError::kZero) come
  // back as 0.
  if (!out.ran) return out.result;
  // A zero Retorno, or a missing cLst or cInd, returns 0 and leaves *lista and *indice as they
  // were.
  if (c.value() == 0 || !c.AllPresent()) return 0;
  *lista = c.Text("cLst");
  *indice = c.Text("cInd");
  LogLine("\n Nome da lista encontrada = %s, TAMANHO = %d", lista->c_str(),
          static_cast<int>(lista->size()));
  return c.value();
}

int32_t cons_tab_acesso_benef(int nt, std::string_view indice, std::string_view matricula,
                              std::string* creditos, std::string* posic) {
  Call c(calls::sqlcons_benef2);
  c.Set("cIndice", indice);
  c.Set("cMatric", matricula);
  OpOutcome out = RunOperation(ops::cons_tab_acesso_benef, nt, RunCall(c));
  if (!out.ran) return out.result;
  // Pads to two characters so that the two-character replace has room, e.g. "" becomes "  ".
  if (creditos->size() < 2) creditos->resize(2, ' ');
  if (c.Has("cCreditos")) creditos->replace(0, 2, c.Text("cCreditos").substr(0, 2));
  if (c.Has("cPosic")) *posic = c.Text("cPosic");
  // By this point whichever output did arrive has already been written, so on -2 *posic may still
  // hold a fresh value.
  if (!c.Has("cCreditos") || !c.Has("cPosic")) {
    (*creditos)[0] = '0';
    return -2;
  }
  // Only the run with both outputs present reaches this; the -2 path skips it.
  CountDbSuccess();
  // Retorno 0 is returned as 1 and any other value as is, e.g. 0 gives 1 and 7 gives 7.
  return c.value() == 0 ? 1 : c.value();
}

int32_t at_tab_acesso_benef(int nt, std::string_view indice, std::string_view registro,
                            std::string_view posic) {
  Call c(calls::sqlat_tab_benef2);
  c.Set("cIndice", indice);
  c.Set("cRegistro", registro);
  c.Set("cPosic", posic);
  OpOutcome out = RunOperation(ops::at_tab_acesso_benef, nt, RunCall(c));
  return out.ran ? c.value() : out.result;
}

int32_t grava_off_auto(int nt, std::string_view reg, int32_t tipo, bool direct) {
  // Both entries bind a 97-character cReg and share the grava_off_auto row, so the logged name and
  // error line are the same whichever is chosen.
  Call c(direct ? calls::sqlbloco_col_dam03_tcp : calls::sqlbloco_col_dam00_tcp);
  c.Set("cReg", reg);
  c.Set("nTipo", tipo);
  return Store(ops::grava_off_auto, nt, c);
}

int32_t grava_off_auto_benef(int nt, std::string_view reg, int32_t tipo) {
  // This is the same database function as dam00, but the entry binds cReg at 70 characters.
  Call c(calls::sqlbloco_col_dam00_tcp_70);
  c.Set("cReg", reg);
  c.Set("nTipo", tipo);
  return Store(ops::grava_off_auto_benef, nt, c);
}

int32_t grava_devedor(int nt, std::string_view reg) {
  Call c(calls::sqlbloco_col_dev_tcp);
  // The debtor store binds no nTipo.
  c.Set("cReg", reg);
  return Store(ops::grava_devedor, nt, c);
}

}  // namespace vonel
