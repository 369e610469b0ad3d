// What a terminal's machines ask of the database: attaching to it, and the catalogue
// operations they call, each with the result and outputs of the operation of the same name
// (server/db/). The server's implementation runs them on the terminal's database context
// (catalogue_db.h); tests give a fake that answers like a small database.
//
// All calls are made on the terminal's own thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/access/access_lookups.h"
#include "server/access/access_record.h"
#include "server/access/terminal_info.h"
#include "server/db/access_query.h"

namespace vonel {

class TerminalDb {
 public:
  virtual ~TerminalDb() = default;

  // ---- Admission and attachment ----------------------------------------------------------
  // Consecutive failed database calls of the process (DbErrorCount); from 2 on every call
  // fails at once.
  virtual uint32_t ErrorCount() = 0;
  virtual void ResetErrorCount() = 0;
  // A LogonGate slot (1..NSEMAF), or 0 when none may be used now.
  virtual int LogonGateAcquire() = 0;
  virtual void LogonGateRelease(int slot) = 0;
  // AttachTerminal / DetachTerminal of the terminal's home context.
  virtual int32_t Attach() = 0;
  virtual bool Detach() = 0;

  // ---- Catalogue operations ---------------------------------------------------------------
  virtual int32_t cons_terminal(std::string_view end_ip, std::string_view data_fer,
                                TerminalInfo* info) = 0;
  virtual int32_t avisa_cpbb_novell(std::string_view notice) = 0;
  virtual int32_t get_dh(uint8_t bcd[7]) = 0;
  virtual int32_t ler_info_bloq(std::string_view nome_bloq, std::string* registro) = 0;
  virtual int32_t grava_cp_novell(std::string_view end_ip, std::string_view registro) = 0;

  virtual int32_t cons_tab_acesso(const AccessQuery& query, AccessRecord* record,
                                  Regisnovo* regisnovo, RegisHA* regisha) = 0;
  virtual int32_t cons_lista_branca(std::string_view matricula, std::string* mensagem) = 0;
  virtual int32_t cons_sad_bloq(std::string_view num_sad, std::string_view tam_sad) = 0;
  virtual int32_t cons_sad_excecoes(std::string_view matricula) = 0;
  virtual int32_t cons_tipo_bloq(std::string_view tipo, std::string_view tam_tipo) = 0;
  virtual int32_t cons_tipo_excecoes(std::string_view matricula) = 0;
  virtual int32_t at_tab_acesso_intj(std::string_view registro, std::string_view posic,
                                     std::string_view registro_dthora) = 0;
  virtual int32_t at_tab_datahora(std::string_view registro_dthora) = 0;
  virtual int32_t at_credlog(std::string_view matricula, std::string_view data_ref,
                             int32_t tipo) = 0;
  virtual int32_t grava_bloco_col(int block_type, std::string_view block) = 0;

  // What the access rules ask while they run (groups, plant validity, function, vehicle,
  // credit time, template level).
  virtual const AccessLookups& lookups() = 0;
};

}  // namespace vonel
