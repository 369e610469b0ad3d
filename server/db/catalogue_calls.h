// Every database function the catalogue calls, with its binds in block order.
//
// This table is the server's half of the contract with the database: each entry names
// a function and the values it takes and gives (see db_call.h for the call shape). A
// function called with different widths by different operations has one entry per
// width (suffix _<width>); the database sees the same signature.
#pragma once

#include "server/db/db_call.h"

namespace vonel::calls {

// Terminals, notices, date and time.
inline constexpr CallSpec sqlcons_term_fer_tcp418{
    "sqlcons_term_fer_tcp418",
    "Retorno",
    {InText("cEnd_Ip", 20), InText("cDataFer", 10), OutText("cBuf", 25)}};
// Takes the terminal address and a 40-character Registro and gives back only Retorno, with no
// output text, so a caller can act on nothing but that value.
inline constexpr CallSpec sqlgrava_cp_novell_tcp{
    "sqlgrava_cp_novell_tcp", "Retorno", {InText("cEnd_Ip", 20), InText("Registro", 40)}};
// The value comes back as nRetSem rather than Retorno, and the only input is a 50-character
// notice; its avisa_cpbb_novell row returns the status on a database error.
inline constexpr CallSpec sqlavisa_cpbb_novell_tcp{
    "sqlavisa_cpbb_novell_tcp", "nRetSem", {InText("pt_aviso", 50)}};
// Takes a 6-character block name and gives a 10-character Registro, the shortest text output among
// the terminal calls.
inline constexpr CallSpec sqlle_info_bloq{
    "sqlle_info_bloq", "Retorno", {InText("cNomeBloq", 6), OutText("Registro", 10)}};
// nullptr in the value slot: no function value is named, and the only thing the call gives back is
// the 20-character Data text.
inline constexpr CallSpec sqlget_dh{"sqlget_dh", nullptr, {OutText("Data", 20)}};
// The value is named nRetorno, not Retorno; each entry spells its own value name, so callers
// cannot assume one spelling for all of them.
inline constexpr CallSpec sqlfuso_horario_tcp2{
    "sqlfuso_horario_tcp2", "nRetorno", {InText("cEnd_Ip", 20), OutText("cData", 25)}};
// Three inputs (address, cBB, cNodar) and one 5-character cBio output; the sqlnivel_geomoksag row
// retries up to 200 borrows for it.
inline constexpr CallSpec sqlnivel_geomoksag{
    "sqlnivel_geomoksag",
    "Retorno",
    {InText("cEnd_Ip", 20), InText("cBB", 5), InText("cNodar", 5), OutText("cBio", 5)}};

// The person's access record and the rules around it.
inline constexpr CallSpec sqlcon_acesso8{
    "sqlcon_acesso8",
    "RetSql",
    {InText("cMatric", 20),     InText("cTipTerm", 3),  OutText("Registro", 600),
     OutText("cFxaDom", 60),    OutText("cFxaSeg", 60), OutText("cFxaTer", 60),
     OutText("cFxaQua", 60),    OutText("cFxaQui", 60), OutText("cFxaSex", 60),
     OutText("cFxaSab", 60),    OutText("cFxaRef", 60), OutText("cFxa1", 10),
     OutText("cFxa2", 10),      OutText("cFxa3", 10),   OutText("cFxa4", 10),
     OutText("cFxa5", 10),      OutText("cFxa6", 10),   InOutText("cPosic", 25),
     OutText("Regisnovo", 100), OutText("RegisHA", 90)}};
// Writes a 90-character record at cPosic, which is 25 characters wide, the same width that
// sqlcon_acesso8 passes in and back out.
inline constexpr CallSpec sqlat_tab_acesso2{
    "sqlat_tab_acesso2", "Retorno", {InText("cRegistro", 90), InText("cPosic", 25)}};
// Same binds as sqlat_tab_acesso2, with a 75-character cRegistro_dthora added at the end.
inline constexpr CallSpec sqlat_tab_acesso_intj2{
    "sqlat_tab_acesso_intj2",
    "Retorno",
    {InText("cRegistro", 90), InText("cPosic", 25), InText("cRegistro_dthora", 75)}};
// The same bind name cRegistro_dthora is 90 characters here and 75 in sqlat_tab_acesso_intj2; each
// entry carries its own width.
inline constexpr CallSpec sqlat_tab_datahora{
    "sqlat_tab_datahora", "Retorno", {InText("cRegistro_dthora", 90)}};
// The value is named Ret; a 10-character cReg and a 5-character cPta go in, and a 50-character
// mens comes out.
inline constexpr CallSpec sqlproc_fer2{
    "sqlproc_fer2", "Ret", {InText("cReg", 10), InText("cPta", 5), OutText("mens", 50)}};
// Maps a 4-character group at a terminal to a 60-character cFaixa, the width every day-range field
// of sqlcon_acesso8 also uses.
inline constexpr CallSpec sqlgrp_set_fx_tcp{
    "sqlgrp_set_fx_tcp",
    "Retorno",
    {InText("cEnd_Ip", 20), InText("cGrupo", 4), OutText("cFaixa", 60)}};
// The first of five rule checks that each return a 200-character mensagem; here the matricula is
// 13 characters, against 20 in sqlcon_acesso8.
inline constexpr CallSpec sqlcon_lista_negra{
    "sqlcon_lista_negra", "Retorno", {InText("cMatric", 13), OutText("mensagem", 200)}};
// The number and its length go in as two separate texts of 4 and 2 characters.
inline constexpr CallSpec sqlcon_sad_bloq{
    "sqlcon_sad_bloq",
    "Retorno",
    {InText("cNumSad", 4), InText("cTamSad", 2), OutText("mensagem", 200)}};
// Same shape as sqlcon_lista_negra: a 13-character cMatric in and a 200-character mensagem out.
inline constexpr CallSpec sqllst_exc_sad{
    "sqllst_exc_sad", "Retorno", {InText("cMatric", 13), OutText("mensagem", 200)}};
// Mirrors sqlcon_sad_bloq: a 3-character cTipo with its length in the 2-character cTamTipo.
inline constexpr CallSpec sqlcon_tipo_bloq{
    "sqlcon_tipo_bloq",
    "Retorno",
    {InText("cTipo", 3), InText("cTamTipo", 2), OutText("mensagem", 200)}};
// Pairs with sqlcon_tipo_bloq the way sqllst_exc_sad pairs with sqlcon_sad_bloq, with the same
// binds as sqllst_exc_sad.
inline constexpr CallSpec sqllst_exc_tipo{
    "sqllst_exc_tipo", "Retorno", {InText("cMatric", 13), OutText("mensagem", 200)}};
// There are no outputs, so nRetorno is the whole answer; nCodFuncao is bound as an integer, not
// text.
inline constexpr CallSpec sqlver_funcmat{
    "sqlver_funcmat", "nRetorno", {InText("cMatric", 13), InInt("nCodFuncao")}};
// The matricula is 15 characters here and the vehicle 16; the answer comes back as two texts,
// cValidade (20) and cBloqVei (3), besides Ret.
inline constexpr CallSpec sqlver_matvei2{"sqlver_matvei2",
                                         "Ret",
                                         {InText("cMatric", 15), InText("cVeiculo", 16),
                                          OutText("cValidade", 20), OutText("cBloqVei", 3)}};
// Only a 30-character table name goes in; nRetorno is the whole answer.
inline constexpr CallSpec sqlexiste_tabela{"sqlexiste_tabela", "nRetorno", {InText("cTabela", 30)}};
// Has the same three binds as sqllim_tempo_cred2, in the same order; only the function name
// differs.
inline constexpr CallSpec sqlins_credlog{
    "sqlins_credlog", "nRetorno", {InText("cMatric", 13), InText("cDataRef", 25), InInt("nTipo")}};
// cDataRef is 25 characters in both credit calls, and nTipo is an integer bind.
inline constexpr CallSpec sqllim_tempo_cred2{
    "sqllim_tempo_cred2",
    "nRetorno",
    {InText("cMatric", 13), InText("cDataRef", 25), InInt("nTipo")}};
// cDiaSem is 3 characters; the outputs are a 60-character range and a 5-character cLaces.
inline constexpr CallSpec sqlver_matnodar_tcp{
    "sqlver_matnodar_tcp",
    "nRetorno",
    {InText("cMatric", 13), InText("cEndIp", 20), InText("cDiaSem", 3), OutText("cFaixa", 60),
     OutText("cLaces", 5)}};
// A 15-character matricula and a 10-character cPlanta go in, and a 20-character cDataHoraV comes
// out.
inline constexpr CallSpec sqlcons_contplanta{
    "sqlcons_contplanta",
    "Retorno",
    {InText("cMatric", 15), InText("cPlanta", 10), OutText("cDataHoraV", 20)}};

// Benefits, credits and stored passages.
inline constexpr CallSpec sqlver_lista_b_tcp{
    "sqlver_lista_b_tcp",
    "Retorno",
    {InText("cEnd_Ip", 20), OutText("cLst", 20), OutText("cInd", 3)}};
// cCreditos is 5 wide, but cons_tab_acesso_benef keeps only its first 2 characters; cPosic is 25
// wide, the width sqlat_tab_benef2 takes in.
inline constexpr CallSpec sqlcons_benef2{
    "sqlcons_benef2",
    "Retorno",
    {InText("cIndice", 5), InText("cMatric", 20), OutText("cCreditos", 5), OutText("mensagem", 200),
     OutText("cPosic", 25)}};
// The write that follows sqlcons_benef2; its record is 100 characters, against 90 for
// sqlat_tab_acesso2.
inline constexpr CallSpec sqlat_tab_benef2{
    "sqlat_tab_benef2",
    "Retorno",
    {InText("cIndice", 5), InText("cRegistro", 100), InText("cPosic", 25)}};
// The passage stores take up to 97 characters: a passage with an extra identifier, a
// coordinates field and a vehicle plate (the passage record's longest form).
inline constexpr CallSpec sqlbloco_col_dam00_tcp{
    "sqlbloco_col_dam00_tcp", "Ret", {InText("cReg", 97), InInt("nTipo")}};
// grava_off_auto_benef calls the function through this entry, so its cReg is bound at 70 while
// grava_off_auto binds it at 97.
inline constexpr CallSpec sqlbloco_col_dam00_tcp_70{
    "sqlbloco_col_dam00_tcp", "Ret", {InText("cReg", 70), InInt("nTipo")}};
// dam01 has exactly the shape of dam00 and dam03: a 97-character cReg and then an integer nTipo.
inline constexpr CallSpec sqlbloco_col_dam01_tcp{
    "sqlbloco_col_dam01_tcp", "Ret", {InText("cReg", 97), InInt("nTipo")}};
// Differs from sqlbloco_col_dam01_tcp only in the function name.
inline constexpr CallSpec sqlbloco_col_dam02_tcp{
    "sqlbloco_col_dam02_tcp", "Ret", {InText("cReg", 97), InInt("nTipo")}};
// grava_off_auto picks this entry when direct is true and sqlbloco_col_dam00_tcp otherwise.
inline constexpr CallSpec sqlbloco_col_dam03_tcp{
    "sqlbloco_col_dam03_tcp", "Ret", {InText("cReg", 97), InInt("nTipo")}};
// The debtor store has no nTipo, only a 70-character record, so grava_devedor sets cReg alone.
inline constexpr CallSpec sqlbloco_col_dev_tcp{"sqlbloco_col_dev_tcp", "Ret", {InText("cReg", 70)}};
// The widest store: a 120-character cReg, an integer named nTip (not nTipo), and the 20-character
// terminal address last.
inline constexpr CallSpec sqlbloco_pend_smart_tcp2{
    "sqlbloco_pend_smart_tcp2", "Ret", {InText("cReg", 120), InInt("nTip"), InText("cEndIp", 20)}};
// A single 90-character record goes in and Ret comes out.
inline constexpr CallSpec sqlbloco_backup_smart_tcp2{
    "sqlbloco_backup_smart_tcp2", "Ret", {InText("cReg", 90)}};

// Terminal events: alarms, inputs, collector state, smart cards, pending identifications.
inline constexpr CallSpec sqlalarme_nodar_tcp{
    "sqlalarme_nodar_tcp", "nRetorno", {InText("pt_alm", 50), OutText("mensagem", 130)}};
// The block passes the literal 2 as its first argument.
inline constexpr CallSpec sqlentrada_nodar{
    "sqlentrada_nodar", "nRetorno", {InInt("nModo"), InText("pt_ent", 100)}};
// A 5-character cTipo and a 100-character situation text; nRetorno is the only answer.
inline constexpr CallSpec sqlsit_coletor{
    "sqlsit_coletor", "nRetorno", {InText("cTipo", 5), InText("pt_sit", 100)}};
// The identifier goes in; the serial, the field names (300) and their values (1500) come out as
// separate texts.
inline constexpr CallSpec sqller_atusmart2{
    "sqller_atusmart2",
    "nRetorno",
    {InText("identificador", 15), OutText("nSerial", 15), OutText("rescampos", 300),
     OutText("resvalores", 1500)}};
// One of three smart-card calls that take the same single 60-character cReg; the grava_limpatu
// row's error line names this call together with sqlsm_atualizado.
inline constexpr CallSpec sqlins_expireatusmart{
    "sqlins_expireatusmart", "Ret", {InText("cReg", 60)}};
// Adds an unsigned nLivre after the 60-character record.
inline constexpr CallSpec sqlsm_atualizado{
    "sqlsm_atualizado", "Ret", {InText("cReg", 60), InUint("nLivre")}};
// Same single 60-character bind as sqlins_expireatusmart.
inline constexpr CallSpec sqlins_limpatusmart{"sqlins_limpatusmart", "Ret", {InText("cReg", 60)}};
// Two 100-character records, then the integers nFaixa and nTipo, in that order.
inline constexpr CallSpec sqlat_dados_smart{
    "sqlat_dados_smart",
    "Retorno",
    {InText("cRegistro", 100), InText("cRegdh", 100), InInt("nFaixa"), InInt("nTipo")}};
// Holds the largest output in the table: 4000 characters of values, beside 300 of field names and
// 1500 of identifiers.
inline constexpr CallSpec sqller_atupendon2{
    "sqller_atupendon2",
    "nRetorno",
    {InText("cIdBusca", 20), InText("cNSerial", 15), InText("cEndIp", 20), OutText("cIdentif", 20),
     OutText("rescampos", 300), OutText("resvalores", 4000), OutText("residentif", 1500)}};
// Eight inputs and no output; unlike sqlatu_atupendon it also takes nLivreOff after nLivre.
inline constexpr CallSpec sqlins_pendon007{
    "sqlins_pendon007",
    "RetSql",
    {InText("cResp", 2), InText("cNSerial", 15), InText("cEndIp", 20), InUint("nLivre"),
     InUint("nLivreOff"), InText("cDataCod", 20), InText("cDataFim", 20), InText("cEvento", 5)}};
// The terminal's answer (H) to a pending identification's updates.
inline constexpr CallSpec sqlatu_atupendon{
    "sqlatu_atupendon",
    "RetSql",
    {InText("cResp", 2), InText("cNSerial", 15), InText("cEndIp", 20), InUint("nLivre"),
     InText("cDataCod", 20), InText("cDataFim", 20), InText("cEvento", 5)}};
// The value is named Ret; a 15-character matricula goes in and a 40-character cMensagem comes out.
inline constexpr CallSpec sqlproc_matmens{
    "sqlproc_matmens", "Ret", {InText("cMatric", 15), OutText("cMensagem", 40)}};

// Commands and pending work.
inline constexpr CallSpec sqlolha_alarme_tcp{
    "sqlolha_alarme_tcp", "RetSql", {InOutText("nome", 20), OutText("mensagem", 40)}};
// As in sqlolha_alarme_tcp, nome is in-out, with an unsigned comdig between it and mensagem.
inline constexpr CallSpec sqlolha_overwrite{
    "sqlolha_overwrite",
    "RetSql",
    {InOutText("nome", 20), InUint("comdig"), OutText("mensagem", 40)}};
// Gives two lists and a 4-character cHorExp; the id list (1820) is wider than the serial list
// (1400).
inline constexpr CallSpec sqller_pendon003{"sqller_pendon003",
                                           "RetSql",
                                           {InText("nome", 20), OutText("cListaNS", 1400),
                                            OutText("cListaId", 1820), OutText("cHorExp", 4)}};
// Same nome input as sqller_pendon003 but shorter lists, plus cListaCpo (200) and cListaInfo
// (700).
inline constexpr CallSpec sqller_pendon004{
    "sqller_pendon004",
    "RetSql",
    {InText("nome", 20), OutText("cListaNS", 700), OutText("cListaId", 1000),
     OutText("cListaCpo", 200), OutText("cListaInfo", 700)}};
// The third pending reader: serials (1000), ids (1300) and a 100-character cListaAtu.
inline constexpr CallSpec sqller_pendon005{"sqller_pendon005",
                                           "RetSql",
                                           {InText("nome", 20), OutText("cListaNS", 1000),
                                            OutText("cListaId", 1300), OutText("cListaAtu", 100)}};
// Returns a single 1400-character list of matriculas.
inline constexpr CallSpec sqller_comldig2{
    "sqller_comldig2", "RetSql", {InText("nome", 20), OutText("cListaMat", 1400)}};
// sqlatu_pendon002_off and sqlatu2_pendon002 take the same three binds: cCarga, an unsigned nLivre
// and the address.
inline constexpr CallSpec sqlatu_pendon002_off{
    "sqlatu_pendon002_off",
    "RetSql",
    {InText("cCarga", 2), InUint("nLivre"), InText("cEndIp", 20)}};
// Same binds as sqlatu_pendon002_off.
inline constexpr CallSpec sqlatu2_pendon002{
    "sqlatu2_pendon002", "RetSql", {InText("cCarga", 2), InUint("nLivre"), InText("cEndIp", 20)}};
// _lpz and _onoff add an unsigned nLivreAux after the address.
inline constexpr CallSpec sqlatu_pendon002_lpz{
    "sqlatu_pendon002_lpz",
    "RetSql",
    {InText("cCarga", 2), InUint("nLivre"), InText("cEndIp", 20), InUint("nLivreAux")}};
// Same four binds as sqlatu_pendon002_lpz.
inline constexpr CallSpec sqlatu_pendon002_onoff{
    "sqlatu_pendon002_onoff",
    "RetSql",
    {InText("cCarga", 2), InUint("nLivre"), InText("cEndIp", 20), InUint("nLivreAux")}};
// cDataAF is 15 characters, as in sqlatu_forcdat07, which takes these binds without pt_aviso.
inline constexpr CallSpec sqlatu_geral2{
    "sqlatu_geral2",
    "Ret",
    {InText("cEndIp", 20), InText("pt_aviso", 50), InText("cTipo", 5), InText("cDataAF", 15)}};
// The only entry whose value is named RetPen; its sole input is the address.
inline constexpr CallSpec sqlapl_recarga{"sqlapl_recarga", "RetPen", {InText("cEndIp", 20)}};
// The value is named Ret, and cTipo is 5 characters, as in sqlatu_geral2.
inline constexpr CallSpec sqlatu_forcdat07{
    "sqlatu_forcdat07", "Ret", {InText("cEndIp", 20), InText("cTipo", 5), InText("cDataAF", 15)}};
// Only the terminal address goes in; Ret is the whole answer.
inline constexpr CallSpec sqlapl_dig002{"sqlapl_dig002", "Ret", {InText("cEndIp", 20)}};

// Biometric templates.
inline constexpr CallSpec sqlatualiza_handkey_digital{
    "sqlatualiza_handkey_digital",
    "nRetorno",
    {InText("cMatric", 15), InText("cTempl1", 170), InOutText("cNivel", 3)}};
// cNivel is a 3-character in-out bind in each template write; binds follow the block's order, so
// here cTempl5 comes after cNivel.
inline constexpr CallSpec sqlatualiza_veri_digital_tcp{
    "sqlatualiza_veri_digital_tcp",
    "nRetorno",
    {InText("cMatric", 15), InText("cTempl1", 170), InText("cTempl2", 170), InText("cTempl3", 170),
     InText("cTempl4", 170), InInt("nTipoTempl"), InText("cNumDedo", 3), InOutText("cNivel", 3),
     InText("cTempl5", 170)}};
// Like sqlatualiza_veri_digital_tcp with cTempl6 added after cTempl5, both after cNivel.
inline constexpr CallSpec sqlatualiza_geomok_digital3{
    "sqlatualiza_geomok_digital3",
    "nRetorno",
    {InText("cMatric", 15), InText("cTempl1", 170), InText("cTempl2", 170), InText("cTempl3", 170),
     InText("cTempl4", 170), InInt("nTipoTempl"), InText("cNumDedo", 3), InOutText("cNivel", 3),
     InText("cTempl5", 170), InText("cTempl6", 170)}};
// Only four templates, with cNivel last.
inline constexpr CallSpec sqlatualiza_sagem_digital{
    "sqlatualiza_sagem_digital",
    "nRetorno",
    {InText("cMatric", 15), InText("cTempl1", 170), InText("cTempl2", 170), InText("cTempl3", 170),
     InText("cTempl4", 170), InInt("nTipoTempl"), InText("cNumDedo", 3), InOutText("cNivel", 3)}};
// Here cTempl5 comes before nTipoTempl, whereas sqlatualiza_veri_digital_tcp passes it last; the
// order has to match the block.
inline constexpr CallSpec sqlatualiza_kvr1_digital{
    "sqlatualiza_kvr1_digital",
    "nRetorno",
    {InText("cMatric", 15), InText("cTempl1", 170), InText("cTempl2", 170), InText("cTempl3", 170),
     InText("cTempl4", 170), InText("cTempl5", 170), InInt("nTipoTempl"), InText("cNumDedo", 3),
     InOutText("cNivel", 3)}};
// Both level queries share one shape: a 15-character matricula in and a 3-character cNiv out.
inline constexpr CallSpec sqlident_niv_template_tcp{
    "sqlident_niv_template_tcp", "Retorno", {InText("cMatric", 15), OutText("cNiv", 3)}};
// Same binds as sqlident_niv_template_tcp; only the function name differs.
inline constexpr CallSpec sqlident_veri_niv_template_tcp{
    "sqlident_veri_niv_template_tcp", "Retorno", {InText("cMatric", 15), OutText("cNiv", 3)}};
// The value is named nRetMens, and the message is 35 characters.
inline constexpr CallSpec sqlver_mensagem{
    "sqlver_mensagem", "nRetMens", {InText("cMatric", 13), OutText("cMens", 35)}};
// cStatus is 2 characters in both list calls; the address bind is spelled cEndip in both.
inline constexpr CallSpec sqlload_listadig2{
    "sqlload_listadig2",
    "Ret",
    {InText("cMatric", 15), InText("cEndip", 20), InText("cStatus", 2)}};
// The same as sqlload_listadig2 without the matricula.
inline constexpr CallSpec sqlfim_ldig{
    "sqlfim_ldig", "Ret", {InText("cEndip", 20), InText("cStatus", 2)}};
// No binds and no named value, so nothing passes in or out through binds.
inline constexpr CallSpec p_gerdigital2{"p_gerdigital2", nullptr, {}};

// The template query, by family.
inline constexpr CallSpec sqlcon_handkey_tcp2{
    "sqlcon_handkey_tcp2",
    "RetSql",
    {InText("cMatric", 20), InText("cTipTerm", 3), OutText("cTemplTit1", 170)}};
// Each template output is 170 characters, the width the template writes take in; cNivAux is 4
// wide, against cNivel's 3.
inline constexpr CallSpec sqlcon_veri_digital_tcp7{
    "sqlcon_veri_digital_tcp7",
    "RetSql",
    {InText("cMatric", 20), InText("cTipTerm", 3), OutText("cTemplTit1", 170),
     OutText("cTemplTit2", 170), OutText("cTemplTit3", 170), OutText("cTemplTit4", 170),
     OutText("cTemplAlt1", 170), OutText("cTemplAlt2", 170), OutText("cTemplAlt3", 170),
     OutText("cTemplAlt4", 170), OutText("cTemplTit5", 170), OutText("cTemplAlt5", 170),
     OutText("cNivAux", 4), OutText("mensagem", 100)}};
// Same as sqlcon_veri_digital_tcp7 with a sixth titular and alternate template before cNivAux.
inline constexpr CallSpec sqlcon_omok_digital_tcp7{
    "sqlcon_omok_digital_tcp7",
    "RetSql",
    {InText("cMatric", 20), InText("cTipTerm", 3), OutText("cTemplTit1", 170),
     OutText("cTemplTit2", 170), OutText("cTemplTit3", 170), OutText("cTemplTit4", 170),
     OutText("cTemplAlt1", 170), OutText("cTemplAlt2", 170), OutText("cTemplAlt3", 170),
     OutText("cTemplAlt4", 170), OutText("cTemplTit5", 170), OutText("cTemplAlt5", 170),
     OutText("cTemplTit6", 170), OutText("cTemplAlt6", 170), OutText("cNivAux", 4),
     OutText("mensagem", 100)}};
// Same binds as sqlcon_omok_digital_tcp7; only the function name differs.
inline constexpr CallSpec sqlcon_sagem_digital4{
    "sqlcon_sagem_digital4",
    "RetSql",
    {InText("cMatric", 20), InText("cTipTerm", 3), OutText("cTemplTit1", 170),
     OutText("cTemplTit2", 170), OutText("cTemplTit3", 170), OutText("cTemplTit4", 170),
     OutText("cTemplAlt1", 170), OutText("cTemplAlt2", 170), OutText("cTemplAlt3", 170),
     OutText("cTemplAlt4", 170), OutText("cTemplTit5", 170), OutText("cTemplAlt5", 170),
     OutText("cTemplTit6", 170), OutText("cTemplAlt6", 170), OutText("cNivAux", 4),
     OutText("mensagem", 100)}};
// Like sqlcon_omok_digital_tcp7 but without cNivAux, so mensagem follows cTemplAlt6 directly.
inline constexpr CallSpec sqlcon_kvr1_digital{
    "sqlcon_kvr1_digital",
    "RetSql",
    {InText("cMatric", 20), InText("cTipTerm", 3), OutText("cTemplTit1", 170),
     OutText("cTemplTit2", 170), OutText("cTemplTit3", 170), OutText("cTemplTit4", 170),
     OutText("cTemplAlt1", 170), OutText("cTemplAlt2", 170), OutText("cTemplAlt3", 170),
     OutText("cTemplAlt4", 170), OutText("cTemplTit5", 170), OutText("cTemplAlt5", 170),
     OutText("cTemplTit6", 170), OutText("cTemplAlt6", 170), OutText("mensagem", 100)}};
// The value is named RetCoa; there are six 170-character cTemplCoa outputs.
inline constexpr CallSpec sqlcon_coacao_omok{
    "sqlcon_coacao_omok",
    "RetCoa",
    {InText("cMatric", 20), OutText("cTemplCoa1", 170), OutText("cTemplCoa2", 170),
     OutText("cTemplCoa3", 170), OutText("cTemplCoa4", 170), OutText("cTemplCoa5", 170),
     OutText("cTemplCoa6", 170)}};
// Four cTemplCoa outputs, against six for the omok and kvr1 forms.
inline constexpr CallSpec sqlcon_coacao_sagem{
    "sqlcon_coacao_sagem",
    "RetCoa",
    {InText("cMatric", 20), OutText("cTemplCoa1", 170), OutText("cTemplCoa2", 170),
     OutText("cTemplCoa3", 170), OutText("cTemplCoa4", 170)}};
// Same binds as sqlcon_coacao_omok.
inline constexpr CallSpec sqlcon_coacao_kvr1{
    "sqlcon_coacao_kvr1",
    "RetCoa",
    {InText("cMatric", 20), OutText("cTemplCoa1", 170), OutText("cTemplCoa2", 170),
     OutText("cTemplCoa3", 170), OutText("cTemplCoa4", 170), OutText("cTemplCoa5", 170),
     OutText("cTemplCoa6", 170)}};

// Every entry above, for the signature list and the table's checks.
inline constexpr const CallSpec* kAll[] = {
    &sqlcons_term_fer_tcp418,
    &sqlgrava_cp_novell_tcp,
    &sqlavisa_cpbb_novell_tcp,
    &sqlle_info_bloq,
    &sqlget_dh,
    &sqlfuso_horario_tcp2,
    &sqlnivel_geomoksag,
    &sqlcon_acesso8,
    &sqlat_tab_acesso2,
    &sqlat_tab_acesso_intj2,
    &sqlat_tab_datahora,
    &sqlproc_fer2,
    &sqlgrp_set_fx_tcp,
    &sqlcon_lista_negra,
    &sqlcon_sad_bloq,
    &sqllst_exc_sad,
    &sqlcon_tipo_bloq,
    &sqllst_exc_tipo,
    &sqlver_funcmat,
    &sqlver_matvei2,
    &sqlexiste_tabela,
    &sqlins_credlog,
    &sqllim_tempo_cred2,
    &sqlver_matnodar_tcp,
    &sqlcons_contplanta,
    &sqlver_lista_b_tcp,
    &sqlcons_benef2,
    &sqlat_tab_benef2,
    &sqlbloco_col_dam00_tcp,
    &sqlbloco_col_dam00_tcp_70,
    &sqlbloco_col_dam01_tcp,
    &sqlbloco_col_dam02_tcp,
    &sqlbloco_col_dam03_tcp,
    &sqlbloco_col_dev_tcp,
    &sqlbloco_pend_smart_tcp2,
    &sqlbloco_backup_smart_tcp2,
    &sqlalarme_nodar_tcp,
    &sqlentrada_nodar,
    &sqlsit_coletor,
    &sqller_atusmart2,
    &sqlins_expireatusmart,
    &sqlsm_atualizado,
    &sqlins_limpatusmart,
    &sqlat_dados_smart,
    &sqller_atupendon2,
    &sqlins_pendon007,
    &sqlatu_atupendon,
    &sqlproc_matmens,
    &sqlolha_alarme_tcp,
    &sqlolha_overwrite,
    &sqller_pendon003,
    &sqller_pendon004,
    &sqller_pendon005,
    &sqller_comldig2,
    &sqlatu_pendon002_off,
    &sqlatu2_pendon002,
    &sqlatu_pendon002_lpz,
    &sqlatu_pendon002_onoff,
    &sqlatu_geral2,
    &sqlapl_recarga,
    &sqlatu_forcdat07,
    &sqlapl_dig002,
    &sqlatualiza_handkey_digital,
    &sqlatualiza_veri_digital_tcp,
    &sqlatualiza_geomok_digital3,
    &sqlatualiza_sagem_digital,
    &sqlatualiza_kvr1_digital,
    &sqlident_niv_template_tcp,
    &sqlident_veri_niv_template_tcp,
    &sqlver_mensagem,
    &sqlload_listadig2,
    &sqlfim_ldig,
    &p_gerdigital2,
    &sqlcon_handkey_tcp2,
    &sqlcon_veri_digital_tcp7,
    &sqlcon_omok_digital_tcp7,
    &sqlcon_sagem_digital4,
    &sqlcon_kvr1_digital,
    &sqlcon_coacao_omok,
    &sqlcon_coacao_sagem,
    &sqlcon_coacao_kvr1,
};

}  // namespace vonel::calls
