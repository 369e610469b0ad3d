/*
 * Implements the terminal database by forwarding each call to the like-named free function of the
 * catalogue operations, with the terminal number nt_ added as the first argument. The logon gate,
 * attach and detach go to the context pool, and the error count goes to a process-wide counter. A
 * few wrappers fix arguments that the interface does not expose. The access lookups are a table of
 * lambdas over the same free functions, built once per process and shared by every instance.
 */
#include "server/terminal/catalogue_db.h"

#include "server/db/benefit_ops.h"
#include "server/db/command_ops.h"
#include "server/db/event_ops.h"
#include "server/db/pending_scan.h"
#include "server/db/person_ops.h"
#include "server/db/record_block_ops.h"
#include "server/db/template_ops.h"
#include "server/db/terminal_ops.h"

namespace vonel {

// Construction touches neither the pool nor the database; nothing is attached until Attach is
// called.
CatalogueDb::CatalogueDb(int nt, ContextPool& pool) : nt_(nt), pool_(pool) {}

uint32_t CatalogueDb::ErrorCount() { return DbErrorCount.load(); }
// The reset goes through CountDbSuccess rather than storing into DbErrorCount directly.
void CatalogueDb::ResetErrorCount() { CountDbSuccess(); }
// Neither gate call uses nt_; the slot comes straight from the pool and goes back to it unchanged.
int CatalogueDb::LogonGateAcquire() { return pool_.LogonGateAcquire(); }
void CatalogueDb::LogonGateRelease(int slot) { pool_.LogonGateRelease(slot); }
// Unlike the gate calls, attach and detach pass nt_ to the pool.
int32_t CatalogueDb::Attach() { return pool_.AttachTerminal(nt_); }
bool CatalogueDb::Detach() { return pool_.DetachTerminal(nt_); }

// Each catalogue wrapper from here on returns the free function's result unchanged, so result
// codes mean whatever that operation defines.
int32_t CatalogueDb::cons_terminal(std::string_view end_ip, std::string_view data_fer,
                                   TerminalInfo* info) {
  return vonel::cons_terminal(nt_, end_ip, data_fer, info);
}
int32_t CatalogueDb::avisa_cpbb_novell(std::string_view notice) {
  return vonel::avisa_cpbb_novell(nt_, notice);
}
// bcd must point to at least 7 writable bytes; the [7] in the signature is only a pointer and
// enforces nothing.
int32_t CatalogueDb::get_dh(uint8_t bcd[7]) { return vonel::get_dh(nt_, bcd); }
int32_t CatalogueDb::ler_info_bloq(std::string_view nome_bloq, std::string* registro) {
  return vonel::ler_info_bloq(nt_, nome_bloq, registro);
}
int32_t CatalogueDb::grava_cp_novell(std::string_view end_ip, std::string_view registro) {
  return vonel::grava_cp_novell(nt_, end_ip, registro);
}
int32_t CatalogueDb::cons_tab_acesso(const AccessQuery& query, AccessRecord* record,
                                     Regisnovo* regisnovo, RegisHA* regisha) {
  return vonel::cons_tab_acesso(nt_, query, record, regisnovo, regisha);
}
int32_t CatalogueDb::cons_lista_branca(std::string_view matricula, std::string* mensagem) {
  return vonel::cons_lista_branca(nt_, matricula, mensagem);
}
int32_t CatalogueDb::cons_sad_bloq(std::string_view num_sad, std::string_view tam_sad) {
  return vonel::cons_sad_bloq(nt_, num_sad, tam_sad);
}
int32_t CatalogueDb::cons_sad_excecoes(std::string_view matricula) {
  return vonel::cons_sad_excecoes(nt_, matricula);
}
int32_t CatalogueDb::cons_tipo_bloq(std::string_view tipo, std::string_view tam_tipo) {
  return vonel::cons_tipo_bloq(nt_, tipo, tam_tipo);
}
int32_t CatalogueDb::cons_tipo_excecoes(std::string_view matricula) {
  return vonel::cons_tipo_excecoes(nt_, matricula);
}
int32_t CatalogueDb::at_tab_acesso_intj(std::string_view registro, std::string_view posic,
                                        std::string_view registro_dthora) {
  return vonel::at_tab_acesso_intj(nt_, registro, posic, registro_dthora);
}
int32_t CatalogueDb::at_tab_datahora(std::string_view registro_dthora) {
  return vonel::at_tab_datahora(nt_, registro_dthora);
}
int32_t CatalogueDb::at_credlog(std::string_view matricula, std::string_view data_ref,
                                int32_t tipo) {
  return vonel::at_credlog(nt_, matricula, data_ref, tipo);
}
int32_t CatalogueDb::grava_bloco_col(int block_type, std::string_view block) {
  return vonel::grava_bloco_col(nt_, block_type, block);
}
int32_t CatalogueDb::lista_beneficio(std::string_view end_ip, std::string* lista,
                                     std::string* indice) {
  return vonel::lista_beneficio(nt_, end_ip, lista, indice);
}
int32_t CatalogueDb::cons_tab_acesso_benef(std::string_view indice, std::string_view matricula,
                                           std::string* creditos, std::string* posic) {
  return vonel::cons_tab_acesso_benef(nt_, indice, matricula, creditos, posic);
}
int32_t CatalogueDb::at_tab_acesso_benef(std::string_view indice, std::string_view registro,
                                         std::string_view posic) {
  return vonel::at_tab_acesso_benef(nt_, indice, registro, posic);
}
int32_t CatalogueDb::grava_off_auto_benef(std::string_view reg, int32_t tipo) {
  return vonel::grava_off_auto_benef(nt_, reg, tipo);
}
int32_t CatalogueDb::grava_devedor(std::string_view reg) { return vonel::grava_devedor(nt_, reg); }
int32_t CatalogueDb::at_tab_acesso(std::string_view registro, std::string_view posic) {
  return vonel::at_tab_acesso(nt_, registro, posic);
}
// The third argument is fixed to nullptr, so a caller of this wrapper can never pass one.
int32_t CatalogueDb::ins_alarme_nodar(std::string_view pt_alm) {
  return vonel::ins_alarme_nodar(nt_, pt_alm, nullptr);
}
// The third argument is fixed at 2 for every terminal.
int32_t CatalogueDb::ins_sit_entradas(std::string_view pt_ent) {
  return vonel::ins_sit_entradas(nt_, pt_ent, 2);
}
int32_t CatalogueDb::sqller_atupendon2(std::string_view id_busca, std::string_view n_serial,
                                       std::string_view end_ip, PendingIdentification* out) {
  return vonel::sqller_atupendon2(nt_, id_busca, n_serial, end_ip, out);
}
int32_t CatalogueDb::sqlatu_atupendon(const PendingUpdateAnswer& answer) {
  return vonel::sqlatu_atupendon(nt_, answer);
}
// List 1 and a final argument of 0 are fixed here.
int32_t CatalogueDb::atu_pendon002(std::string_view carga, uint32_t livre,
                                   std::string_view end_ip) {
  constexpr int kOnlineList = 1;  // sqlatu2_pendon002
  return vonel::atu_pendon002(nt_, kOnlineList, carga, livre, end_ip, 0);
}
int32_t CatalogueDb::grava_limpatu(SmartStore store, std::string_view reg, uint32_t livre) {
  return vonel::grava_limpatu(nt_, store, reg, livre);
}
int32_t CatalogueDb::at_cont_smartc(std::string_view registro, std::string_view regdh,
                                    int32_t faixa, int32_t tipo) {
  return vonel::at_cont_smartc(nt_, registro, regdh, faixa, tipo);
}
int32_t CatalogueDb::proc_mat_mens(std::string_view matricula, std::string* mensagem) {
  return vonel::proc_mat_mens(nt_, matricula, mensagem);
}
// The only catalogue wrapper that does not pass nt_; the mask depends only on the address and
// cargadig.
uint8_t CatalogueDb::PendingMask(std::string_view end_ip, int32_t cargadig) {
  return vonel::PendingMask(end_ip, cargadig);
}
int32_t CatalogueDb::olha_o_alarme(std::string* nome, std::string* mensagem) {
  return vonel::olha_o_alarme(nt_, nome, mensagem);
}
int32_t CatalogueDb::olha_overwrite(std::string* nome, uint32_t comdig, std::string* mensagem) {
  return vonel::olha_overwrite(nt_, nome, comdig, mensagem);
}
int32_t CatalogueDb::olha_pend_on(std::string_view nome, PendingLists* out) {
  return vonel::olha_pend_on(nt_, nome, out);
}
int32_t CatalogueDb::olha_pend_off(std::string_view nome, PendingLists* out) {
  return vonel::olha_pend_off(nt_, nome, out);
}
int32_t CatalogueDb::olha_list_limp(std::string_view nome, PendingLists* out) {
  return vonel::olha_list_limp(nt_, nome, out);
}
int32_t CatalogueDb::olha_list_digital(std::string_view nome, PendingLists* out) {
  return vonel::olha_list_digital(nt_, nome, out);
}
int32_t CatalogueDb::ver_fusohor(std::string_view end_ip, std::string* data) {
  return vonel::ver_fusohor(nt_, end_ip, data);
}
int32_t CatalogueDb::sqlatu_geral2(std::string_view end_ip, std::string_view aviso,
                                   std::string_view tipo, std::string_view data_af) {
  return vonel::sqlatu_geral2(nt_, end_ip, aviso, tipo, data_af);
}
int32_t CatalogueDb::olha_o_alarme_recarga(std::string_view end_ip, std::string_view aviso,
                                           std::string_view data_af, uint32_t flags) {
  return vonel::olha_o_alarme_recarga(nt_, end_ip, aviso, data_af, flags);
}
int32_t CatalogueDb::atualiz_forcada(std::string_view end_ip, std::string_view tipo,
                                     std::string_view data_af, std::string_view aviso) {
  return vonel::atualiz_forcada(nt_, end_ip, tipo, data_af, aviso);
}
int32_t CatalogueDb::sqlatu_pendon002_onoff(std::string_view aviso, uint32_t livre,
                                            std::string_view end_ip, uint32_t livre_off) {
  return vonel::sqlatu_pendon002_onoff(nt_, aviso, livre, end_ip, livre_off);
}
int32_t CatalogueDb::sqlatu2_pendon002(std::string_view aviso, std::string_view carga,
                                       uint32_t livre, std::string_view end_ip) {
  return vonel::sqlatu2_pendon002(nt_, aviso, carga, livre, end_ip);
}
// Makes the same free-function call as atu_pendon002, with the list and the final argument left
// open. Example: atu_lista(1, c, l, ip, 0) is the same call as atu_pendon002(c, l, ip).
int32_t CatalogueDb::atu_lista(int list, std::string_view carga, uint32_t livre,
                               std::string_view end_ip, uint32_t livre_aux) {
  return vonel::atu_pendon002(nt_, list, carga, livre, end_ip, livre_aux);
}
// Forwards to the free function, so code that has no CatalogueDb still reaches the same table.
const AccessLookups& CatalogueDb::lookups() { return CatalogueLookups(); }

const AccessLookups& CatalogueLookups() {
  // Built on first use by an immediately invoked lambda; C++ runs this initialisation once, even
  // when several threads arrive together. The table is allocated with new and never deleted, so
  // the returned reference stays valid until the process ends.
  static const AccessLookups* lookups = [] {
    auto* l = new AccessLookups;
    // The lambdas capture nothing and pass every argument through, nt included, so one table
    // serves every terminal.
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
    // Four fields are backed by functions with other names: plant_validity by sqlcons_contplanta,
    // vehicle by proc_mat_veic, credit_time by lim_min_tempo and template_level by
    // ident_nivel_templ (function uses ver_fncmat).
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

}  // namespace vonel
