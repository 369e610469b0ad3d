// Catalogue operations about a person: updates of the access record, holidays, groups'
// time bands, blocking and exception lists, function and vehicle checks, credit logs
// and plant control.
//
// Every operation borrows a context for terminal nt (operation.h), returns -1 when it
// could not run (unless it says otherwise), and fills its outputs only when the
// database gave them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vonel {

// sqlat_tab_acesso2, sqlat_tab_acesso_intj2, sqlat_tab_datahora: write the person's
// updated record, with its date-time record, or the date-time record alone. Retorno.
int32_t at_tab_acesso(int nt, std::string_view registro, std::string_view posic);
int32_t at_tab_acesso_intj(int nt, std::string_view registro, std::string_view posic,
                           std::string_view registro_dthora);
int32_t at_tab_datahora(int nt, std::string_view registro_dthora);

// sqlproc_fer2: whether a date is a holiday for a plant. Ret; 0 when no context is free.
int32_t ver_feriado(int nt, std::string_view reg, std::string_view pta);

// sqlgrp_set_fx_tcp: a group's time bands. Retorno >= 0 with band[28] set from the
// first 56 digits; -2 when Retorno < -1; -1 otherwise or when the bands are NULL.
int32_t ver_grp_set(int nt, std::string_view end_ip, std::string_view grupo, uint8_t band[28]);

// sqlcon_lista_negra: the list check. Retorno; *mensagem set when given.
int32_t cons_lista_branca(int nt, std::string_view matricula, std::string* mensagem);

// The blocking lists: sqlcon_sad_bloq, sqllst_exc_sad, sqlcon_tipo_bloq,
// sqllst_exc_tipo. Retorno.
int32_t cons_sad_bloq(int nt, std::string_view num_sad, std::string_view tam_sad);
int32_t cons_sad_excecoes(int nt, std::string_view matricula);
int32_t cons_tipo_bloq(int nt, std::string_view tipo, std::string_view tam_tipo);
int32_t cons_tipo_excecoes(int nt, std::string_view matricula);

// sqlver_funcmat: whether the person has a function. nRetorno.
int32_t ver_fncmat(int nt, std::string_view matricula, int32_t cod_funcao);

// sqlver_matvei2: the person's vehicle. Ret when it is not 0 and both outputs came,
// with *validade (10 characters) and *bloqueio (1 character) set; else 0.
int32_t proc_mat_veic(int nt, std::string_view matricula, std::string_view veiculo,
                      std::string* validade, std::string* bloqueio);

// sqlexiste_tabela("CREDLOG"), then when it is >= 1 sqlins_credlog. The last nRetorno.
int32_t at_credlog(int nt, std::string_view matricula, std::string_view data_ref, int32_t tipo);

// sqllim_tempo_cred2: the credit-time limit. nRetorno.
int32_t lim_min_tempo(int nt, std::string_view matricula, std::string_view data_ref, int32_t tipo);

// sqlexiste_tabela("MATNODAR"), then when it is >= 1 sqlver_matnodar_tcp: the person's
// bands on this terminal (band[28] from the first 56 digits) and 4 characters of
// cLaces, each when given. The last nRetorno.
int32_t sqlver_matnodar_tcp(int nt, std::string_view matricula, std::string_view end_ip,
                            std::string_view dia_sem, uint8_t band[28], std::string* laces);

// sqlcons_contplanta: the last passage in a plant. Retorno, with *data_hora set when
// > 0; 0 when the date is NULL or no context is free.
int32_t sqlcons_contplanta(int nt, std::string_view matricula, std::string_view planta,
                           std::string* data_hora);

}  // namespace vonel
