// What the access rules ask the database while they run, and the settings they read.
//
// The rules of ProcessaRegCadastrado (V) and ProcessaRegS_Ret (I) are plain functions of
// the person's records, the request and these lookups. The server runs them with lookups
// whose members are the catalogue operations (server/terminal/catalogue_db.h); tests run
// them with fakes. Every member has the signature and the results of its operation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "server/access/group_rules.h"

namespace vonel {

struct AccessLookups {
  GroupLookups groups;  // group bands, holidays, credential x terminal bands
  // sqlcons_contplanta: > 0 with the person's validity at a plant (DDMMYYhhmm).
  std::function<int32_t(int nt, std::string_view matricula, std::string_view plant,
                        std::string* validity)>
      plant_validity;
  // sqlver_funcmat: whether the person has the function; negative when it failed.
  std::function<int32_t(int nt, std::string_view matricula, int32_t function_code)> function;
  // sqlver_matvei2: non-zero when the person may use the vehicle, with its validity
  // (DDMMYYhhmm) and blocked flag; 0 when not found.
  std::function<int32_t(int nt, std::string_view matricula, std::string_view vehicle,
                        std::string* validity, std::string* blocked)>
      vehicle;
  // sqllim_tempo_cred2: 0 when the credit-time limit is reached.
  std::function<int32_t(int nt, std::string_view matricula, std::string_view data_ref,
                        int32_t tipo)>
      credit_time;
  // sqlident_niv_template_tcp (veri false) / sqlident_veri_niv_template_tcp (veri true):
  // the person's template level character.
  std::function<int32_t(int nt, bool veri, std::string_view matricula, char* level)> template_level;
};

// The settings the rules read: TEMPOANTID, the blocking-list mode and the offset of the
// personal-code scrambling.
struct AccessSettings {
  int tempoantid = 0;
  bool blocking_mode = false;
  int pin_offset = 17;
};

}  // namespace vonel
