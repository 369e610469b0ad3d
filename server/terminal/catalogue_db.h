// The terminal's database as the server runs it: the catalogue operations of server/db/
// on behalf of terminal nt (which picks its home context in the pool), and the admission
// counters of the pool.
#pragma once

#include "server/db/context_pool.h"
#include "server/terminal/terminal_db.h"

namespace vonel {

// A TerminalDb bound to one terminal number, answering every operation through the catalogue
// operations for that number. It is final, so no further layer can override the forwarding.
class CatalogueDb final : public TerminalDb {
 public:
  // nt is stored once and used for every call; pool is held by reference, not copied.
  CatalogueDb(int nt, ContextPool& pool);

  // ErrorCount and ResetErrorCount act on a counter shared by the whole process, not on this
  // terminal alone.
  uint32_t ErrorCount() override;
  void ResetErrorCount() override;
  // A slot taken with LogonGateAcquire is given back with LogonGateRelease; the gate belongs to
  // the pool, not to nt.
  int LogonGateAcquire() override;
  void LogonGateRelease(int slot) override;
  // Attach returns the pool's status code unchanged, and Detach returns the pool's success flag.
  int32_t Attach() override;
  bool Detach() override;

  // The catalogue operations below keep the names of the free functions they forward to, so each
  // one's meaning is found under those names in server/db/.
  int32_t cons_terminal(std::string_view end_ip, std::string_view data_fer,
                        TerminalInfo* info) override;
  int32_t avisa_cpbb_novell(std::string_view notice) override;
  int32_t get_dh(uint8_t bcd[7]) override;
  int32_t ler_info_bloq(std::string_view nome_bloq, std::string* registro) override;
  int32_t grava_cp_novell(std::string_view end_ip, std::string_view registro) override;
  int32_t cons_tab_acesso(const AccessQuery& query, AccessRecord* record, Regisnovo* regisnovo,
                          RegisHA* regisha) override;
  int32_t cons_lista_branca(std::string_view matricula, std::string* mensagem) override;
  int32_t cons_sad_bloq(std::string_view num_sad, std::string_view tam_sad) override;
  int32_t cons_sad_excecoes(std::string_view matricula) override;
  int32_t cons_tipo_bloq(std::string_view tipo, std::string_view tam_tipo) override;
  int32_t cons_tipo_excecoes(std::string_view matricula) override;
  int32_t at_tab_acesso_intj(std::string_view registro, std::string_view posic,
                             std::string_view registro_dthora) override;
  int32_t at_tab_datahora(std::string_view registro_dthora) override;
  int32_t at_credlog(std::string_view matricula, std::string_view data_ref, int32_t tipo) override;
  int32_t grava_bloco_col(int block_type, std::string_view block) override;
  int32_t lista_beneficio(std::string_view end_ip, std::string* lista,
                          std::string* indice) override;
  int32_t cons_tab_acesso_benef(std::string_view indice, std::string_view matricula,
                                std::string* creditos, std::string* posic) override;
  int32_t at_tab_acesso_benef(std::string_view indice, std::string_view registro,
                              std::string_view posic) override;
  int32_t grava_off_auto_benef(std::string_view reg, int32_t tipo) override;
  int32_t grava_devedor(std::string_view reg) override;
  int32_t at_tab_acesso(std::string_view registro, std::string_view posic) override;
  // Both take one argument fewer than their free functions; the implementation supplies the
  // missing one.
  int32_t ins_alarme_nodar(std::string_view pt_alm) override;
  int32_t ins_sit_entradas(std::string_view pt_ent) override;
  int32_t sqller_atupendon2(std::string_view id_busca, std::string_view n_serial,
                            std::string_view end_ip, PendingIdentification* out) override;
  int32_t sqlatu_atupendon(const PendingUpdateAnswer& answer) override;
  // Narrow form of atu_lista, with the list and the final argument fixed by the implementation.
  int32_t atu_pendon002(std::string_view carga, uint32_t livre, std::string_view end_ip) override;
  int32_t grava_limpatu(SmartStore store, std::string_view reg, uint32_t livre) override;
  int32_t at_cont_smartc(std::string_view registro, std::string_view regdh, int32_t faixa,
                         int32_t tipo) override;
  int32_t proc_mat_mens(std::string_view matricula, std::string* mensagem) override;
  uint8_t PendingMask(std::string_view end_ip, int32_t cargadig) override;
  int32_t olha_o_alarme(std::string* nome, std::string* mensagem) override;
  int32_t olha_overwrite(std::string* nome, uint32_t comdig, std::string* mensagem) override;
  int32_t olha_pend_on(std::string_view nome, PendingLists* out) override;
  int32_t olha_pend_off(std::string_view nome, PendingLists* out) override;
  int32_t olha_list_limp(std::string_view nome, PendingLists* out) override;
  int32_t olha_list_digital(std::string_view nome, PendingLists* out) override;
  int32_t ver_fusohor(std::string_view end_ip, std::string* data) override;
  int32_t sqlatu_geral2(std::string_view end_ip, std::string_view aviso, std::string_view tipo,
                        std::string_view data_af) override;
  int32_t olha_o_alarme_recarga(std::string_view end_ip, std::string_view aviso,
                                std::string_view data_af, uint32_t flags) override;
  int32_t atualiz_forcada(std::string_view end_ip, std::string_view tipo, std::string_view data_af,
                          std::string_view aviso) override;
  int32_t sqlatu_pendon002_onoff(std::string_view aviso, uint32_t livre, std::string_view end_ip,
                                 uint32_t livre_off) override;
  int32_t sqlatu2_pendon002(std::string_view aviso, std::string_view carga, uint32_t livre,
                            std::string_view end_ip) override;
  int32_t atu_lista(int list, std::string_view carga, uint32_t livre, std::string_view end_ip,
                    uint32_t livre_aux) override;
  // Returns a reference to one table shared by every instance, valid for as long as the process
  // runs.
  const AccessLookups& lookups() override;

 private:
  // const, so an instance never changes terminal.
  const int nt_;
  // Not owned; the pool must outlive this object, and other instances may hold the same pool.
  ContextPool& pool_;
};

// The access rules' lookups backed by the catalogue operations (the terminal is each
// call's nt).
const AccessLookups& CatalogueLookups();

}  // namespace vonel
