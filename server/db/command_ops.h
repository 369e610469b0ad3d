// Catalogue operations of the command issuer and the command exchange: pending command
// requests, pending lists, and the recording of their outcome.
//
// Operations borrow a context for terminal nt (operation.h) and return -1 when they
// could not run, unless they say otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vonel {

// sqlolha_alarme_tcp: the terminal's next pending command request. `nome` goes in and
// comes back. 0 with *mensagem set when there is one; 1 when there is none or no
// context is free; the database status on a database error.
int32_t olha_o_alarme(int nt, std::string* nome, std::string* mensagem);

// sqlolha_overwrite: a pending template overwrite. RetSql; when >= 1 *mensagem is set.
// 1 when no context is free; the database status on a database error.
int32_t olha_overwrite(int nt, std::string* nome, uint32_t comdig, std::string* mensagem);

// The lists of a pending-list operation, in the block's order (empty when NULL).
struct PendingLists {
  int32_t count = 0;  // items in the lists
  std::array<std::string, 4> lists;
};
// sqller_pendon003 (on-line changes: NS, Id, HorExp), sqller_pendon004 (off-line
// changes: NS, Id, Cpo, Info), sqller_pendon005 (cleanup: NS, Id, Atu): 0 with *out
// filled when there are items, 1 when there are none or no context is free, -1 on
// failure.
int32_t olha_pend_on(int nt, std::string_view nome, PendingLists* out);
int32_t olha_pend_off(int nt, std::string_view nome, PendingLists* out);
int32_t olha_list_limp(int nt, std::string_view nome, PendingLists* out);
// sqller_comldig2: the automatic template list (12 characters per credential). 0 with
// the list and its count; 1 with count 0 when there is none or no context is free.
int32_t olha_list_digital(int nt, std::string_view nome, PendingLists* out);

// Clears a pending list after the terminal answered, by list kind: 0
// sqlatu_pendon002_off, 1 sqlatu2_pendon002, 2 sqlatu_pendon002_lpz, 3
// sqlatu_pendon002_onoff (the last two also take livre_aux). Another kind does nothing
// and returns 0. RetSql; 1 when no context is free.
int32_t atu_pendon002(int nt, int kind, std::string_view carga, uint32_t livre,
                      std::string_view end_ip, uint32_t livre_aux);

// sqlatu_geral2: records a command's outcome with its notice. 0, -1 when Ret < 0, the
// database status on a database error.
int32_t sqlatu_geral2(int nt, std::string_view end_ip, std::string_view aviso,
                      std::string_view tipo, std::string_view data_af);

// The reload: sqlapl_recarga, the notice, sqlatu_forcdat07 when the reload applies, and
// sqlapl_dig002 when `flags` has bit 1. 0, -1 when any value is negative, the database
// status on a database error.
int32_t olha_o_alarme_recarga(int nt, std::string_view end_ip, std::string_view aviso,
                              std::string_view data_af, uint32_t flags);

// sqlatu_forcdat07 then the notice. 0, -1 when either value is negative, the database
// status on a database error.
int32_t atualiz_forcada(int nt, std::string_view end_ip, std::string_view tipo,
                        std::string_view data_af, std::string_view aviso);

// The notice, then sqlatu_pendon002_onoff('0', ...) or sqlatu2_pendon002. nRetorno; the
// database status on a database error.
int32_t sqlatu_pendon002_onoff(int nt, std::string_view aviso, uint32_t livre,
                               std::string_view end_ip, uint32_t livre_off);
int32_t sqlatu2_pendon002(int nt, std::string_view aviso, std::string_view carga, uint32_t livre,
                          std::string_view end_ip);

}  // namespace vonel
