/*
 * Builds template uploads, level lookups, template readings and list-status calls for terminal nt.
 * Uploads and lookups choose their call by family or flag and run it like the other catalogue
 * operations. procura_template and cons_template borrow a context themselves and pass it to
 * sqlcon_digital, then decode the returned texts into byte areas through Place. cons_template runs
 * sqlver_mensagem with RunKeepingContext so the same context is still held for the reading, and it
 * releases the context itself when only the message is wanted. p_gerdigital2 runs on a fixed
 * template session instead of a borrowed context.
 */
#include "server/db/template_ops.h"

#include "server/db/catalogue_calls.h"
#include "server/db/catalogue_ops.h"
#include "server/log/operator_log.h"

namespace vonel {

namespace {

// Any family outside 1 to 5 gives nullptr, and cad_digital_tab then returns -1 without running
// anything.
const CallSpec* UploadOf(int family) {
  switch (family) {
    case 1:
      return &calls::sqlatualiza_handkey_digital;
    case 2:
      return &calls::sqlatualiza_veri_digital_tcp;
    case 3:
      return &calls::sqlatualiza_geomok_digital3;
    case 4:
      return &calls::sqlatualiza_sagem_digital;
    case 5:
      return &calls::sqlatualiza_kvr1_digital;
  }
  return nullptr;
}

void LogBadTemplate(const char* op, std::string_view matricula, int nt) {
  LogLine("%s: template invalido da matricula %.*s, nt = %d", op,
          static_cast<int>(matricula.size()), matricula.data(), nt);
}

// The areas of a successful reading `g`: 1, 2, 3, or 0 for none.
int32_t Place(const char* op, int nt, std::string_view matricula, int family, int32_t g,
              const TemplateSet& set, TemplateAreas* areas) {
  bool good = true;
  // `good` is cleared by any template text that fails to decode. `filled` is the area code from
  // PlaceTemplates.
  int filled = PlaceTemplates(family, g, set, areas->a.data(), areas->b.data(), &good);
  // The duress area is decoded only when the coercion value is exactly 1. Otherwise duress_present
  // is false and that area is not written.
  areas->duress_present = set.coercion_result == 1;
  if (areas->duress_present) good &= PlaceCoercion(set, areas->duress.data());
  // A bad template is logged, but the area code is still returned unchanged.
  if (!good) LogBadTemplate(op, matricula, nt);
  return filled;
}

// 0 once a list call ran, -1 when its value is negative.
int32_t ListStore(const OperationSpec& op, int nt, Call& c) {
  OpOutcome out = RunOperation(op, nt, RunCall(c));
  if (!out.ran) return out.result;
  // Zero and positive values both become 0.
  return c.value() < 0 ? -1 : 0;
}

}  // namespace

int32_t cad_digital_tab(int nt, int family, const TemplateUpload& upload, std::string* nivel) {
  const CallSpec* call_spec = UploadOf(family);
  if (call_spec == nullptr) return -1;
  Call c(*call_spec);
  c.Set("cMatric", upload.matricula);
  static const char* const kTemplates[] = {"cTempl1", "cTempl2", "cTempl3",
                                           "cTempl4", "cTempl5", "cTempl6"};
  // Only the template names the chosen call binds are set, so a family with fewer template inputs
  // skips the rest.
  for (size_t k = 0; k < 6; ++k) {
    if (c.Binds(kTemplates[k])) c.Set(kTemplates[k], upload.templates[k]);
  }
  // nTipoTempl and cNumDedo go together, gated only on whether nTipoTempl is bound.
  if (c.Binds("nTipoTempl")) {
    c.Set("nTipoTempl", upload.tipo_templ);
    c.Set("cNumDedo", upload.num_dedo);
  }
  c.Set("cNivel", *nivel);
  OpOutcome out = RunOperation(ops::cad_digital_tab, nt, RunCall(c));
  if (!out.ran) return out.result;
  // *nivel is sent as an input and is replaced only when the call returns cNiv.
  if (c.Has("cNivel")) *nivel = c.Text("cNivel");
  return c.value();
}

int32_t ident_nivel_templ(int nt, bool veri, std::string_view matricula, char* nivel) {
  Call c(veri ? calls::sqlident_veri_niv_template_tcp : calls::sqlident_niv_template_tcp);
  c.Set("cMatric", matricula);
  OpOutcome out = RunOperation(ops::ident_nivel_templ, nt, RunCall(c));
  if (!out.ran) return out.result;
  // An absent or empty cNiv leaves *nivel unchanged.
  if (c.Has("cNiv") && !c.Text("cNiv").empty()) *nivel = c.Text("cNiv")[0];
  return c.value();
}

int32_t procura_template(int nt, std::string_view matricula, char terminal_type, int family,
                         bool want_duress, TemplateAreas* areas) {
  OpOutcome out;
  int j = BorrowContext(ops::procura_template, nt, &out);
  // j below 1 means no context was lent. This returns -1 whatever out.result holds, unlike
  // cons_template.
  if (j < 1) return -1;
  TemplateSet set;
  // The terminal type is passed as a one-character view of the parameter, valid only for this
  // call.
  int32_t g = sqlcon_digital(nt, j, family, matricula, std::string_view(&terminal_type, 1),
                             want_duress, &set);
  // `answered` stays false when the reading did not run, which gives -1. A negative database value
  // gives 0 instead.
  if (!set.answered) return -1;
  if (g < 0) return 0;
  CountDbSuccess();
  return Place("procura_template", nt, matricula, family, g, set, areas);
}

int32_t cons_template(int nt, std::string_view matricula, char terminal_type, int family,
                      bool message_only, TemplateAreas* areas, std::string* message) {
  const OperationSpec& op = ops::cons_template;
  OpOutcome out;
  int j = BorrowContext(op, nt, &out);
  if (j < 1) return out.result;
  Call c(calls::sqlver_mensagem);
  c.Set("cMatric", matricula);
  // On failure, the operation's result is returned. On success, the context stays borrowed for the
  // reading below.
  if (!RunKeepingContext(op, nt, j, RunCall(c), &out)) return out.result;
  if (c.Has("cMens")) *message = c.Text("cMens");
  if (message_only) {
    // sqlcon_digital is not called on this path, so the context is released here.
    Pool().ReleaseContext(j, ContextState::kFree);
    CountDbSuccess();
    return 3;
  }
  TemplateSet set;
  int32_t g =
      sqlcon_digital(nt, j, family, matricula, std::string_view(&terminal_type, 1), false, &set);
  // A negative reading value is passed straight through, including -1 when the reading could not
  // run.
  if (g < 0) return g;
  CountDbSuccess();
  // A Place result of 0 (no areas) becomes 3. Any filled code from 1 to 3 becomes 1.
  return Place("cons_template", nt, matricula, family, g, set, areas) == 0 ? 3 : 1;
}

int32_t sqlload_listadig(int nt, std::string_view matricula, std::string_view end_ip,
                         std::string_view status) {
  Call c(calls::sqlload_listadig2);
  c.Set("cMatric", matricula);
  c.Set("cEndip", end_ip);
  c.Set("cStatus", status);
  return ListStore(ops::sqlload_listadig, nt, c);
}

int32_t sqlfim_Ldig(int nt, std::string_view end_ip, std::string_view status) {
  Call c(calls::sqlfim_ldig);
  c.Set("cEndip", end_ip);
  c.Set("cStatus", status);
  return ListStore(ops::sqlfim_Ldig, nt, c);
}

int32_t p_gerdigital2() {
  Call c(calls::p_gerdigital2);
  // No context is borrowed: the fixed template session is used with terminal 0.
  OpOutcome out = RunOnSession(ops::p_gerdigital2, 0, Pool().fixed_session(FixedContext::kTemplate),
                               RunCall(c));
  return out.ran ? 0 : -1;
}

}  // namespace vonel
