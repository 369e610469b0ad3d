// Catalogue operations about biometric templates: uploads from terminals, template
// levels, the template readings for loads and queries, and the automatic load lists.
//
// Template families are the query's argument (template_query.h): 1 handkey, 2 veri,
// 3 omok, 4 sagem, 5 kvr1.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/db/template_query.h"

namespace vonel {

// A person's templates as a terminal uploaded them, as hexadecimal text.
struct TemplateUpload {
  std::string_view matricula;
  std::array<std::string, 6> templates;  // cTempl1..cTempl6, as the family uses them
  int32_t tipo_templ = 0;
  std::string_view num_dedo;
};
// sqlatualiza_handkey_digital / _veri_digital_tcp / _geomok_digital3 / _sagem_digital /
// _kvr1_digital by family. *nivel goes in and comes back. nRetorno; -1 for an unknown
// family or when nothing ran.
int32_t cad_digital_tab(int nt, int family, const TemplateUpload& upload, std::string* nivel);

// sqlident_niv_template_tcp (handkey) or sqlident_veri_niv_template_tcp (`veri`): the
// person's template level. Retorno; *nivel is the first character of cNiv when given.
int32_t ident_nivel_templ(int nt, bool veri, std::string_view matricula, char* nivel);

// The template areas of one person: A titular, B alternate, and the duress templates.
struct TemplateAreas {
  std::array<uint8_t, kTemplateArea> a{};
  std::array<uint8_t, kTemplateArea> b{};
  std::array<uint8_t, kTemplateArea> duress{};
  bool duress_present = false;
};

// The template reading for a template load: 1 areas A and B, 2 A only, 3 B only, 0 none
// (also when the database answers with a negative value), -1 when it could not run.
// With `want_duress` (families 3-5) the duress templates are read as well.
int32_t procura_template(int nt, std::string_view matricula, char terminal_type, int family,
                         bool want_duress, TemplateAreas* areas);

// sqlver_mensagem and, unless `message_only`, the template reading on the same context:
// 1 with the templates in *areas, 3 when no templates were loaded (message only, or the
// person has none); the reading's negative value, or -1 when it could not run. *message
// takes cMens when given.
int32_t cons_template(int nt, std::string_view matricula, char terminal_type, int family,
                      bool message_only, TemplateAreas* areas, std::string* message);

// sqlload_listadig2 and sqlfim_ldig: a credential of the automatic list loaded ("0") or
// failed ("2"), and the end of a pass. 0, -1 when Ret < 0 or nothing ran; 1 when no
// context is free.
int32_t sqlload_listadig(int nt, std::string_view matricula, std::string_view end_ip,
                         std::string_view status);
int32_t sqlfim_Ldig(int nt, std::string_view end_ip, std::string_view status);

// p_gerdigital2 on the template context, without borrowing: prepares the automatic
// lists. 0 or -1.
int32_t p_gerdigital2();

}  // namespace vonel
