// The on-line access query `cons_tab_acesso`: reads a person's access record with
// sqlcon_acesso8, converts its time bands into binary, and adds the person's biometric
// templates for the terminal's template family.
//
// Runs on the calling terminal's thread; the records belong to that terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/access/access_record.h"

namespace vonel {

// Inputs and in/out values of one query.
struct AccessQuery {
  std::string_view matricula;  // 12 characters
  int family = 0;              // template family code 0..5 (0: no templates)
  char terminal_type = '1';
  std::string* position = nullptr;   // in/out: cPosic
  uint8_t* coercion_flag = nullptr;  // in/out: non-zero asks for the duress templates;
                                     // 2 when they were found, 0 when there are none
};

// Returns the query's result: 1 record ready (with templates A and B), 2 with titular
// templates only, 3 with alternate templates only, 4 no templates; RetSql unchanged when
// it is negative or any output is NULL (the records are then untouched); -1 when the
// query could not run. -2 is "person not found", -3 asks for a retry.
int32_t cons_tab_acesso(int nt, const AccessQuery& query, AccessRecord* record,
                        Regisnovo* regisnovo, RegisHA* regisha);

}  // namespace vonel
