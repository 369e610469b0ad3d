// Catalogue operations about terminals: the terminal lookup, held requests, notices,
// blocking information, the database clock, time zones and biometric levels.
//
// Every operation runs on a context borrowed for terminal nt (operation.h) unless it
// says otherwise, returns -1 when it could not run, and fills its outputs only when the
// database gave them (NULL is never copied).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/access/terminal_info.h"
#include "server/db/context_pool.h"

namespace vonel {

// sqlcons_term_fer_tcp418: the terminal's settings for a date ("DDMMYY" as 6 hex
// characters, or "000000"). Returns Retorno (>= 1; 2 = holiday) with *info filled, or
// -1 with *info set to the defaults ("1", "000", "0", "000", flags "0").
int32_t cons_terminal(int nt, std::string_view end_ip, std::string_view data_fer,
                      TerminalInfo* info);

// sqlgrava_cp_novell_tcp: writes a held command request back. Retorno; 0 when no
// context is free or the database failed.
int32_t grava_cp_novell(int nt, std::string_view end_ip, std::string_view registro);

// sqlavisa_cpbb_novell_tcp: writes a 48-character notice. 0, -1 when the database
// refused it (nRetSem < 0) or nothing ran, or the database status on an error.
int32_t avisa_cpbb_novell(int nt, std::string_view notice);

// sqlle_info_bloq: the blocking description "SAD" or "TIPO". Retorno; *registro set
// when given.
int32_t ler_info_bloq(int nt, std::string_view nome_bloq, std::string* registro);

// sqlget_dh: the database's date and time as 7 packed BCD bytes (from its first 14
// digits). 0, or -1 on failure. When no context is free, the date and time last read
// on the collector-status context are given instead, with result 0.
int32_t get_dh(int nt, uint8_t bcd[7]);
// The same on a fixed context, without borrowing. A read on the collector-status
// context is remembered for get_dh above.
int32_t get_dh_on(FixedContext context, uint8_t bcd[7]);

// sqlfuso_horario_tcp2: the terminal's local date and time text. nRetorno with *data
// set, or -1 when the database gave no date.
int32_t ver_fusohor(int nt, std::string_view end_ip, std::string* data);

// sqlnivel_geomoksag: the terminal's biometric level. Retorno; when >= 0 *bio is the
// level text ("00" when the database gave none).
int32_t sqlnivel_geomoksag(int nt, std::string_view end_ip, std::string_view bb,
                           std::string_view nodar, std::string* bio);

}  // namespace vonel
