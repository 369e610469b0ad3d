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
#include "server/db/command_ops.h"
#include "server/db/event_ops.h"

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

  // Credits of benefit and interval terminals, terminal events, pending identifications,
  // smart cards, messages (benefit_terminal.h, interval_uploads.h, alarms.h, inputs.h,
  // pending_identification.h, smart_card.h, message_query.h, load_acknowledgement.h).
  virtual int32_t lista_beneficio(std::string_view end_ip, std::string* lista,
                                  std::string* indice) = 0;
  virtual int32_t cons_tab_acesso_benef(std::string_view indice, std::string_view matricula,
                                        std::string* creditos, std::string* posic) = 0;
  virtual int32_t at_tab_acesso_benef(std::string_view indice, std::string_view registro,
                                      std::string_view posic) = 0;
  virtual int32_t grava_off_auto_benef(std::string_view reg, int32_t tipo) = 0;
  virtual int32_t grava_devedor(std::string_view reg) = 0;
  virtual int32_t at_tab_acesso(std::string_view registro, std::string_view posic) = 0;
  virtual int32_t ins_alarme_nodar(std::string_view pt_alm) = 0;
  virtual int32_t ins_sit_entradas(std::string_view pt_ent) = 0;
  virtual int32_t sqller_atupendon2(std::string_view id_busca, std::string_view n_serial,
                                    std::string_view end_ip, PendingIdentification* out) = 0;
  virtual int32_t sqlatu_atupendon(const PendingUpdateAnswer& answer) = 0;
  // The load acknowledgement of a '7' (sqlatu2_pendon002).
  virtual int32_t atu_pendon002(std::string_view carga, uint32_t livre,
                                std::string_view end_ip) = 0;
  virtual int32_t grava_limpatu(SmartStore store, std::string_view reg, uint32_t livre) = 0;
  virtual int32_t at_cont_smartc(std::string_view registro, std::string_view regdh, int32_t faixa,
                                 int32_t tipo) = 0;
  virtual int32_t proc_mat_mens(std::string_view matricula, std::string* mensagem) = 0;

  // ---- Commands and pending work (issuing_machine.h, command_machine.h) -------------------
  // The terminal's membership in the pending-work scanner's published lists (no database
  // call): bit 0 commands, 1 on-line list, 2 off-line list, 3 cleanup list, 4 templates
  // (only when `cargadig` is not 0).
  virtual uint8_t PendingMask(std::string_view end_ip, int32_t cargadig) = 0;
  // The next command (sqlolha_alarme_tcp) and a command while another runs
  // (sqlolha_overwrite); `nome` goes in as the address and comes back as the record.
  virtual int32_t olha_o_alarme(std::string* nome, std::string* mensagem) = 0;
  virtual int32_t olha_overwrite(std::string* nome, uint32_t comdig, std::string* mensagem) = 0;
  virtual int32_t olha_pend_on(std::string_view nome, PendingLists* out) = 0;
  virtual int32_t olha_pend_off(std::string_view nome, PendingLists* out) = 0;
  virtual int32_t olha_list_limp(std::string_view nome, PendingLists* out) = 0;
  virtual int32_t olha_list_digital(std::string_view nome, PendingLists* out) = 0;
  // The terminal's local date and time, "DD/MM/YYYY hh:mm:ssWW".
  virtual int32_t ver_fusohor(std::string_view end_ip, std::string* data) = 0;
  // The recorders of a command's outcome (each writes the notice as well).
  virtual int32_t sqlatu_geral2(std::string_view end_ip, std::string_view aviso,
                                std::string_view tipo, std::string_view data_af) = 0;
  virtual int32_t olha_o_alarme_recarga(std::string_view end_ip, std::string_view aviso,
                                        std::string_view data_af, uint32_t flags) = 0;
  virtual int32_t atualiz_forcada(std::string_view end_ip, std::string_view tipo,
                                  std::string_view data_af, std::string_view aviso) = 0;
  virtual int32_t sqlatu_pendon002_onoff(std::string_view aviso, uint32_t livre,
                                         std::string_view end_ip, uint32_t livre_off) = 0;
  virtual int32_t sqlatu2_pendon002(std::string_view aviso, std::string_view carga, uint32_t livre,
                                    std::string_view end_ip) = 0;
  // The outcome of a list (atu_pendon002 by list: 0 off-line, 1 on-line, 2 cleanup).
  virtual int32_t atu_lista(int list, std::string_view carga, uint32_t livre,
                            std::string_view end_ip, uint32_t livre_aux) = 0;

  // What the access rules ask while they run (groups, plant validity, function, vehicle,
  // credit time, template level).
  virtual const AccessLookups& lookups() = 0;
};

}  // namespace vonel
