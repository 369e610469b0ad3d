/*
 * Builds the single AccessLookups the server uses, binding each member to its database operation,
 * and gathers AccessSettings from the link parameters and the global settings. The lookups are
 * made on the first call to DatabaseLookups and reused after; the language runs the initializer of
 * a function-local static once, even when first calls race.
 */
#include "server/access/access_lookups.h"

#include "common/builtin_settings.h"
#include "server/db/person_ops.h"
#include "server/db/template_ops.h"
#include "server/link/blocking_info.h"
#include "server/link/terminal_link.h"

namespace vonel {

const AccessLookups& DatabaseLookups() {
  static const AccessLookups* lookups = [] {
    // Allocated with new and never deleted, so the returned reference stays valid to the end of
    // the process, static destruction included.
    auto* l = new AccessLookups;
    // Each lambda forwards its arguments unchanged; it only adapts the operation to the
    // std::function member.
    l->groups.ver_grp_set = [](int nt, std::string_view end_ip, std::string_view grupo,
                               uint8_t* band) { return ver_grp_set(nt, end_ip, grupo, band); };
    l->groups.ver_feriado = [](int nt, std::string_view reg, std::string_view pta) {
      return ver_feriado(nt, reg, pta);
    };
    l->groups.sqlver_matnodar_tcp = [](int nt, std::string_view matricula, std::string_view end_ip,
                                       std::string_view dia_sem, uint8_t* band,
                                       std::string* laces) {
      return sqlver_matnodar_tcp(nt, matricula, end_ip, dia_sem, band, laces);
    };
    l->plant_validity = [](int nt, std::string_view matricula, std::string_view plant,
                           std::string* validity) {
      return sqlcons_contplanta(nt, matricula, plant, validity);
    };
    l->function = [](int nt, std::string_view matricula, int32_t code) {
      return ver_fncmat(nt, matricula, code);
    };
    l->vehicle = [](int nt, std::string_view matricula, std::string_view vehicle,
                    std::string* validity, std::string* blocked) {
      return proc_mat_veic(nt, matricula, vehicle, validity, blocked);
    };
    l->credit_time = [](int nt, std::string_view matricula, std::string_view data_ref,
                        int32_t tipo) { return lim_min_tempo(nt, matricula, data_ref, tipo); };
    l->template_level = [](int nt, bool veri, std::string_view matricula, char* level) {
      return ident_nivel_templ(nt, veri, matricula, level);
    };
    return l;
  }();
  return *lookups;
}

AccessSettings CurrentAccessSettings() {
  AccessSettings s;
  s.tempoantid = LinkParams().tempoantid;
  // Any non-zero blocking-list mode counts as on.
  s.blocking_mode = BlockingListMode() != 0;
  s.pin_offset = PinOffset();
  return s;
}

}  // namespace vonel
