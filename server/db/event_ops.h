// Catalogue operations that record terminal events: alarms, input states, collector
// states, smart-card updates and pending on-line identifications, person messages.
//
// Operations borrow a context for terminal nt (operation.h) unless they say otherwise,
// return -1 when they could not run, and fill outputs only when the database gave them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vonel {

// sqlalarme_nodar_tcp: stores an alarm record. nRetorno; *mensagem (may be null) set
// when given.
int32_t ins_alarme_nodar(int nt, std::string_view pt_alm, std::string* mensagem);

// sqlentrada_nodar(2, pt_ent): stores an 87-character input-state record. Mode 1 runs
// on the collector-status context without borrowing. nRetorno; on a database error the
// status when it is a data error (-1899..-1800, not counted as a failure), else -1.
int32_t ins_sit_entradas(int nt, std::string_view pt_ent, int mode);

// sqlsit_coletor on the collector-status context, without borrowing. nRetorno.
int32_t sqlsit_coletor(std::string_view tipo, std::string_view pt_sit);

// sqller_atusmart2: the smart-card update waiting for a card.
struct SmartUpdate {
  std::string serial;   // nSerial
  std::string campos;   // rescampos
  std::string valores;  // resvalores
};
// nRetorno with *out set; 0 when nRetorno is 0 or an output is NULL.
int32_t le_atu_smart(int nt, std::string_view identificador, SmartUpdate* out);

// The smart-card update stores, chosen by the caller.
enum class SmartStore {
  kExpired,  // sqlins_expireatusmart(cReg)
  kUpdated,  // sqlsm_atualizado(cReg, nLivre)
  kCleaned,  // sqlins_limpatusmart(cReg)
};
int32_t grava_limpatu(int nt, SmartStore store, std::string_view reg, uint32_t livre);

// sqlat_dados_smart: writes the smart-card data of a passage. Retorno.
int32_t at_cont_smartc(int nt, std::string_view registro, std::string_view regdh, int32_t faixa,
                       int32_t tipo);

// sqller_atupendon2: a pending on-line identification.
struct PendingIdentification {
  std::string identif;   // cIdentif
  std::string campos;    // rescampos
  std::string valores;   // resvalores
  std::string identifs;  // residentif
};
// nRetorno with *out set; 0 when an output is NULL.
int32_t sqller_atupendon2(int nt, std::string_view id_busca, std::string_view n_serial,
                          std::string_view end_ip, PendingIdentification* out);

// sqlins_pendon007: records a terminal's answer to pending lists. RetSql; 1 when no
// context is free.
struct PendingAnswer {
  std::string_view resp;
  std::string_view n_serial;
  std::string_view end_ip;
  uint32_t livre = 0;
  uint32_t livre_off = 0;
  std::string_view data_cod;
  std::string_view data_fim;
  std::string_view evento;
};
int32_t sqlins_pendon007(int nt, const PendingAnswer& answer);

// sqlatu_atupendon: records the terminal's answer (H) to the updates of a pending
// identification: its result code, the batch's serial number, the free on-line positions,
// the identifier, the time the answer came and the event (19 or 16). RetSql; 1 when no
// context is free.
struct PendingUpdateAnswer {
  std::string_view resp;
  std::string_view n_serial;
  std::string_view end_ip;
  uint32_t livre = 0;
  std::string_view data_cod;
  std::string_view data_fim;
  std::string_view evento;
};
int32_t sqlatu_atupendon(int nt, const PendingUpdateAnswer& answer);

// sqlproc_matmens: the person's message. Ret with the first 32 characters in
// *mensagem; 0 when Ret is 0 or the message is NULL.
int32_t proc_mat_mens(int nt, std::string_view matricula, std::string* mensagem);

}  // namespace vonel
