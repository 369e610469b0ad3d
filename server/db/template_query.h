// The template query shared by the on-line access query and the template loads: reads a
// person's biometric templates for a template family, and places them in template
// areas.
//
// Template families (the query's argument): 1 handkey, 2 veri, 3 omok, 4 sagem,
// 5 kvr1; 0 means no templates. Templates come as hexadecimal text.
//
// A template area is 413 bytes: four 80-byte templates (160 hex digits each) at 0, 80,
// 160 and 240, then at 320 the fifth template (28 bytes for family 2, 80 bytes for
// families 3-5) and for families 3-5 13 bytes (26 hex digits) of the sixth at 400. A
// handkey area is the 9 bytes (18 hex digits) of the first template.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vonel {

inline constexpr size_t kTemplateArea = 413;

// What the query hands over; a NULL template is an empty text.
struct TemplateSet {
  std::array<std::string, 6> titular;
  std::array<std::string, 6> alternate;
  std::array<std::string, 6> coercion;
  std::string mensagem;
  int32_t coercion_result = 0;  // RetCoa; 0 when the duress templates were not asked
  bool answered = false;        // the query ran: a negative result is the database's
};

// The template query on terminal context j, which the caller borrowed; the query gives
// it back. Asks for the duress (coercion) templates when `want_coercion` and the family
// is 3, 4 or 5. Returns the query's RetSql: 0 titular and alternate templates, 1
// titular only, 2 alternate only, other values none; negative on failure (-1 for a
// database error or while DbErrorCount is 2 or more, or the database's negative value).
int32_t sqlcon_digital(int nt, int j, int family, std::string_view matricula,
                       std::string_view terminal_type, bool want_coercion, TemplateSet* out);

// Places the templates of a successful query `g` into area A (titular) and area B
// (alternate) as the access query does. Returns which areas were filled: 1 both, 2 A
// only, 3 B only, 0 none (family 1 fills both from its one template when g is 0; other
// families: g 0 both, 1 A, 2 B). False in *good when a template text was malformed.
int PlaceTemplates(int family, int32_t g, const TemplateSet& set, uint8_t* area_a, uint8_t* area_b,
                   bool* good);
// The five duress templates and the 13 bytes of the sixth into a 413-byte area.
bool PlaceCoercion(const TemplateSet& set, uint8_t* area);

}  // namespace vonel
