// Every operation of the catalogue as data: its logged name, how many times it tries to
// borrow a context, its marks (operation.h), what it returns when no context is free,
// its error line and what a database error returns. Each operation's code (the *_ops.cc
// files) adds only its calls and its output handling.
#pragma once

#include "server/db/operation.h"

// The rows name only the fields that differ from the standard shape; GCC would warn
// about every field left to its default.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vonel::ops {

// Shorthand for the rows: an error line without a number.
constexpr ErrorLine Err(const char* text) { return {text, ErrorArg::kNone}; }
// Rows use it to log a prefix, then nt, then the fixed ", nInd = " label; get_dh and
// ins_sit_entradas write their pair by hand, with nullptr as the first part.
constexpr ContextLine NtInd(const char* before_nt) { return {before_nt, ", nInd = "}; }

// Terminals, notices, date and time.
inline constexpr OperationSpec cons_terminal{
    .name = "cons_terminal", .attempts = 3, .error = Err("Erro na funcao sqlcons_term_fer_tcp418")};
// Up to 100 borrows; both a missing context (no_context 0) and a database error (OnError::kZero)
// give 0, so a caller sees 0 either way.
inline constexpr OperationSpec grava_cp_novell{
    .name = "grava_cp_novell",
    .attempts = 100,
    .marks = kMarkC,
    .no_context = 0,
    .error = Err("Erro na funcao sqlgrava_cp_novell_tcp"),
    .on_error = OnError::kZero};
// 15 borrows; a database error returns the status instead of the default result.
inline constexpr OperationSpec avisa_cpbb_novell{
    .name = "avisa_cpbb_novell",
    .attempts = 15,
    .error = Err(" >>> ERRO DURANTE A EXECUCAO de sqlavisa_cpbb_novell_tcp"),
    .on_error = OnError::kStatus};
// Two borrows, with the default results.
inline constexpr OperationSpec ler_info_bloq{
    .name = "ler_info_bloq", .attempts = 2, .error = Err("Erro na funcao sqlle_info_bloq")};
// 10 borrows and 0 when no context is free; the error line appends nt (ErrorArg::kNt) to its text.
inline constexpr OperationSpec get_dh{.name = "get_dh",
                                      .attempts = 10,
                                      .no_context = 0,
                                      .error = {" >>> ERRO em sqlget_dh nt = ", ErrorArg::kNt},
                                      .context_line = {nullptr, "Em OBTEM_DH, retorno nInd = "}};
// Logs under the same name get_dh but sets attempts to 0, and its error line carries no number.
inline constexpr OperationSpec get_dh_fixed{
    .name = "get_dh", .attempts = 0, .error = Err(" >>> ERRO em sqlget_dh")};
// A single borrow, with marks E and R.
inline constexpr OperationSpec ver_fusohor{.name = "ver_fusohor",
                                           .attempts = 1,
                                           .marks = kMarkE | kMarkR,
                                           .error = Err("Erro na funcao sqlfuso_horario_tcp")};
// 200 borrows; the NtInd line logs "nt = " before nt.
inline constexpr OperationSpec sqlnivel_geomoksag{.name = "sqlnivel_geomoksag",
                                                  .attempts = 200,
                                                  .error = Err("Erro na funcao sqlnivel_geomoksag"),
                                                  .context_line = NtInd("nt = ")};

// The person's access record and the rules around it.
// Resets DbErrorCount itself: after the template query, which may still fail.
inline constexpr OperationSpec cons_tab_acesso{.name = "cons_tab_acesso",
                                               .attempts = 3,
                                               .marks = kMarkR,
                                               .error = Err("ERRO na funcao sqlcon ")};
// All three at_tab_acesso rows log the name at_tab_acesso with one borrow, so only the error line
// tells which function failed.
inline constexpr OperationSpec at_tab_acesso{
    .name = "at_tab_acesso", .attempts = 1, .error = Err("Erro na funcao sqlat_tab_acesso2")};
// Used for the sqlat_tab_acesso_intj2 write; same policy as at_tab_acesso.
inline constexpr OperationSpec at_tab_acesso_intj{
    .name = "at_tab_acesso", .attempts = 1, .error = Err("Erro na funcao sqlat_tab_acesso_intj2")};
// Used for the sqlat_tab_datahora write; same policy again.
inline constexpr OperationSpec at_tab_datahora{
    .name = "at_tab_acesso", .attempts = 1, .error = Err("Erro na funcao sqlat_tab_datahora")};
// Two borrows, and 0 when no context is free.
inline constexpr OperationSpec ver_feriado{.name = "ver_feriado",
                                           .attempts = 2,
                                           .no_context = 0,
                                           .error = Err("Erro na funcao sqlproc_fer2")};
// Four borrows, with the default results.
inline constexpr OperationSpec ver_grp_set{
    .name = "ver_grp_set", .attempts = 4, .error = Err("Erro na funcao sqlgrp_set_fx_tcp")};
// Its error line names sqlcon_lista_negra, the call this row logs failures for.
inline constexpr OperationSpec cons_lista_branca{
    .name = "cons_lista_branca", .attempts = 1, .error = Err("Erro na funcao sqlcon_lista_negra")};
// One borrow each, no marks and default results, for this row and the three exception and type
// checks after it.
inline constexpr OperationSpec cons_sad_bloq{
    .name = "cons_sad_bloq", .attempts = 1, .error = Err("Erro na funcao sqlcon_sad_bloq")};
// Same policy as cons_sad_bloq.
inline constexpr OperationSpec cons_sad_excecoes{
    .name = "cons_sad_excecoes", .attempts = 1, .error = Err("Erro na funcao sqllst_exc_sad")};
// Same policy as cons_sad_bloq.
inline constexpr OperationSpec cons_tipo_bloq{
    .name = "cons_tipo_bloq", .attempts = 1, .error = Err("Erro na funcao sqlcon_tipo_bloq")};
// Same policy as cons_sad_bloq.
inline constexpr OperationSpec cons_tipo_excecoes{
    .name = "cons_tipo_excecoes", .attempts = 1, .error = Err("Erro na funcao sqllst_exc_tipo")};
// Two borrows, with marks E and R.
inline constexpr OperationSpec ver_fncmat{.name = "ver_fncmat",
                                          .attempts = 2,
                                          .marks = kMarkE | kMarkR,
                                          .error = Err("Erro na funcao sqlver_funcmat")};
// The only row of the access group that carries all of E, C and R.
inline constexpr OperationSpec proc_mat_veic{.name = "proc_mat_veic",
                                             .attempts = 2,
                                             .marks = kMarkE | kMarkC | kMarkR,
                                             .error = Err("Erro na funcao sqlver_matvei2")};
// Two borrows, with marks E and R.
inline constexpr OperationSpec at_credlog{.name = "at_credlog",
                                          .attempts = 2,
                                          .marks = kMarkE | kMarkR,
                                          .error = Err("Erro na funcao sqlins_credlog")};
// Three borrows, with marks E and R.
inline constexpr OperationSpec lim_min_tempo{.name = "lim_min_tempo",
                                             .attempts = 3,
                                             .marks = kMarkE | kMarkR,
                                             .error = Err("Erro na funcao sqllim_tempo_cred")};
// 200 borrows, with mark C alone.
inline constexpr OperationSpec sqlver_matnodar_tcp{
    .name = "sqlver_matnodar_tcp",
    .attempts = 200,
    .marks = kMarkC,
    .error = Err("Erro na funcao sqlver_matnodar_tcp")};
// 200 borrows, 0 when no context is free, and the NtInd line with "nt = ".
inline constexpr OperationSpec sqlcons_contplanta{.name = "sqlcons_contplanta",
                                                  .attempts = 200,
                                                  .no_context = 0,
                                                  .error = Err("Erro na funcao sqlcons_contplanta"),
                                                  .context_line = NtInd("nt = ")};

// Benefits, credits and stored passages.
inline constexpr OperationSpec lista_beneficio{.name = "lista_beneficio",
                                               .attempts = 1,
                                               .no_context = 0,
                                               .error = Err("Erro na funcao sqlver_lista_b_tcp"),
                                               .on_error = OnError::kZero};
// Resets DbErrorCount itself, on the only path that does.
inline constexpr OperationSpec cons_tab_acesso_benef{.name = "cons_tab_acesso_benef",
                                                     .attempts = 1,
                                                     .marks = kMarkR,
                                                     .error = Err("Erro na funcao sqlcons_benef2")};
// One borrow and the default results; at_tab_acesso_benef returns out.result from this row
// whenever the call did not run.
inline constexpr OperationSpec at_tab_acesso_benef{
    .name = "at_tab_acesso_benef", .attempts = 1, .error = Err("Erro na funcao sqlat_tab_BENEF2")};
// A transaction, so the store is committed or left undone as a whole; grava_off_auto uses this row
// whichever entry, dam03 or dam00, it calls.
inline constexpr OperationSpec grava_off_auto{
    .name = "grava_off_auto",
    .attempts = 1,
    .error = Err("Erro na funcao sqlbloco_col_dam003_tcp"),
    .transaction = true};
// The 70-character store: one borrow, committed.
inline constexpr OperationSpec grava_off_auto_benef{.name = "grava_off_auto_benef",
                                                    .attempts = 1,
                                                    .error = Err("Erro em sqlbloco_col_dam00_tcp"),
                                                    .transaction = true};
// Same policy as the other single-borrow stores: one borrow, committed.
inline constexpr OperationSpec grava_devedor{.name = "grava_devedor",
                                             .attempts = 1,
                                             .error = Err("Erro na funcao sqlbloco_col_dev_tcp"),
                                             .transaction = true};
// 50 borrows, where the other stores in this group take one.
inline constexpr OperationSpec grava_bloco_col{.name = "grava_bloco_col",
                                               .attempts = 50,
                                               .error = Err("Erro na funcao sqlbloco_col_dam_tcp"),
                                               .transaction = true};
// One borrow, committed.
inline constexpr OperationSpec grava_bloco_pend_smart{
    .name = "grava_bloco_pend_smart",
    .attempts = 1,
    .error = Err("Erro na funcao sqlbloco_pend_smart_tcp2"),
    .transaction = true};
// One borrow, committed, like grava_bloco_pend_smart.
inline constexpr OperationSpec grava_bloco_backup_smart{
    .name = "grava_bloco_backup_smart",
    .attempts = 1,
    .error = Err("Erro na funcao sqlbloco_backup_smart_tcp2"),
    .transaction = true};

// Terminal events.
inline constexpr OperationSpec ins_alarme_nodar{
    .name = "ins_alarme_nodar", .attempts = 1, .error = Err(" >>> ERRO  em sqlalarme_nodar_tcp")};
// The error line appends the status (ErrorArg::kStatus), and a database error is returned as the
// data error itself (OnError::kDataErrorAsIs).
inline constexpr OperationSpec ins_sit_entradas{
    .name = "ins_sit_entradas",
    .attempts = 1,
    .error = {" >>> ERRO sqlentrada_nodar : = ORA-", ErrorArg::kStatus},
    .on_error = OnError::kDataErrorAsIs,
    .context_line = {nullptr, "Em ins_sit_entradas, retorno nInd = "}};
// attempts is 0, with marks E, C and R.
inline constexpr OperationSpec sqlsit_coletor{.name = "sqlsit_coletor",
                                              .attempts = 0,
                                              .marks = kMarkE | kMarkC | kMarkR,
                                              .error = Err("Erro na funcao sqlsit_coletor")};
// Two borrows, with marks E, C and R.
inline constexpr OperationSpec le_atu_smart{
    .name = "le_atu_smart",
    .attempts = 2,
    .marks = kMarkE | kMarkC | kMarkR,
    .error = Err(" >>> ERRO DURANTE A EXECUCAO de sqller_atusmart2 :")};
// One row for two calls, as its error line names both of them.
inline constexpr OperationSpec grava_limpatu{
    .name = "grava_limpatu",
    .attempts = 1,
    .marks = kMarkE | kMarkC | kMarkR,
    .error = Err("Erro na funcao sqlins_expireatusmart/sqlsm_atualizado")};
// Ten borrows, with marks E, C and R.
inline constexpr OperationSpec at_cont_smartc{
    .name = "at_cont_smartc",
    .attempts = 10,
    .marks = kMarkE | kMarkC | kMarkR,
    .error = Err("Erro na funcao sqlat_tab_acesso_smart2")};
// 100 borrows, with marks E, C and R.
inline constexpr OperationSpec sqller_atupendon2{
    .name = "sqller_atupendon2",
    .attempts = 100,
    .marks = kMarkE | kMarkC | kMarkR,
    .error = Err(" >>> ERRO DURANTE A EXECUCAO de sqller_atupendon2")};
// Returns 1 when no context is free, and carries mark R only.
inline constexpr OperationSpec sqlins_pendon007{.name = "sqlins_pendon007",
                                                .attempts = 10,
                                                .marks = kMarkR,
                                                .no_context = 1,
                                                .error = Err("Erro na funcao sqlins_pendon007")};
// Same policy as sqlins_pendon007: ten borrows, mark R, and 1 when no context is free.
inline constexpr OperationSpec sqlatu_atupendon{.name = "sqlatu_atupendon",
                                                .attempts = 10,
                                                .marks = kMarkR,
                                                .no_context = 1,
                                                .error = Err("Erro na funcao sqlatu_atupendon")};
// 100 borrows, with marks E, C and R.
inline constexpr OperationSpec proc_mat_mens{.name = "proc_mat_mens",
                                             .attempts = 100,
                                             .marks = kMarkE | kMarkC | kMarkR,
                                             .error = Err("Erro na funcao sqlver_matmens ")};

// Commands and pending work. The operations of several calls that write are all or
// nothing (transaction): a failed later call leaves no notice or flag of an earlier one
// behind to be written again when the operation is retried.
inline constexpr OperationSpec olha_o_alarme{.name = "olha_o_alarme",
                                             .attempts = 50,
                                             .no_context = 1,
                                             .error = Err("Erro na funcao sqlolha_alarme_tcp"),
                                             .on_error = OnError::kStatus,
                                             .context_line = NtInd("olha_o_alarme >>> Indice = ")};
// Like olha_o_alarme: 50 borrows, 1 when no context is free, the status on a database error, and
// an NtInd line with its own prefix.
inline constexpr OperationSpec olha_overwrite{
    .name = "olha_overwrite",
    .attempts = 50,
    .no_context = 1,
    .error = Err("Erro na funcao sqlolha_overwrite"),
    .on_error = OnError::kStatus,
    .context_line = NtInd("olha_overwrite >>> Indice = ")};
// Each pending-list reader from here on tries 50 borrows, returns 1 when no context is free and
// logs its own prefix before nt.
inline constexpr OperationSpec olha_pend_on{.name = "olha_pend_on",
                                            .attempts = 50,
                                            .no_context = 1,
                                            .error = Err("Erro na funcao sqller_pendon003"),
                                            .context_line = NtInd("olha_pend_on >> nt = ")};
// Same policy as olha_pend_on.
inline constexpr OperationSpec olha_pend_off{.name = "olha_pend_off",
                                             .attempts = 50,
                                             .no_context = 1,
                                             .error = Err("Erro na funcao sqller_pendon004"),
                                             .context_line = NtInd("olha_pend_off >> nt = ")};
// Same policy as olha_pend_on.
inline constexpr OperationSpec olha_list_limp{.name = "olha_list_limp",
                                              .attempts = 50,
                                              .no_context = 1,
                                              .error = Err("Erro na funcao sqller_pendon005"),
                                              .context_line = NtInd("olha_list_limp >> nt = ")};
// Same policy as olha_pend_on.
inline constexpr OperationSpec olha_list_digital{
    .name = "olha_list_digital",
    .attempts = 50,
    .no_context = 1,
    .error = Err(">>> ERRO em sqller_comldig"),
    .context_line = NtInd("olha_list_digital >> nt = ")};
// Ten borrows, mark R, and 1 when no context is free.
inline constexpr OperationSpec atu_pendon002{.name = "atu_pendon002",
                                             .attempts = 10,
                                             .marks = kMarkR,
                                             .no_context = 1,
                                             .error = Err(">>> ERRO em sqlatu2_pendon002"),
                                             .context_line = NtInd("nt = ")};
// 500 borrows with marks E and F; unlike the recarga and pendon002 rows below, it is not a
// transaction.
inline constexpr OperationSpec sqlatu_geral2{.name = "sqlatu_geral2",
                                             .attempts = 500,
                                             .marks = kMarkE | kMarkF,
                                             .error = Err("Erro na funcao sqlatu_geral2"),
                                             .context_line = NtInd("nt = ")};
// Logs as olha_o_alarme but is a separate row: 500 borrows, E and F, and a transaction, so the
// calls its error line names are committed together or not at all.
inline constexpr OperationSpec olha_o_alarme_recarga{
    .name = "olha_o_alarme",
    .attempts = 500,
    .marks = kMarkE | kMarkF,
    .error = Err(">>> ERRO em sqlatu2_pendon002 e sqlavisa_cpbb_novell"),
    .transaction = true};
// 100 borrows, the status on a database error, committed, and no marks.
inline constexpr OperationSpec atualiz_forcada{.name = "atualiz_forcada",
                                               .attempts = 100,
                                               .error = Err(">>> ERRO em sqlatu_forcdat07"),
                                               .on_error = OnError::kStatus,
                                               .transaction = true};
// 200 borrows, marks E and F, committed.
inline constexpr OperationSpec sqlatu_pendon002_onoff{
    .name = "sqlatu_pendon002_onoff",
    .attempts = 200,
    .marks = kMarkE | kMarkF,
    .error = Err("Erro na funcao sqlatu_pendon002_onoff"),
    .transaction = true};
// Same policy as sqlatu_pendon002_onoff.
inline constexpr OperationSpec sqlatu2_pendon002{.name = "sqlatu2_pendon002",
                                                 .attempts = 200,
                                                 .marks = kMarkE | kMarkF,
                                                 .error = Err("Erro na funcao sqlatu2_pendon002"),
                                                 .transaction = true};

// Biometric templates.
inline constexpr OperationSpec cad_digital_tab{
    .name = "cad_digital_tab",
    .attempts = 1,
    .marks = kMarkE,
    .error = Err(">>> ERRO em sqlatualiza_biometria_digital")};
// Three borrows, with the default results.
inline constexpr OperationSpec ident_nivel_templ{
    .name = "ident_nivel_templ",
    .attempts = 3,
    .error = Err("Erro na funcao sqlident_niv_template_tcp")};
// Borrows only: the template query runs on the context and gives it back.
inline constexpr OperationSpec procura_template{.name = "procura_template", .attempts = 2};
// Three borrows, with mark E.
inline constexpr OperationSpec cons_template{.name = "cons_template",
                                             .attempts = 3,
                                             .marks = kMarkE,
                                             .error = Err("Erro na funcao sqlcons_templ")};
// The template query runs on a context its caller borrowed; it resets DbErrorCount only
// when it returns a negative value of the database.
inline constexpr OperationSpec sqlcon_digital{.name = "sqlcon_digital",
                                              .attempts = 0,
                                              .marks = kMarkR,
                                              .error = Err("ERRO na funcao sqlcon_digital ")};
// 50 borrows, mark R, and 1 when no context is free.
inline constexpr OperationSpec sqlload_listadig{.name = "sqlload_listadig",
                                                .attempts = 50,
                                                .marks = kMarkR,
                                                .no_context = 1,
                                                .error = Err("Erro na funcao sqlload_listadig2"),
                                                .context_line = NtInd("sqlload_listadig >> nt = ")};
// Same policy as sqlload_listadig.
inline constexpr OperationSpec sqlfim_Ldig{.name = "sqlfim_Ldig",
                                           .attempts = 50,
                                           .marks = kMarkR,
                                           .no_context = 1,
                                           .error = Err("Erro na funcao sqlfim_Ldig"),
                                           .context_line = NtInd("sqlfim_Ldig  >> nt = ")};
// attempts is 0 with marks E, C and R, like sqlsit_coletor.
inline constexpr OperationSpec p_gerdigital2{.name = "p_gerdigital2",
                                             .attempts = 0,
                                             .marks = kMarkE | kMarkC | kMarkR,
                                             .error = Err(">>> ERRO em p_gerdigital2")};

}  // namespace vonel::ops

#pragma GCC diagnostic pop
