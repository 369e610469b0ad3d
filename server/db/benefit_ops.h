// Catalogue operations of benefit and credit terminals: the benefit list, the benefit
// consultation and update, and the stores of automatic passages and debtors.
//
// Every operation borrows a context for terminal nt (operation.h) and returns -1 when
// it could not run, unless it says otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vonel {

// sqlver_lista_b_tcp: the terminal's benefit list. Retorno when it is not 0 and both
// outputs came, with *lista and *indice set; else 0 (also when nothing ran).
int32_t lista_beneficio(int nt, std::string_view end_ip, std::string* lista, std::string* indice);

// sqlcons_benef2: the person's benefit credits. `creditos` is the caller's 2-character
// credit field: the first two characters of cCreditos replace it, and *posic takes
// cPosic. When either is NULL the first credit character becomes '0' and the result is
// -2; otherwise Retorno, 0 read as 1.
int32_t cons_tab_acesso_benef(int nt, std::string_view indice, std::string_view matricula,
                              std::string* creditos, std::string* posic);

// sqlat_tab_benef2: writes the benefit record. Retorno.
int32_t at_tab_acesso_benef(int nt, std::string_view indice, std::string_view registro,
                            std::string_view posic);

// sqlbloco_col_dam03_tcp (`direct`) or sqlbloco_col_dam00_tcp, committed. 0.
int32_t grava_off_auto(int nt, std::string_view reg, int32_t tipo, bool direct);
// sqlbloco_col_dam00_tcp with a 70-character record, committed. 0.
int32_t grava_off_auto_benef(int nt, std::string_view reg, int32_t tipo);
// sqlbloco_col_dev_tcp, committed. 0.
int32_t grava_devedor(int nt, std::string_view reg);

}  // namespace vonel
