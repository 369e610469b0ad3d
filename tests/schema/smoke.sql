-- Smoke test of the reference database: every stored function of the server's catalogue
-- runs on the demo data and answers as the server expects. Run as the superuser on a
-- freshly loaded database (schema_smoke.sh), which also sets rows up directly; the rights
-- of the login roles have tests of their own (schema_db_tests). Any failed check stops
-- the script.
\set ON_ERROR_STOP 1
SET client_min_messages = warning;

CREATE FUNCTION pg_temp.chk(p_ok boolean, p_what text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  IF p_ok IS NOT TRUE THEN
    RAISE EXCEPTION 'FAILED: %', p_what;
  END IF;
END $$;

-- Contract: every function of the catalogue exists with the agreed parameter modes and
-- types, in order (o OUT, i IN, b INOUT; I integer, B bigint, T text).
CREATE TEMP TABLE esperado (nome text, assinatura text);
INSERT INTO esperado VALUES
  ('sqlident_conex', 'iT oI'),
  ('sqlcons_term_fer_tcp418', 'oI iT iT oT'),
  ('sqlgrava_cp_novell_tcp', 'oI iT iT'),
  ('sqlavisa_cpbb_novell_tcp', 'oI iT'),
  ('sqlcon_acesso8', 'oI iT iT oT oT oT oT oT oT oT oT oT oT oT oT oT oT oT bT oT oT'),
  ('sqlat_tab_acesso2', 'oI iT iT'),
  ('sqlat_tab_acesso_intj2', 'oI iT iT iT'),
  ('sqlat_tab_datahora', 'oI iT'),
  ('sqlbloco_col_dam00_tcp', 'oI iT iI'),
  ('sqlbloco_col_dam01_tcp', 'oI iT iI'),
  ('sqlbloco_col_dam02_tcp', 'oI iT iI'),
  ('sqlbloco_col_dam03_tcp', 'oI iT iI'),
  ('sqlget_dh', 'oT'),
  ('sqlproc_fer2', 'oI iT iT oT'),
  ('sqlgrp_set_fx_tcp', 'oI iT iT oT'),
  ('sqlcon_lista_negra', 'oI iT oT'),
  ('sqlolha_alarme_tcp', 'oI bT oT'),
  ('sqlolha_overwrite', 'oI bT iB oT'),
  ('sqlver_lista_b_tcp', 'oI iT oT oT'),
  ('sqlcons_benef2', 'oI iT iT oT oT oT'),
  ('sqlat_tab_benef2', 'oI iT iT iT'),
  ('sqlbloco_col_dev_tcp', 'oI iT'),
  ('sqlalarme_nodar_tcp', 'oI iT oT'),
  ('sqlentrada_nodar', 'oI iI iT'),
  ('sqlatualiza_handkey_digital', 'oI iT iT bT'),
  ('sqlatualiza_veri_digital_tcp', 'oI iT iT iT iT iT iI iT bT iT'),
  ('sqlatualiza_geomok_digital3', 'oI iT iT iT iT iT iI iT bT iT iT'),
  ('sqlatualiza_sagem_digital', 'oI iT iT iT iT iT iI iT bT'),
  ('sqlatualiza_kvr1_digital', 'oI iT iT iT iT iT iT iI iT bT'),
  ('sqlident_niv_template_tcp', 'oI iT oT'),
  ('sqlident_veri_niv_template_tcp', 'oI iT oT'),
  ('sqlle_info_bloq', 'oI iT oT'),
  ('sqlcon_sad_bloq', 'oI iT iT oT'),
  ('sqllst_exc_sad', 'oI iT oT'),
  ('sqlcon_tipo_bloq', 'oI iT iT oT'),
  ('sqllst_exc_tipo', 'oI iT oT'),
  ('sqlfuso_horario_tcp2', 'oI iT oT'),
  ('sqlver_funcmat', 'oI iT iI'),
  ('sqller_atusmart2', 'oI iT oT oT oT'),
  ('sqlins_expireatusmart', 'oI iT'),
  ('sqlsm_atualizado', 'oI iT iB'),
  ('sqlins_limpatusmart', 'oI iT'),
  ('sqlat_dados_smart', 'oI iT iT iI iI'),
  ('sqlver_matvei2', 'oI iT iT oT oT'),
  ('sqlbloco_pend_smart_tcp2', 'oI iT iI iT'),
  ('sqlbloco_backup_smart_tcp2', 'oI iT'),
  ('sqlexiste_tabela', 'oI iT'),
  ('sqlins_credlog', 'oI iT iT iI'),
  ('sqllim_tempo_cred2', 'oI iT iT iI'),
  ('sqlver_mensagem', 'oI iT oT'),
  ('sqlsit_coletor', 'oI iT iT'),
  ('sqller_pendon003', 'oI iT oT oT oT'),
  ('sqller_pendon004', 'oI iT oT oT oT oT'),
  ('sqller_pendon005', 'oI iT oT oT oT'),
  ('sqlatu_pendon002_off', 'oI iT iB iT'),
  ('sqlatu2_pendon002', 'oI iT iB iT'),
  ('sqlatu_pendon002_lpz', 'oI iT iB iT iB'),
  ('sqlatu_pendon002_onoff', 'oI iT iB iT iB'),
  ('sqlatu_geral2', 'oI iT iT iT iT'),
  ('sqlapl_recarga', 'oI iT'),
  ('sqlatu_forcdat07', 'oI iT iT iT'),
  ('sqlapl_dig002', 'oI iT'),
  ('sqller_atupendon2', 'oI iT iT iT oT oT oT oT'),
  ('sqlins_pendon007', 'oI iT iT iT iB iB iT iT iT'),
  ('sqlatu_atupendon', 'oI iT iT iT iB iT iT iT'),
  ('sqlproc_matmens', 'oI iT oT'),
  ('sqlver_matnodar_tcp', 'oI iT iT iT oT oT'),
  ('sqlcons_contplanta', 'oI iT iT oT'),
  ('sqlnivel_geomoksag', 'oI iT iT iT oT'),
  ('sqller_comldig2', 'oI iT oT'),
  ('sqlload_listadig2', 'oI iT iT iT'),
  ('sqlfim_ldig', 'oI iT iT'),
  ('p_gerdigital2', ''),
  ('sqlcon_handkey_tcp2', 'oI iT iT oT'),
  ('sqlcon_veri_digital_tcp7', 'oI iT iT' || repeat(' oT', 12)),
  ('sqlcon_omok_digital_tcp7', 'oI iT iT' || repeat(' oT', 14)),
  ('sqlcon_sagem_digital4', 'oI iT iT' || repeat(' oT', 14)),
  ('sqlcon_kvr1_digital', 'oI iT iT' || repeat(' oT', 13)),
  ('sqlcon_coacao_omok', 'oI iT' || repeat(' oT', 6)),
  ('sqlcon_coacao_sagem', 'oI iT' || repeat(' oT', 4)),
  ('sqlcon_coacao_kvr1', 'oI iT' || repeat(' oT', 6));

CREATE TEMP VIEW real AS
SELECT p.proname AS nome, count(*) OVER (PARTITION BY p.proname) AS versoes,
       coalesce((SELECT string_agg(
                   CASE coalesce(p.proargmodes[k], 'i') WHEN 'o' THEN 'o' WHEN 'b' THEN 'b' ELSE 'i' END
                   || CASE t WHEN 'integer'::regtype THEN 'I' WHEN 'bigint'::regtype THEN 'B'
                             WHEN 'text'::regtype THEN 'T' ELSE '?' END, ' ' ORDER BY k)
                   FROM unnest(coalesce(p.proallargtypes, p.proargtypes::oid[]))
                        WITH ORDINALITY AS a(t, k)), '') AS assinatura
  FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace AND n.nspname = 'public';

SELECT pg_temp.chk(r.assinatura = e.assinatura AND r.versoes = 1,
                   format('signature of %s: %s, expected %s', e.nome, r.assinatura, e.assinatura))
  FROM esperado e LEFT JOIN real r USING (nome);

-- The scanner's five cursor texts, sent as they stand, run on an idle site.
select end_ip  from cp_nb where ((st='1' and BLUEB='00') and NODAR='00') order by end_ip            ;
select end_ip  from pend_on002on where status='1' order by end_ip            ;
select end_ip  from pend_on002off where status_off='1' order by end_ip            ;
select end_ip  from pend_on002lpz where status_lpz='1' order by end_ip            ;
select end_ip  from dig002 where status='1' order by end_ip            ;
SELECT pg_temp.chk((SELECT count(*) FROM cp_nb) = 0 AND (SELECT count(*) FROM dig002) = 0,
                   'demo site starts without pending work');

SELECT pg_temp.chk(retorno = pg_backend_pid(), 'sqlident_conex') FROM sqlident_conex('NODAR');

-- Consultation: every demo person gives a complete record; positions by rule.
SELECT pg_temp.chk(count(*) = (SELECT count(*) FROM pessoa),
                   'sqlcon_acesso8 answers 1 with 18 non-NULL outputs and a 519-character record for every person')
  FROM pessoa p, sqlcon_acesso8(p.matricula, '3', NULL) r
 WHERE r.retsql = 1 AND num_nulls(r.*) = 0 AND length(r.registro) = 519
   AND length(r.regisnovo) = 26 AND length(r.regisha) = 72 AND length(r.cposic) = 25
   AND r.cfxadom || r.cfxaseg || r.cfxater || r.cfxaqua || r.cfxaqui || r.cfxasex || r.cfxasab
       || r.cfxaref ~ '^[0-9]+$'
   AND length(r.cfxadom || r.cfxaseg || r.cfxater || r.cfxaqua || r.cfxaqui || r.cfxasex
              || r.cfxasab || r.cfxaref) = 448
   AND r.cfxa1 || r.cfxa2 || r.cfxa3 || r.cfxa4 || r.cfxa5 || r.cfxa6 ~ '^[0-9]{48}$';

DO $$
DECLARE
  r record;
  g text;  -- the record as 0-based positions: substr(g, pos + 1, len)
BEGIN
  SELECT * INTO r FROM sqlcon_acesso8('000100000098', '3', 'x');
  PERFORM pg_temp.chk(r.retsql = -2 AND r.registro IS NULL AND r.cposic IS NULL,
                      'unknown credential: -2 and no record');

  SELECT * INTO r FROM sqlcon_acesso8('000100000001', '3', NULL);
  g := r.registro;
  PERFORM pg_temp.chk(substr(g, 1, 12) = '000100000001' AND substr(g, 13, 3) = '001',
                      'matrícula and weekday group at 0 and 12');
  PERFORM pg_temp.chk(substr(g, 16, 6) = 'ABCDEG' AND aux_senha_clara(substr(g, 16, 6)) = '000001',
                      'scrambled PIN at 15-20');
  PERFORM pg_temp.chk(substr(g, 22, 1) = '1' AND substr(g, 23, 1) = '0' AND substr(g, 24, 2) = '99',
                      'card kind, status, position');
  PERFORM pg_temp.chk(substr(g, 228, 10) = '3112492359', 'no validity end gives 3112492359');
  PERFORM pg_temp.chk(substr(g, 394, 10) = repeat(' ', 10), 'no interval passage gives blanks');
  PERFORM pg_temp.chk(substr(g, 494, 9) = '001110000', 'switches at 493-501');
  PERFORM pg_temp.chk(r.cfxadom = rpad('00002359', 56, '0') AND r.cfxa2 = '11001400'
                      AND r.cfxaref = repeat('11001400', 7), 'band texts of group 001');
  PERFORM pg_temp.chk(r.regisha = '000100000001' || repeat('0', 48) || '010106000000',
                      'empty RegisHA: zeros, anti-double 010106000000');

  SELECT * INTO r FROM sqlcon_acesso8('000100000002', '3', NULL);
  PERFORM pg_temp.chk(r.cfxadom = repeat('0', 56)
                      AND r.cfxaseg = rpad('0700120013001900', 56, '0')
                      AND r.cfxasab = rpad('08001200', 56, '0'), 'administrative bands by weekday');
  SELECT * INTO r FROM sqlcon_acesso8('000100000003', '3', NULL);
  PERFORM pg_temp.chk(left(r.cfxaqua, 8) = '22000600', 'night band crossing midnight');

  SELECT * INTO r FROM sqlcon_acesso8('000100000004', '3', NULL);
  PERFORM pg_temp.chk(aux_ts(substr(r.registro, 228, 10)) < localtimestamp, 'expired validity');

  SELECT * INTO r FROM sqlcon_acesso8('000150000009', '3', NULL);
  PERFORM pg_temp.chk(substr(r.registro, 23, 1) = '4' AND substr(r.registro, 404, 12) = '000100000008'
                      AND aux_ts(substr(r.registro, 228, 10)) > localtimestamp,
                      'substitute card: status 4, holder at 403-414, valid');

  SELECT * INTO r FROM sqlcon_acesso8('000100000012', '3', NULL);
  PERFORM pg_temp.chk(substr(r.registro, 306, 12) = to_char(current_date - 1, 'DDMMYY')
                      || to_char(current_date + 30, 'DDMMYY')
                      AND substr(r.registro, 495, 1) = '1' AND substr(r.registro, 499, 1) = '1',
                      'restriction period and flags');

  SELECT * INTO r FROM sqlcon_acesso8('000100000015', '3', NULL);
  g := substr(r.registro, 416, 69);
  PERFORM pg_temp.chk(substr(g, 1, 3) = '003' AND substr(g, 24, 3) = '001'
                      AND substr(g, 47, 23) = repeat('0', 23)
                      AND aux_ts(substr(g, 27, 10)) < localtimestamp
                      AND aux_ts(substr(g, 37, 10)) > localtimestamp, 'auxiliary groups');
  PERFORM pg_temp.chk(substr(r.registro, 485, 9) = '004004004', 'weekend and holiday groups');

  SELECT * INTO r FROM sqlcon_acesso8('000100000018', '3', NULL);
  PERFORM pg_temp.chk(substr(r.registro, 318, 40) = rpad('BEM-VINDA, PAULA', 32) || '99999900',
                      'message of every day');
  SELECT * INTO r FROM sqlcon_acesso8('000100000019', '3', NULL);
  PERFORM pg_temp.chk(substr(r.registro, 350, 8) = to_char(current_date, 'DDMMYY') || '02',
                      'message of today with counter 02');

  SELECT * INTO r FROM sqlcon_acesso8('000100000022', '3', NULL);
  PERFORM pg_temp.chk(substr(r.registro, 358, 2) = '02' AND substr(r.registro, 364, 2) = '02'
                      AND substr(r.registro, 370, 2) = '01' AND substr(r.registro, 376, 2) = '00'
                      AND substr(r.registro, 500, 1) = '1', 'interval credits and credit mode');

  SELECT * INTO r FROM sqlcon_acesso8('000100000029', '3', NULL);
  PERFORM pg_temp.chk(substr(r.registro, 502, 1) = '1' AND substr(r.registro, 513, 7) = '6601010'
                      AND aux_ts(substr(r.registro, 503, 10)) < localtimestamp,
                      'work-day rest rule parameters');

  SELECT * INTO r FROM sqlcon_acesso8('000100000039', '3', NULL);
  PERFORM pg_temp.chk(r.regisnovo = '000100000039' || '00' || '0' || '1.5' || '030' || '1'
                      || '480' || '1', 'Regisnovo of the meal-interval and work-day rules');
  PERFORM pg_temp.chk(aux_ts(substr(r.regisha, 37, 12)) < localtimestamp, 'work-day start in RegisHA');

  SELECT * INTO r FROM sqlcon_acesso8('000100000037', '3', NULL);
  PERFORM pg_temp.chk(substr(r.registro, 23, 1) = '2' AND substr(r.regisnovo, 15, 1) = '2',
                      'away, biometric category');
END $$;

-- The server reads the record by byte position and keeps cPosic in 25 bytes: texts that
-- people type (message, position text) come as plain ASCII, accented letters without
-- their accents, so that no position after them moves.
DO $$
DECLARE
  r record;
  s text;
BEGIN
  UPDATE pessoa SET mensagem = 'ATENÇÃO: CRACHÁ NA PORTARIA', mensagem_data = '999999',
                    mensagem_contador = 3, posic = 'ÁREA DE CARGA, PORTÃO SUL'
   WHERE matricula = '000100000021';
  SELECT * INTO r FROM sqlcon_acesso8('000100000021', '3', NULL);
  PERFORM pg_temp.chk(octet_length(r.registro) = 519 AND octet_length(r.cposic) = 25,
                      'record and position text are 519 and 25 bytes');
  PERFORM pg_temp.chk(substr(r.registro, 318, 40) = rpad('ATENCAO: CRACHA NA PORTARIA', 32) || '99999903',
                      'message without accents, message date and counter in place');
  PERFORM pg_temp.chk(r.cposic = 'AREA DE CARGA, PORTAO SUL', 'position text without accents');
  -- Written back unchanged, the position text keeps its accents; a new one replaces it.
  s := '000100000021' || '0' || '99' || '001' || '000000' || '0000' || repeat(' ', 15) || '0'
       || '0000000000' || '03' || repeat('0', 12) || repeat(' ', 10) || '001';
  PERFORM sqlat_tab_acesso_intj2(s, r.cposic, NULL);
  PERFORM pg_temp.chk((SELECT posic FROM pessoa WHERE matricula = '000100000021')
                      = 'ÁREA DE CARGA, PORTÃO SUL', 'position text written back unchanged');
  PERFORM sqlat_tab_acesso_intj2(s, 'SALA 4', NULL);
  PERFORM pg_temp.chk((SELECT posic FROM pessoa WHERE matricula = '000100000021') = 'SALA 4',
                      'position text replaced');
  UPDATE pessoa SET mensagem = '', mensagem_data = '000000', mensagem_contador = 0, posic = ''
   WHERE matricula = '000100000021';
END $$;

-- Write-backs of the access record.
DO $$
DECLARE
  r record;
  s text;
  v_ret integer;
BEGIN
  -- 81-character summary: matrícula, status, position, group used, last passage, terminal,
  -- meal flag, meal key, message counter, six credits, interval passage, plant.
  s := '000100000022' || '0' || '05' || '001' || '171226' || '0930' || '127.000.000.013'
       || '1' || '1712261100' || '03' || '010203040506' || '1712260930' || '001';
  PERFORM pg_temp.chk(length(s) = 81, 'summary length');
  SELECT retorno INTO v_ret FROM sqlat_tab_acesso_intj2(s, 'SALA 3',
    '171226110000' || repeat('0', 12) || '171226080000' || '000000000000' || '171226093000');
  PERFORM pg_temp.chk(v_ret = 0, 'sqlat_tab_acesso_intj2 writes');
  SELECT * INTO r FROM sqlcon_acesso8('000100000022', '3', NULL);
  PERFORM pg_temp.chk(substr(r.registro, 24, 5) = '05001' AND substr(r.registro, 238, 25) = '1712260930127.000.000.013'
                      AND substr(r.registro, 264, 11) = '11712261100' AND substr(r.registro, 356, 2) = '03'
                      AND substr(r.registro, 358, 2) || substr(r.registro, 364, 2) || substr(r.registro, 370, 2)
                          || substr(r.registro, 376, 2) || substr(r.registro, 382, 2) || substr(r.registro, 388, 2)
                          = '010203040506'
                      AND substr(r.registro, 394, 10) = '1712260930' AND substr(r.registro, 29, 3) = '001',
                      'summary fields read back');
  PERFORM pg_temp.chk(r.cposic = rpad('SALA 3', 25)
                      AND r.regisha = '000100000022171226110000' || repeat('0', 12)
                          || '171226080000000000000000171226093000', 'position text and RegisHA read back');

  PERFORM pg_temp.chk((SELECT retorno FROM sqlat_tab_acesso_intj2('000100000098' || substr(s, 13), '', NULL)) = -2,
                      'unknown credential: -2');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlat_tab_acesso_intj2(left(s, 40), '', NULL)) = -1,
                      'short summary: -1');
  -- Bad fields keep the stored values.
  SELECT retorno INTO v_ret FROM sqlat_tab_acesso2(overlay(overlay(s PLACING 'X' FROM 13) PLACING '999999' FROM 19), NULL);
  PERFORM pg_temp.chk(v_ret = 0, 'sqlat_tab_acesso2 writes');
  SELECT * INTO r FROM sqlcon_acesso8('000100000022', '3', NULL);
  PERFORM pg_temp.chk(substr(r.registro, 23, 1) = '0' AND substr(r.registro, 238, 10) = '1712260930'
                      AND r.cposic = rpad('SALA 3', 25), 'unreadable fields keep their values');

  SELECT retorno INTO v_ret FROM sqlat_tab_datahora('000100000022' || repeat('0', 48) || '181226070000');
  PERFORM pg_temp.chk(v_ret = 0, 'sqlat_tab_datahora writes');
  PERFORM pg_temp.chk((SELECT regisha FROM sqlcon_acesso8('000100000022', '3', NULL))
                      = '000100000022' || repeat('0', 48) || '181226070000', 'RegisHA replaced');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlat_tab_datahora(repeat('0', 60))) = -1, 'RegisHA without matrícula: -1');

  -- Smart-card write-back: flags 1 (last passage) and 2 (interval passage, credits of interval 2).
  -- The status digit of the record is not the person's: it stays as the operators set it.
  s := '000100000030' || '03' || '000' || '191226' || '1015' || '127.000.000.020' || '07' || '09'
       || '1912261015' || '1' || '001';
  PERFORM pg_temp.chk(length(s) = 60, 'smart summary length');
  SELECT retorno INTO v_ret FROM sqlat_dados_smart(s, repeat('0', 24) || '191226080000191226170000' || repeat('0', 12), 2, 7);
  PERFORM pg_temp.chk(v_ret = 0, 'sqlat_dados_smart writes');
  SELECT * INTO r FROM pessoa WHERE matricula = '000100000030';
  PERFORM pg_temp.chk(r.posicao = '03' AND r.status = '0' AND r.mensagem_contador = 7 AND r.credito2 = 9
                      AND r.ult_terminal = '127.000.000.020'
                      AND r.ult_passagem = timestamp '2026-12-19 10:15'
                      AND r.ult_passagem_intervalo = timestamp '2026-12-19 10:15'
                      AND r.jornada_inicio = timestamp '2026-12-19 08:00'
                      AND r.jornada_fim = timestamp '2026-12-19 17:00', 'smart-card fields stored');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlat_dados_smart('000100000098' || substr(s, 13), NULL, 0, 1)) = -2,
                      'smart write-back of an unknown credential: -2');
  -- Bernardo's visitor card (kind 4, position 500 '1') leaving to zone 00 is collected.
  PERFORM sqlat_dados_smart(overlay(overlay(s PLACING '00' FROM 13) PLACING '1020' FROM 24), NULL, 0, 1);
  PERFORM pg_temp.chk((SELECT posicao || status FROM pessoa WHERE matricula = '000100000030') = '001',
                      'smart write-back: visitor card collected at the exit');
END $$;

-- Terminals, holidays, groups, clocks.
DO $$
DECLARE
  r record;
  natal text := '2512' || to_char(current_date, 'YY');
BEGIN
  SELECT * INTO r FROM sqlcons_term_fer_tcp418('127.000.000.014', '000000');
  PERFORM pg_temp.chk(r.retorno = 1 AND r.cbuf = '5001000101000000000000000', 'terminal record by position');
  SELECT * INTO r FROM sqlcons_term_fer_tcp418('127.0.0.12', natal);
  PERFORM pg_temp.chk(r.retorno = 2 AND r.cbuf = '3001400100000000000000000', 'holiday, short address form');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlcons_term_fer_tcp418('127.000.000.011', '1306' || right(natal, 2))) = 2,
                      'plant holiday');
  SELECT * INTO r FROM sqlcons_term_fer_tcp418('010.001.020.005', natal);
  PERFORM pg_temp.chk(r.retorno = -2 AND r.cbuf IS NULL, 'unknown terminal');

  SELECT * INTO r FROM sqlproc_fer2(natal, '001');
  PERFORM pg_temp.chk(r.ret = 1 AND r.mens = 'Natal', 'sqlproc_fer2: national holiday');
  PERFORM pg_temp.chk((SELECT ret FROM sqlproc_fer2('1306' || right(natal, 2), '002')) = 0
                      AND (SELECT ret FROM sqlproc_fer2('1306' || right(natal, 2), '001')) = 1
                      AND (SELECT ret FROM sqlproc_fer2('320126', '001')) = 0, 'sqlproc_fer2: plant and bad date');

  SELECT * INTO r FROM sqlgrp_set_fx_tcp('127.000.000.011', '001');
  PERFORM pg_temp.chk(r.retorno = 1 AND r.cfaixa = rpad('00002359', 56, '0'), 'group 001 at the gate');
  SELECT * INTO r FROM sqlgrp_set_fx_tcp('127.000.000.011', '004');
  PERFORM pg_temp.chk(r.retorno = -2 AND r.cfaixa = repeat('0', 56), 'group 004 refused at the gate');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlgrp_set_fx_tcp('127.000.000.012', '004')) = 4
                      AND (SELECT retorno FROM sqlgrp_set_fx_tcp('127.000.000.012', '000')) = -2,
                      'group 004 at its terminal, no group 000');

  SELECT * INTO r FROM sqlfuso_horario_tcp2('127.000.000.011');
  PERFORM pg_temp.chk(r.nretorno = 0 AND r.cdata ~ '^[0-3][0-9]/[01][0-9]/[0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-5][0-9]0[1-7]$'
                      AND left(r.cdata, 10) = to_char(localtimestamp, 'DD/MM/YYYY'), 'terminal clock text');
  UPDATE terminal SET fuso = 'Asia/Tokyo' WHERE end_ip = '127.000.000.019';
  SELECT * INTO r FROM sqlfuso_horario_tcp2('127.000.000.019');
  PERFORM pg_temp.chk(abs(extract(epoch FROM to_timestamp(left(r.cdata, 19), 'DD/MM/YYYY HH24:MI:SS')::timestamp
                          - (now() AT TIME ZONE 'Asia/Tokyo'))) < 120, 'terminal time zone');
  SELECT * INTO r FROM sqlget_dh();
  PERFORM pg_temp.chk(r.data ~ '^[0-9]{12}0[1-7]$' AND aux_ts(left(r.data, 12)) IS NOT NULL
                      AND abs(extract(epoch FROM aux_ts(left(r.data, 12)) - localtimestamp)) < 120,
                      'sqlget_dh: DDMMYYhhmmss and weekday');

  SELECT * INTO r FROM sqlnivel_geomoksag('127.000.000.012', '00', '00');
  PERFORM pg_temp.chk(r.retorno = 1 AND r.cbio = '40', 'biometric level of an omok terminal');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlnivel_geomoksag('127.000.000.011', '00', '00')) = 0
                      AND (SELECT retorno FROM sqlnivel_geomoksag('127.000.000.099', '00', '00')) = -2,
                      'level: no biometrics, unknown');

  SELECT * INTO r FROM sqlver_lista_b_tcp('127.000.000.014');
  PERFORM pg_temp.chk(r.retorno = 1 AND r.clst = 'Beneficio' AND r.cind = '24', 'benefit table of terminal 014');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlver_lista_b_tcp('127.000.000.011')) = 0, 'no benefit table');
END $$;

-- Blocking lists and the black/white list.
DO $$
DECLARE
  r record;
BEGIN
  PERFORM pg_temp.chk((SELECT row(retorno, registro)::text FROM sqlle_info_bloq('SAD')) = '(1,014)'
                      AND (SELECT row(retorno, registro)::text FROM sqlle_info_bloq('TIPO')) = '(1,051)'
                      AND (SELECT retorno FROM sqlle_info_bloq('XYZ')) = 0, 'blocking field descriptions');
  SELECT * INTO r FROM sqlcon_sad_bloq('0009', '4');
  PERFORM pg_temp.chk(r.retorno = 1 AND r.mensagem = 'UNIDADE 0009 BLOQUEADA', 'SAD blocked');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlcon_sad_bloq('0001', '4')) = 0
                      AND (SELECT retorno FROM sqlcon_sad_bloq('0002', '4')) = -2, 'SAD not blocked, unknown');
  PERFORM pg_temp.chk((SELECT retorno FROM sqllst_exc_sad('000900000034')) = 0
                      AND (SELECT retorno FROM sqllst_exc_sad('000900000033')) = -2, 'SAD exceptions');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlcon_tipo_bloq('7', '1')) = 1
                      AND (SELECT retorno FROM sqlcon_tipo_bloq('0', '1')) = 0
                      AND (SELECT retorno FROM sqlcon_tipo_bloq('9', '1')) = -2
                      AND (SELECT retorno FROM sqllst_exc_tipo('000170000035')) = -2, 'TIPO list');
  SELECT * INTO r FROM sqlcon_lista_negra('000100000099');
  PERFORM pg_temp.chk(r.retorno = 0 AND r.mensagem = 'VISITANTE AUTORIZADO', 'listed credential');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlcon_lista_negra('000100000098')) = -2, 'credential not listed');
END $$;

-- People: functions, vehicles, plant validity, credential x terminal, messages.
DO $$
DECLARE
  r record;
BEGIN
  PERFORM pg_temp.chk((SELECT nretorno FROM sqlver_funcmat('000100000021', 48)) = 1
                      AND (SELECT nretorno FROM sqlver_funcmat('000100000021', 2)) = 0, 'functions');
  SELECT * INTO r FROM sqlver_matvei2('000100000020', '0A1B2C3D4E5F');
  PERFORM pg_temp.chk(r.ret = 1 AND aux_ts(r.cvalidade) > localtimestamp AND r.cbloqvei = '0', 'valid vehicle');
  SELECT * INTO r FROM sqlver_matvei2('000100000020', '0a1b2c3d4e60');
  PERFORM pg_temp.chk(r.ret = 1 AND r.cvalidade = '3112492359' AND r.cbloqvei = '1', 'blocked vehicle');
  SELECT * INTO r FROM sqlver_matvei2('000100000020', '0A1B2C3D4E61');
  PERFORM pg_temp.chk(r.ret = 1 AND aux_ts(r.cvalidade) < localtimestamp, 'expired vehicle');
  PERFORM pg_temp.chk((SELECT ret FROM sqlver_matvei2('000100000001', '0A1B2C3D4E5F')) = 0, 'vehicle of another person');

  SELECT * INTO r FROM sqlcons_contplanta('000100000032', '001');
  PERFORM pg_temp.chk(r.retorno = 1 AND aux_ts(r.cdatahorav) < localtimestamp, 'plant validity expired');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlcons_contplanta('000100000001', '001')) = 0, 'no plant validity');

  PERFORM pg_temp.chk((SELECT nretorno FROM sqlexiste_tabela('CREDLOG')) = 1
                      AND (SELECT nretorno FROM sqlexiste_tabela('MATNODAR')) = 1
                      AND (SELECT nretorno FROM sqlexiste_tabela('NAOEXISTE')) = 0
                      AND (SELECT nretorno FROM sqlexiste_tabela('credlog; drop table credlog')) = 0,
                      'sqlexiste_tabela');
  SELECT * INTO r FROM sqlver_matnodar_tcp('000100000036', '127.000.000.011', '82');
  PERFORM pg_temp.chk(r.nretorno = 1 AND r.cfaixa = rpad('07001900', 56, '0') AND r.claces = '077',
                      'credential x terminal bands');
  PERFORM pg_temp.chk((SELECT nretorno FROM sqlver_matnodar_tcp('000100000036', '127.000.000.012', '11')) = 0,
                      'no credential x terminal bands elsewhere');

  SELECT * INTO r FROM sqlproc_matmens('000100000040');
  PERFORM pg_temp.chk(r.ret = 1 AND r.cmensagem = rpad('RETIRAR CRACHA NA PORTARIA', 32), 'message of today');
  PERFORM pg_temp.chk((SELECT ret FROM sqlproc_matmens('000100000001')) = 0, 'no message');
  SELECT * INTO r FROM sqlver_mensagem('000100000040');
  PERFORM pg_temp.chk(r.nretmens = 1 AND r.cmens = rpad('RETIRAR CRACHA NA PORTARIA', 32), 'sqlver_mensagem');
END $$;

-- Benefits, credit log, debtors.
DO $$
DECLARE
  r record;
BEGIN
  SELECT * INTO r FROM sqlcons_benef2('24', '000100000023');
  PERFORM pg_temp.chk(r.retorno = 1 AND r.ccreditos = '01' AND length(r.cposic) = 25, 'one credit left');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlat_tab_benef2('24', '00010000002300', 'REFEITORIO')) = 0,
                      'last credit spent');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlat_tab_benef2('24', '00010000002300', 'REFEITORIO')) = -2,
                      'no credit left to spend');
  SELECT * INTO r FROM sqlcons_benef2('24', '000100000023');
  PERFORM pg_temp.chk(r.retorno = -3 AND r.ccreditos = '00' AND r.cposic = rpad('REFEITORIO', 25),
                      'credit exhausted');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlcons_benef2('24', '000100000098')) = -2
                      AND (SELECT ccreditos FROM sqlcons_benef2('24', '000100000098')) IS NULL, 'not in the table');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlat_tab_benef2('24', '00010000009801', '')) = -2
                      AND (SELECT retorno FROM sqlat_tab_benef2('24', '000100000023XX', '')) = -1,
                      'benefit write-back: unknown, malformed');
  PERFORM pg_temp.chk((SELECT count(*) FROM beneficio_log WHERE matricula = '000100000023'
                        AND creditos_antes = 1 AND creditos = 0) = 1, 'benefit log');

  PERFORM pg_temp.chk((SELECT nretorno FROM sqlins_credlog('000100000023', '2026121712300A', 1)) = 0, 'credit logged');
  PERFORM pg_temp.chk((SELECT nretorno FROM sqlins_credlog('000100000023', '2026121712300A', 1)) = 1, 'duplicate credit use');
  PERFORM pg_temp.chk((SELECT nretorno FROM sqlins_credlog('000100000023', '2026121712300A', 0)) = 0, 'other kind');
  PERFORM pg_temp.chk((SELECT nretorno FROM sqlins_credlog('000100000023', '2026133112300A', 1)) = -1, 'bad date');
  PERFORM pg_temp.chk((SELECT evento FROM credlog WHERE tipo = 1) = '0A', 'event code kept');
  PERFORM pg_temp.chk((SELECT nretorno FROM sqllim_tempo_cred2('000100000023', '1712261240', 1)) = 0
                      AND (SELECT nretorno FROM sqllim_tempo_cred2('000100000023', '1712261301', 1)) = 1
                      AND (SELECT nretorno FROM sqllim_tempo_cred2('000100000001', '1712261240', 1)) = 1,
                      'credit-time limit of 30 minutes');

  PERFORM pg_temp.chk((SELECT ret FROM sqlbloco_col_dev_tcp(
                         '7' || '000100000024' || '171226' || '1215' || '99' || '127.000.000.014'
                         || rpad('Beneficio', 15) || '1' || E'\r')) = 0, 'debtor with length byte');
  PERFORM pg_temp.chk((SELECT ret FROM sqlbloco_col_dev_tcp(
                         '000100000022' || '171226' || '2330' || 'FA' || '127.000.000.013'
                         || repeat(' ', 15) || '4')) = 0, 'debtor without length byte');
  PERFORM pg_temp.chk((SELECT count(*) FROM devedor
                        WHERE (matricula, dt_passagem, evento, end_ip, coalesce(beneficio, '-'), tipo)
                              IN (('000100000024', timestamp '2026-12-17 12:15', '99', '127.000.000.014', 'Beneficio', '1'),
                                  ('000100000022', timestamp '2026-12-17 23:30', 'FA', '127.000.000.013', '-', '4'))) = 2,
                      'debtor fields');
END $$;

-- Passage log and collected records.
DO $$
DECLARE
  base text := '000100000029' || '171226' || '1800' || '99' || '01' || '1' || '127.000.000.011' || '00' || '1';
  r record;
BEGIN
  PERFORM pg_temp.chk(length(base) = 45, 'passage record length');
  PERFORM pg_temp.chk((SELECT ret FROM sqlbloco_col_dam00_tcp(base, 1)) = 0, 'dam00');
  PERFORM pg_temp.chk((SELECT ret FROM sqlbloco_col_dam01_tcp(
                         overlay(base PLACING '0' FROM 27) || rpad('0A1B2C3D4E5F', 15), 2)) = 0, 'dam01');
  PERFORM pg_temp.chk((SELECT ret FROM sqlbloco_col_dam02_tcp(
                         base || repeat(' ', 15) || '23.456' || '4612.34' || '2311.45' || '07', 3)) = 0, 'dam02');
  PERFORM pg_temp.chk((SELECT ret FROM sqlbloco_col_dam03_tcp(chr(45) || overlay(base PLACING '0' FROM 45), 1)) = 0,
                      'dam03 with a length byte in front');
  PERFORM pg_temp.chk((SELECT ret FROM sqlbloco_col_dam00_tcp('LIXO', 1)) = 0, 'unreadable record kept');
  PERFORM pg_temp.chk((SELECT count(*) FROM passagem) = 5
                      AND (SELECT count(*) FROM passagem WHERE matricula = '000100000029'
                           AND dt_passagem = timestamp '2026-12-17 18:00' AND end_ip = '127.000.000.011'
                           AND cod_acesso = 1 AND dt_chegada IS NOT NULL) = 4, 'every record kept with its arrival time');
  SELECT * INTO r FROM passagem WHERE origem = 'dam02';
  PERFORM pg_temp.chk(r.ntipo = 3 AND r.coordenadas = '23.4564612.342311.4507' AND r.ident_extra IS NULL, 'coordinates');
  SELECT * INTO r FROM passagem WHERE origem = 'dam03';
  PERFORM pg_temp.chk(r.marca = '0' AND r.sentido = '1' AND r.registro LIKE '-%', 'dam03 fields');
  PERFORM pg_temp.chk((SELECT ident_extra FROM passagem WHERE origem = 'dam01') = '0A1B2C3D4E5F', 'extra identifier');
  -- An extra identifier and a plate: the plate has its own field after the coordinates,
  -- with or without the length byte (97, the letter a) in front.
  PERFORM pg_temp.chk((SELECT ret FROM sqlbloco_col_dam00_tcp(
                         overlay(base PLACING '000100000098' FROM 1) || rpad('0A1B2C3D4E5F', 15)
                         || repeat(' ', 22) || rpad('ABC1D23', 15), 3)) = 0, 'record with a plate');
  PERFORM pg_temp.chk((SELECT ret FROM sqlbloco_col_dam00_tcp(
                         chr(97) || overlay(base PLACING '000100000099' FROM 1) || rpad('0A1B2C3D4E5F', 15)
                         || repeat(' ', 22) || rpad('ABC1D23', 15), 3)) = 0, 'record with a plate and its length');
  PERFORM pg_temp.chk((SELECT count(*) FROM passagem WHERE matricula IN ('000100000098', '000100000099')
                         AND ident_extra = '0A1B2C3D4E5F' AND coordenadas IS NULL AND placa = 'ABC1D23'
                         AND dt_passagem = timestamp '2026-12-17 18:00') = 2, 'plate field');
  PERFORM pg_temp.chk((SELECT ult_saida FROM pessoa WHERE matricula = '000100000029') = timestamp '2026-12-17 18:00'
                      OR (SELECT ult_saida FROM pessoa WHERE matricula = '000100000029') > timestamp '2026-12-17 18:00',
                      'released exit becomes the last exit');

  PERFORM pg_temp.chk((SELECT ret FROM sqlbloco_pend_smart_tcp2(
                         '0000000300' || '31121312000000' || '22' || rpad('NOME', 56), 1, '127.0.0.20')) = 0,
                      'pending smart-card record');
  PERFORM pg_temp.chk((SELECT end_ip || campo || valor FROM smart_pend_coletado) = '127.000.000.02022NOME',
                      'pending smart-card record fields');
  PERFORM pg_temp.chk((SELECT ret FROM sqlbloco_backup_smart_tcp2(
                         '000100000030' || '171226' || 'AABBCC' || '01' || '0' || '127.000.000.020'
                         || 'FF' || '00' || '010203' || '05' || rpad('0A1B2C3D4E5F', 15))) = 0,
                      'smart-card backup record');
  PERFORM pg_temp.chk((SELECT matricula || cod_acesso || end_ip FROM smart_backup) = '00010000003001127.000.000.020',
                      'smart-card backup record fields');
END $$;

-- Alarms, inputs, collectors, notices.
DO $$
DECLARE
  r record;
  st text;
BEGIN
  SELECT * INTO r FROM sqlalarme_nodar_tcp('127.000.000.011' || '57' || '1' || '1712261015' || '3');
  PERFORM pg_temp.chk(r.nretorno = 0 AND r.mensagem LIKE 'EMERGENCIA NA ENTRADA 3%', 'alarm');
  PERFORM pg_temp.chk((SELECT codigo || to_char(dt_alarme, 'DDMMYYHH24MI') FROM alarme) = '571712261015', 'alarm fields');

  PERFORM pg_temp.chk((SELECT nretorno FROM sqlentrada_nodar(2, '127.000.000.011' || '171226101500' || '0'
                         || repeat('0', 29) || '0' || repeat('1', 29))) = 0, 'input states');
  PERFORM pg_temp.chk((SELECT nretorno FROM sqlentrada_nodar(2, '127.000.000.012' || '171226101600' || '1'
                         || repeat('0', 29) || '1' || repeat('0', 29))) = 0, 'on-line state');
  PERFORM pg_temp.chk((SELECT online || to_char(dt_online, 'HH24MI') FROM terminal WHERE end_ip = '127.000.000.012') = '11016',
                      'on-line state kept with the terminal');
  BEGIN
    PERFORM sqlentrada_nodar(2, '127.000.000.011' || '171326101500' || '0' || repeat('0', 59));
    st := 'none';
  EXCEPTION WHEN OTHERS THEN
    st := SQLSTATE;
  END;
  PERFORM pg_temp.chk(st = '22008', 'bad date in an input record: date/time error, got ' || st);
  PERFORM pg_temp.chk((SELECT count(*) FROM entrada_estado) = 2, 'input records kept');

  PERFORM sqlsit_coletor('1', '127.000.000.011' || '0000' || '000.000.000.000' || '1' || '171226101700' || '1' || '00');
  PERFORM pg_temp.chk((SELECT nretorno FROM sqlsit_coletor('1', '127.000.000.011' || '0000' || '000.000.000.000'
                         || '1' || '171226101800' || '1' || '00')) = 0, 'collector state stored');
  PERFORM pg_temp.chk((SELECT count(*) FROM coletor_status) = 1
                      AND (SELECT dt_banco FROM coletor_status) = timestamp '2026-12-17 10:18', 'collector state');

  PERFORM pg_temp.chk((SELECT nretsem FROM sqlavisa_cpbb_novell_tcp('127.000.000.011' || '28' || '1'
                         || '1712261019' || '000100000001' || repeat(' ', 8))) = 0, 'notice');
  PERFORM pg_temp.chk((SELECT codigo || tipo || matricula || to_char(dt_aviso, 'HH24MI') FROM cp_bn) = '281000100000001' || '1019',
                      'notice fields');
END $$;

-- Pending commands.
DO $$
DECLARE
  r record;
  ip text := '127.000.000.015';
BEGIN
  INSERT INTO cp_nb (end_ip, comando, parametro, mensagem) VALUES (ip, '01', 'ARQ1', 'PEDIDO DE ESTADO');
  INSERT INTO cp_nb (end_ip, comando, blueb) VALUES (ip, '02', '01');         -- still being written
  INSERT INTO cp_nb (end_ip, comando) VALUES ('127.000.000.016', '64');
  PERFORM pg_temp.chk((SELECT string_agg(end_ip, ',') FROM (
                         select end_ip  from cp_nb where ((st='1' and BLUEB='00') and NODAR='00') order by end_ip            ) x)
                      = '127.000.000.015,127.000.000.016', 'scanner lists terminals with commands');

  SELECT * INTO r FROM sqlolha_alarme_tcp(ip);
  PERFORM pg_temp.chk(r.retsql = 0 AND r.nome = '1010' || rpad('ARQ1', 15) AND r.mensagem = 'PEDIDO DE ESTADO',
                      'command handed over');
  PERFORM pg_temp.chk((SELECT st || nodar FROM cp_nb WHERE comando = '01') = '601', 'command marked taken');
  PERFORM pg_temp.chk((SELECT retsql FROM sqlolha_alarme_tcp(ip)) = 1, 'nothing else ready');

  -- While it runs: another command makes an automatic load give way; command 24 interrupts.
  INSERT INTO cp_nb (end_ip, comando) VALUES (ip, '05');
  PERFORM pg_temp.chk((SELECT retsql FROM sqlolha_overwrite(ip, 0)) = 2, 'overwrite pending');
  PERFORM pg_temp.chk((SELECT retsql FROM sqlolha_overwrite(ip, 1)) = 0, 'nothing to interrupt a command');
  INSERT INTO cp_nb (end_ip, comando, lista) VALUES (ip, '39', '1');
  SELECT * INTO r FROM sqlolha_overwrite(ip, 1);
  PERFORM pg_temp.chk(r.retsql = 1 AND left(r.nome, 4) = '1391'
                      AND (SELECT st || nodar FROM cp_nb WHERE comando = '39') = '100', 'template interruption held');
  INSERT INTO cp_nb (end_ip, comando) VALUES (ip, '24');
  SELECT * INTO r FROM sqlolha_overwrite(ip, 1);
  PERFORM pg_temp.chk(r.retsql = 1 AND left(r.nome, 4) = '1240'
                      AND (SELECT st FROM cp_nb WHERE comando = '01') = '3'
                      AND (SELECT st || nodar FROM cp_nb WHERE comando = '24') = '601', 'command 24 interrupts');

  -- Outcomes written back.
  PERFORM pg_temp.chk((SELECT retorno FROM sqlgrava_cp_novell_tcp(ip, '0240' || repeat(' ', 15))) = 0, 'outcome of 24');
  PERFORM pg_temp.chk((SELECT st FROM cp_nb WHERE comando = '24') = '0'
                      AND (SELECT dt_fim FROM cp_nb WHERE comando = '24') IS NOT NULL, 'executed');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlgrava_cp_novell_tcp(ip, '0391' || repeat(' ', 15))) = 0, 'outcome of 39');
  PERFORM pg_temp.chk((SELECT st FROM cp_nb WHERE comando = '39') = '1', 'held request stays pending');
  SELECT * INTO r FROM sqlolha_alarme_tcp(ip);
  PERFORM pg_temp.chk(r.retsql = 0 AND left(r.nome, 3) = '105', 'next command');
  PERFORM pg_temp.chk((SELECT nretsem FROM sqlavisa_cpbb_novell_tcp(ip || '05' || '9' || rpad('NAO IMPLEMENTADO', 30))) = 0,
                      'failure notice');
  PERFORM pg_temp.chk((SELECT resposta FROM cp_nb WHERE comando = '05') = 'NAO IMPLEMENTADO', 'answer kept with the command');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlgrava_cp_novell_tcp(ip, '3380' || repeat(' ', 15))) = 0, 'outcome of 38');
  PERFORM pg_temp.chk((SELECT st FROM cp_nb WHERE comando = '05') = '3', 'renumbered running command closed');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlgrava_cp_novell_tcp('127.000.000.019', '0010' || repeat(' ', 15))) = -2,
                      'no command to close');
  -- A command that was taken and never answered is closed before the next one.
  PERFORM sqlolha_alarme_tcp(ip);
  PERFORM pg_temp.chk((SELECT st FROM cp_nb WHERE comando = '39') = '6', 'template command taken');
  UPDATE cp_nb SET parametro = rpad('X', 14) || '1' WHERE comando = '02';
  UPDATE cp_nb SET blueb = '00' WHERE comando = '02';
  SELECT * INTO r FROM sqlolha_alarme_tcp(ip);
  PERFORM pg_temp.chk(r.retsql = 0 AND (SELECT st FROM cp_nb WHERE comando = '39') = '3'
                      AND (SELECT st FROM cp_nb WHERE comando = '02') = '3',
                      'stale command closed; interruption without a running command closed');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlgrava_cp_novell_tcp('127.000.000.016', '0650' || repeat(' ', 15))) = -2,
                      'untaken command of another number');

  -- Forced updates, reloads, the date-and-time outcome.
  PERFORM pg_temp.chk((SELECT ret FROM sqlatu_forcdat07('127.000.000.016', '10A', '171226101500')) = 0, 'forced update stored');
  PERFORM pg_temp.chk((SELECT forcada_tipo || forcada_data FROM terminal WHERE end_ip = '127.000.000.016')
                          = '10A171226101500', 'forced update');
  UPDATE terminal SET recarga = '1' WHERE end_ip = '127.000.000.016';
  PERFORM pg_temp.chk((SELECT retpen FROM sqlapl_recarga('127.000.000.016')) = 1, 'reload requested');
  PERFORM pg_temp.chk((SELECT retpen FROM sqlapl_recarga('127.000.000.016')) = 0, 'reload request answered once');
  PERFORM pg_temp.chk((SELECT ret FROM sqlapl_dig002('127.000.000.016')) = 0, 'sqlapl_dig002');
  PERFORM pg_temp.chk((SELECT string_agg(matricula, ',') FROM dig_carga WHERE end_ip = '127.000.000.016') = '000100000026',
                      'automatic load queued after a reload');
  UPDATE terminal SET recarga = '1' WHERE end_ip = '127.000.000.016';
  PERFORM pg_temp.chk((SELECT ret FROM sqlatu_geral2('127.000.000.016', '127.000.000.016' || '19' || '8'
                         || repeat('5', 30), '3', '010101000000')) = 0, 'sqlatu_geral2');
  PERFORM pg_temp.chk((SELECT count(*) FROM atu_forcada WHERE end_ip = '127.000.000.016') = 2
                      AND (SELECT recarga FROM terminal WHERE end_ip = '127.000.000.016') = '0'
                      AND (SELECT count(*) FROM cp_bn WHERE codigo = '19') = 1, 'date-and-time outcome with reload');
END $$;

-- Commands queued by an operator, followed through their state and notices.
DO $$
DECLARE
  r record;
  ip text := '127.000.000.017';
  um bigint;
  zero bigint;
  estado text;
BEGIN
  um := enfileira_comando('127.0.0.17', 1, 'ARQ', '0', 'PEDIDO DE ESTADO');
  PERFORM pg_temp.chk((SELECT end_ip || comando || lista || parametro || mensagem FROM cp_nb WHERE id = um)
                      = ip || '010ARQPEDIDO DE ESTADO', 'queued with its address normalised');
  PERFORM pg_temp.chk((SELECT situacao FROM comando_situacao WHERE id = um) = 'pendente', 'pending');
  BEGIN
    PERFORM enfileira_comando('127.0.0.99', 1);
    RAISE EXCEPTION 'FAILED: unknown terminal queued';
  EXCEPTION WHEN no_data_found THEN NULL;
  END;
  BEGIN
    PERFORM enfileira_comando(ip, 100);
    RAISE EXCEPTION 'FAILED: command 100 queued';
  EXCEPTION WHEN invalid_parameter_value THEN NULL;
  END;
  BEGIN
    PERFORM enfileira_comando(ip, 1, repeat('X', 16));
    RAISE EXCEPTION 'FAILED: 16-character parameter queued';
  EXCEPTION WHEN string_data_right_truncation THEN NULL;
  END;

  -- What the server does: takes it, writes the notice, writes the status back.
  SELECT * INTO r FROM sqlolha_alarme_tcp(ip);
  PERFORM pg_temp.chk(r.retsql = 0 AND (SELECT situacao FROM comando_situacao WHERE id = um) = 'em execucao',
                      'taken');
  PERFORM sqlavisa_cpbb_novell_tcp(ip || '01' || '8' || rpad('ESTADO 00', 30));
  PERFORM sqlgrava_cp_novell_tcp(ip, '0010' || rpad('ARQ', 15));
  SELECT situacao || ' ' || aviso_tipo || ' ' || btrim(aviso_texto) INTO estado FROM comando_situacao WHERE id = um;
  PERFORM pg_temp.chk(estado = 'executado 8 ESTADO 00', 'executed with its notice: ' || estado);

  zero := enfileira_comando(ip, 0);
  PERFORM sqlolha_alarme_tcp(ip);
  PERFORM sqlavisa_cpbb_novell_tcp(ip || '00' || '9' || rpad('COMANDO INVALIDO', 30));
  PERFORM sqlgrava_cp_novell_tcp(ip, '3000' || repeat(' ', 15));
  SELECT situacao || ' ' || aviso_tipo || ' ' || btrim(aviso_texto) INTO estado FROM comando_situacao WHERE id = zero;
  PERFORM pg_temp.chk(estado = 'falhou 9 COMANDO INVALIDO', 'failed with its notice: ' || estado);
  PERFORM pg_temp.chk((SELECT string_agg(significado, ',' ORDER BY id) FROM aviso_servidor WHERE end_ip = ip)
                      = 'comando executado,comando falhou', 'notices with their meaning');
END $$;

-- Pending list changes.
DO $$
DECLARE
  r record;
  ip text := '127.000.000.011';
BEGIN
  INSERT INTO pend_on003 (end_ip, ns, identificador, hor_exp) VALUES
    (ip, 300, '20121231235959', 24), (ip, 301, '20121231235958', 24), (ip, 302, '20121231235957', 48);
  INSERT INTO pend_on004 (end_ip, ns, identificador, campo, valor) VALUES
    (ip, 400, '20121231235959', 22, 'NOVO NOME'), (ip, 401, '20121231235959', 16, '07');
  INSERT INTO pend_on005 (end_ip, ns, identificador, atu) VALUES (ip, 500, '20121231235959', '3');
  PERFORM pg_temp.chk((SELECT string_agg(end_ip, ',') FROM (
                         select end_ip  from pend_on002on where status='1' order by end_ip            ) x) = ip
                      AND (SELECT string_agg(end_ip, ',') FROM (
                         select end_ip  from pend_on002off where status_off='1' order by end_ip            ) x) = ip
                      AND (SELECT string_agg(end_ip, ',') FROM (
                         select end_ip  from pend_on002lpz where status_lpz='1' order by end_ip            ) x) = ip,
                      'scanner lists the terminal in the three list views');

  SELECT * INTO r FROM sqller_pendon003(ip);
  PERFORM pg_temp.chk(r.retsql = 2 AND r.clistans = '00000003000000000301'
                      AND r.clistaid = '2012123123595920121231235958' AND r.chorexp = '024',
                      'on-line list: items with the first expiry value');
  PERFORM pg_temp.chk((SELECT retsql FROM sqlatu2_pendon002('0', 120, ip)) = 0, 'on-line list loaded');
  PERFORM pg_temp.chk((SELECT string_agg(status, '' ORDER BY ns) FROM pend_on003) = '001'
                      AND (SELECT livre_on FROM pend_on002 WHERE end_ip = ip) = 120, 'items loaded, free count kept');
  SELECT * INTO r FROM sqller_pendon003(ip);
  PERFORM pg_temp.chk(r.retsql = 1 AND r.chorexp = '048', 'next expiry value');
  PERFORM pg_temp.chk((SELECT retsql FROM sqlatu2_pendon002('3', 0, ip)) = 0, 'time-out');
  PERFORM pg_temp.chk((SELECT status || tentativas FROM pend_on003 WHERE ns = 302) = '11', 'item sent back after a time-out');
  PERFORM pg_temp.chk((SELECT retsql FROM sqller_pendon003(ip)) = 1, 'sent again');
  PERFORM pg_temp.chk((SELECT retsql FROM sqlatu2_pendon002('7', 50, ip)) = 0, 'load acknowledgement');
  PERFORM pg_temp.chk((SELECT status FROM pend_on003 WHERE ns = 302) = '6', 'another load kind leaves the items');
  PERFORM pg_temp.chk((SELECT retsql FROM sqller_pendon003(ip)) = 1, 'unanswered list sent again');
  UPDATE pend_on003 SET tentativas = 4 WHERE ns = 302;
  PERFORM sqlatu2_pendon002('1', 0, ip);
  PERFORM pg_temp.chk((SELECT status FROM pend_on003 WHERE ns = 302) = '3'
                      AND (SELECT retsql FROM sqller_pendon003(ip)) = 0, 'item given up after five failures');

  SELECT * INTO r FROM sqller_pendon004(ip);
  PERFORM pg_temp.chk(r.retsql = 2 AND r.clistans = '00000004000000000401'
                      AND r.clistacpo = '22;16;' AND r.clistainfo = 'NOVO NOME;07;', 'off-line list');
  PERFORM pg_temp.chk((SELECT retsql FROM sqlatu_pendon002_off('0', 80, ip)) = 0, 'off-line list loaded');
  PERFORM pg_temp.chk((SELECT retsql FROM sqller_pendon004(ip)) = 0
                      AND (SELECT count(*) FROM pend_on002off WHERE status_off = '1') = 0, 'off-line list done');

  SELECT * INTO r FROM sqller_pendon005(ip);
  PERFORM pg_temp.chk(r.retsql = 1 AND r.clistaatu = '3' AND r.clistaid = '20121231235959', 'cleanup list');
  PERFORM pg_temp.chk((SELECT retsql FROM sqlatu_pendon002_lpz('0', 5, ip, 1)) = 0, 'cleanup list loaded');
  PERFORM pg_temp.chk((SELECT retsql FROM sqlatu_pendon002_onoff('0', 10, ip, 20)) = 0, 'pending counts');
  PERFORM pg_temp.chk((SELECT row(livre_on, livre_off, livre_lpz, livre_lpz_aux)::text FROM pend_on002
                        WHERE end_ip = ip) = '(10,20,5,1)'
                      AND (SELECT count(*) FROM pend_on005 WHERE status = '0') = 1, 'counts recorded');
  PERFORM pg_temp.chk((SELECT retsql FROM sqller_pendon005('127.000.000.012')) = 0, 'nothing for another terminal');
END $$;

-- Smart-card updates.
DO $$
DECLARE
  r record;
  card text := '31121312000000';
  rel text;
BEGIN
  INSERT INTO atu_smart (nserial, identificador) VALUES (300, card), (301, card), (302, card), (303, card);
  INSERT INTO atu_smart (nserial, identificador, end_ip) VALUES (299, card, '127.000.000.099');
  INSERT INTO atu_smart_campo (nserial, ordem, campo, valor) VALUES
    (300, 1, 1, '5'), (300, 2, 22, 'NOME'), (301, 1, 16, '07'), (302, 1, 16, '08'), (303, 1, 16, '09'),
    (299, 1, 1, '1');
  SELECT * INTO r FROM sqller_atupendon2(card, '0', '127.000.000.011');
  PERFORM pg_temp.chk(r.nretorno = 2 AND r.cidentif = '0000000300' AND r.rescampos = '1[22[;'
                      AND r.resvalores = '5[NOME[;' AND r.residentif = card,
                      'pending identification (a batch of another terminal is skipped)');
  SELECT * INTO r FROM sqller_atusmart2(card);
  PERFORM pg_temp.chk(r.nretorno = 1 AND r.nserial = '0000000299', 'command 66 takes any terminal''s batch');
  PERFORM pg_temp.chk((SELECT retsql FROM sqlins_pendon007('0', '0000000300', '127.000.000.011', 10, 20,
                         card, '000000', '16')) = 0, 'answer recorded');
  PERFORM pg_temp.chk((SELECT status || end_ip_atu FROM atu_smart WHERE nserial = 300) = '0127.000.000.011'
                      AND (SELECT count(*) FROM pendon_resposta) = 1, 'batch applied');
  -- The terminal's answer (H) to the demo card's updates: a refusal leaves the batch open,
  -- the result 00 closes it.
  PERFORM pg_temp.chk((SELECT retsql FROM sqlatu_atupendon('03', '0000000500', '127.000.000.021', 10,
                         '15061512300000', '171226093000', '19')) = 0, 'refused update recorded');
  PERFORM pg_temp.chk((SELECT status FROM atu_smart WHERE nserial = 500) = '1', 'refused update kept');
  PERFORM pg_temp.chk((SELECT retsql FROM sqlatu_atupendon('00', '0000000500', '127.000.000.021', 10,
                         '15061512300000', '171226093000', '16')) = 0, 'update answer recorded');
  PERFORM pg_temp.chk((SELECT status || end_ip_atu || livre FROM atu_smart WHERE nserial = 500)
                          = '0127.000.000.02110'
                      AND (SELECT count(*) FROM pendon_resposta WHERE nserial = '0000000500') = 2,
                      'batch applied');
  rel := card || '0000000301' || '171226' || '1030' || '127.000.000.011' || '0000';
  PERFORM pg_temp.chk(length(rel) = 53, 'card report length');
  PERFORM pg_temp.chk((SELECT ret FROM sqlsm_atualizado(rel, 33)) = 0, 'updated');
  PERFORM pg_temp.chk((SELECT ret FROM sqlins_expireatusmart(overlay(rel PLACING '0000000302' FROM 15))) = 0, 'expired');
  PERFORM pg_temp.chk((SELECT ret FROM sqlins_limpatusmart(overlay(rel PLACING '0000000303' FROM 15))) = 0, 'consumed');
  PERFORM pg_temp.chk((SELECT string_agg(status, '' ORDER BY nserial) FROM atu_smart WHERE nserial < 500) = '100X0'
                      AND (SELECT string_agg(tipo, '' ORDER BY id) FROM smart_registro) = 'AEL'
                      AND (SELECT livre FROM atu_smart WHERE nserial = 301) = 33, 'reports close the batches');
  SELECT * INTO r FROM sqller_atupendon2(card, '0', '127.000.000.011');
  PERFORM pg_temp.chk(r.nretorno = 0 AND r.rescampos IS NULL AND r.cidentif IS NULL, 'nothing pending');
  INSERT INTO atu_smart (nserial, identificador) VALUES (304, card);
  BEGIN
    INSERT INTO atu_smart_campo SELECT 304, i, 22, repeat('A', 32) FROM generate_series(1, 50) AS i;
    rel := 'accepted';
  EXCEPTION WHEN string_data_right_truncation THEN
    rel := 'refused';
  END;
  PERFORM pg_temp.chk(rel = 'refused', 'a batch longer than its value list is refused');
END $$;

-- Templates: reading by family.
DO $$
DECLARE
  r record;
BEGIN
  SELECT * INTO r FROM sqlcon_handkey_tcp2('000100000026', '3');
  PERFORM pg_temp.chk(r.retsql = 0 AND r.ctempltit1 ~ '^[0-9A-F]{18}$', 'handkey template');
  SELECT * INTO r FROM sqlcon_handkey_tcp2('000100000001', '3');
  PERFORM pg_temp.chk(r.retsql = 3 AND r.ctempltit1 IS NULL, 'no handkey template');

  SELECT * INTO r FROM sqlcon_veri_digital_tcp7('000100000027', '3');
  PERFORM pg_temp.chk(r.retsql = 1 AND length(r.ctempltit1 || r.ctempltit2 || r.ctempltit3 || r.ctempltit4) = 640
                      AND length(r.ctempltit5) = 56 AND r.ctemplalt1 IS NULL AND r.ctemplalt5 IS NULL
                      AND r.cnivaux = '03', 'veri: titular only');

  SELECT * INTO r FROM sqlcon_omok_digital_tcp7('000100000025', '3');
  PERFORM pg_temp.chk(r.retsql = 0 AND num_nulls(r.ctempltit1, r.ctempltit2, r.ctempltit3, r.ctempltit4, r.ctempltit5,
                         r.ctempltit6, r.ctemplalt1, r.ctemplalt2, r.ctemplalt3, r.ctemplalt4, r.ctemplalt5,
                         r.ctemplalt6) = 0
                      AND length(r.ctempltit5) = 160 AND length(r.ctempltit6) = 26 AND length(r.ctemplalt6) = 26
                      AND r.cnivaux = '02', 'omok: titular and alternate');
  SELECT * INTO r FROM sqlcon_coacao_omok('000100000025');
  PERFORM pg_temp.chk(r.retcoa = 1 AND length(r.ctemplcoa1) = 160 AND length(r.ctemplcoa6) = 26, 'omok coercion');
  PERFORM pg_temp.chk((SELECT retcoa FROM sqlcon_coacao_omok('000100000037')) = 0, 'no coercion templates');

  SELECT * INTO r FROM sqlcon_sagem_digital4('000100000028', '3');
  PERFORM pg_temp.chk(r.retsql = 2 AND r.ctempltit1 IS NULL AND length(r.ctemplalt1) = 160 AND r.cnivaux = '05',
                      'sagem: alternate only');
  PERFORM pg_temp.chk((SELECT retcoa FROM sqlcon_coacao_sagem('000100000028')) = 0, 'sagem coercion');
  SELECT * INTO r FROM sqlcon_kvr1_digital('000100000028', '3');
  PERFORM pg_temp.chk(r.retsql = 0 AND length(r.ctemplalt6) = 26, 'kvr1: titular and alternate');
  PERFORM pg_temp.chk((SELECT retcoa FROM sqlcon_coacao_kvr1('000100000028')) = 0, 'kvr1 coercion');
  PERFORM pg_temp.chk((SELECT retsql FROM sqlcon_kvr1_digital('000100000098', '3')) = 3, 'unknown person: none');

  PERFORM pg_temp.chk((SELECT row(retorno, cniv)::text FROM sqlident_niv_template_tcp('000100000026')) = '(1,1)'
                      AND (SELECT row(retorno, cniv)::text FROM sqlident_veri_niv_template_tcp('000100000027')) = '(1,3)'
                      AND (SELECT retorno FROM sqlident_niv_template_tcp('000100000027')) = 0, 'template levels');
END $$;

-- Templates: enrolment at terminals.
DO $$
DECLARE
  r record;
  t160 text := repeat('AB', 80);
BEGIN
  SELECT * INTO r FROM sqlatualiza_handkey_digital('000100000001', '0123456789ABCDEF01', '01');
  PERFORM pg_temp.chk(r.nretorno = 0 AND r.cnivel = '01', 'handkey enrolment');
  PERFORM pg_temp.chk((SELECT ctempltit1 FROM sqlcon_handkey_tcp2('000100000001', '3')) = '0123456789ABCDEF01',
                      'enrolled handkey template read back');
  PERFORM pg_temp.chk((SELECT nretorno FROM sqlatualiza_veri_digital_tcp('000100000001', t160, t160, t160, t160, 3,
                         '01', '02', repeat('CD', 28))) = 0, 'first veri enrolment (titular)');
  PERFORM pg_temp.chk((SELECT nretorno FROM sqlatualiza_veri_digital_tcp('000100000001', t160, t160, t160, t160, 3,
                         '06', '02', repeat('EF', 28))) = 0, 'second veri enrolment (alternate)');
  SELECT * INTO r FROM sqlcon_veri_digital_tcp7('000100000001', '3');
  PERFORM pg_temp.chk(r.retsql = 0 AND r.ctempltit5 = repeat('CD', 28) AND r.ctemplalt5 = repeat('EF', 28)
                      AND r.cnivaux = '02', 'veri titular and alternate');
  PERFORM pg_temp.chk((SELECT nretorno FROM sqlatualiza_geomok_digital3('000100000001', t160, t160, t160, t160, 3,
                         '01', '01', t160, repeat('1', 26))) = 0, 'omok enrolment');
  PERFORM pg_temp.chk((SELECT nretorno FROM sqlatualiza_sagem_digital('000100000001', t160, t160, t160, t160, 3,
                         '01', '01')) = 0, 'sagem enrolment');
  PERFORM pg_temp.chk((SELECT nretorno FROM sqlatualiza_kvr1_digital('000100000001', t160, t160, t160, t160,
                         repeat('2', 128), 3, '01', '01')) = 0, 'kvr1 enrolment');
  PERFORM pg_temp.chk((SELECT retsql FROM sqlcon_omok_digital_tcp7('000100000001', '3')) = 1
                      AND (SELECT retsql FROM sqlcon_sagem_digital4('000100000001', '3')) = 1, 'enrolled templates read back');
  PERFORM pg_temp.chk((SELECT nretorno FROM sqlatualiza_handkey_digital('000100000098', '00', '01')) = -2,
                      'enrolment of an unknown person');
  PERFORM pg_temp.chk((SELECT nretorno FROM sqlatualiza_sagem_digital('000100000001', 'XYZ', t160, t160, t160, 1,
                         '01', '01')) = -1, 'enrolment with bad template text');
END $$;

-- Automatic template loads.
DO $$
DECLARE
  r record;
  ip text := '127.000.000.012';
BEGIN
  PERFORM p_gerdigital2();
  PERFORM pg_temp.chk((SELECT string_agg(end_ip, ',') FROM (
                         select end_ip  from dig002 where status='1' order by end_ip            ) x)
                      = '127.000.000.012,127.000.000.016,127.000.000.017,127.000.000.018,127.000.000.019',
                      'scanner lists the biometric terminals');
  SELECT * INTO r FROM sqller_comldig2(ip);
  PERFORM pg_temp.chk(r.retsql = 3 AND r.clistamat = '000100000001000100000025000100000037', 'automatic list');
  PERFORM pg_temp.chk((SELECT ret FROM sqlload_listadig2('000100000025', ip, '0')) = 0
                      AND (SELECT ret FROM sqlload_listadig2('000100000037', ip, '2')) = 0, 'loaded and failed');
  PERFORM pg_temp.chk((SELECT ret FROM sqlfim_ldig(ip, '1')) = 0, 'end of a pass');
  PERFORM pg_temp.chk((SELECT string_agg(matricula || status, ',' ORDER BY matricula) FROM dig_carga WHERE end_ip = ip)
                      = '0001000000011,0001000000250,0001000000371', 'failed and unreached go back to pending');
  SELECT * INTO r FROM sqller_comldig2(ip);
  PERFORM pg_temp.chk(r.retsql = 2, 'second pass');
  PERFORM sqlload_listadig2('000100000001', ip, '0');
  PERFORM sqlload_listadig2('000100000037', ip, '2');
  PERFORM sqlfim_ldig(ip, '3');
  PERFORM pg_temp.chk((SELECT string_agg(status, '' ORDER BY matricula) FROM dig_carga WHERE end_ip = ip) = '002'
                      AND (SELECT retsql FROM sqller_comldig2(ip)) = 0, 'last pass keeps the failure');
  -- Changed templates are loaded again.
  UPDATE digital_pessoa SET dt_atualizacao = localtimestamp(0) + interval '1 minute' WHERE matricula = '000100000025';
  PERFORM p_gerdigital2();
  PERFORM pg_temp.chk((SELECT status FROM dig_carga WHERE end_ip = ip AND matricula = '000100000025') = '1',
                      'changed templates queued again');
END $$;

-- What a passage writes back, and what it leaves to the operators.
DO $$
DECLARE
  s text := '000100000001' || '0' || '03' || '001' || '171226' || '0930' || '127.000.000.011'
            || '0' || '0000000000' || '00' || repeat('0', 12) || repeat(' ', 10) || '001';
  r record;
BEGIN
  -- An operator blocked Ana and ended her validity while her passage was being decided.
  UPDATE pessoa SET status = '1', validade = localtimestamp(0) - interval '1 day'
   WHERE matricula = '000100000001';
  PERFORM pg_temp.chk((SELECT retorno FROM sqlat_tab_acesso_intj2(s, '', NULL)) = 0, 'written back');
  SELECT * INTO r FROM pessoa WHERE matricula = '000100000001';
  PERFORM pg_temp.chk(r.status = '1' AND r.validade < localtimestamp AND r.posicao = '03'
                      AND r.ult_passagem = timestamp '2026-12-17 09:30'
                      AND r.ult_terminal = '127.000.000.011',
                      'the passage is written, the status and validity stay the operator''s');
  -- An earlier passage written back after it (two terminals, out of order) leaves the last
  -- passage, position and terminal; its other fields are written.
  PERFORM sqlat_tab_acesso_intj2(overlay(overlay(overlay(overlay(s PLACING '05' FROM 14)
    PLACING '0900' FROM 25) PLACING '127.000.000.012' FROM 29) PLACING '07' FROM 55), '', NULL);
  SELECT * INTO r FROM pessoa WHERE matricula = '000100000001';
  PERFORM pg_temp.chk(r.posicao = '03' AND r.ult_passagem = timestamp '2026-12-17 09:30'
                      AND r.ult_terminal = '127.000.000.011' AND r.mensagem_contador = 7,
                      'an earlier passage does not move the last passage back');
  -- One of the same minute does (the server keeps minutes only).
  PERFORM sqlat_tab_acesso_intj2(overlay(overlay(s PLACING '04' FROM 14) PLACING '127.000.000.015' FROM 29),
                                 '', NULL);
  PERFORM pg_temp.chk((SELECT posicao || ult_terminal FROM pessoa WHERE matricula = '000100000001')
                      = '04127.000.000.015', 'a passage of the same minute is written');
  -- Fields that do not read keep their values: a terminal, a plant, a meal key.
  PERFORM sqlat_tab_acesso_intj2(overlay(overlay(overlay(s PLACING '1000' FROM 25)
    PLACING 'TERMINAL?      ' FROM 29) PLACING 'X1' FROM 79), '', NULL);
  SELECT * INTO r FROM pessoa WHERE matricula = '000100000001';
  PERFORM pg_temp.chk(r.ult_passagem = timestamp '2026-12-17 10:00' AND r.ult_terminal = '127.000.000.015'
                      AND r.planta_usada = '001', 'unreadable terminal and plant keep the stored ones');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlat_tab_acesso_intj2(overlay(s PLACING 'ÇÃ' FROM 45), '', NULL)) = 0
                      AND (SELECT refeicao_chave FROM pessoa WHERE matricula = '000100000001') = '0000000000',
                      'a meal key that is not ASCII keeps the stored one');
  UPDATE pessoa SET status = '0', validade = NULL, posicao = '99', ult_passagem = NULL,
                    ult_terminal = NULL, mensagem_contador = 0
   WHERE matricula = '000100000001';

  -- A visitor card (kind 4) whose position 500 is '1', leaving to zone 00, is collected
  -- (status 1): the one status a passage writes.
  INSERT INTO pessoa (matricula, nome, grupo, tipo_cartao, cartao4_bloqueia)
  VALUES ('000100000050', 'Visitante', '001', '4', '1'), ('000100000051', 'Visitante 2', '001', '4', '0');
  s := overlay(s PLACING '000100000050' FROM 1);
  PERFORM sqlat_tab_acesso_intj2(overlay(overlay(s PLACING '1' FROM 13) PLACING '01' FROM 14), '', NULL);
  PERFORM pg_temp.chk((SELECT status FROM pessoa WHERE matricula = '000100000050') = '0', 'not at zone 00');
  PERFORM sqlat_tab_acesso_intj2(overlay(overlay(overlay(s PLACING '1' FROM 13) PLACING '00' FROM 14)
                                 PLACING '1000' FROM 25), '', NULL);
  PERFORM pg_temp.chk((SELECT status || posicao FROM pessoa WHERE matricula = '000100000050') = '100',
                      'visitor card collected at the exit');
  PERFORM sqlat_tab_acesso_intj2(overlay(overlay(overlay(s PLACING '000100000051' FROM 1) PLACING '1' FROM 13)
                                 PLACING '00' FROM 14), '', NULL);
  PERFORM pg_temp.chk((SELECT status FROM pessoa WHERE matricula = '000100000051') = '0',
                      'without position 500 the card is not collected');
  DELETE FROM pessoa WHERE matricula IN ('000100000050', '000100000051');
END $$;

-- Rows the server could not read by position are refused when they are written.
DO $$
DECLARE
  c record;
  st text;
BEGIN
  FOR c IN SELECT * FROM (VALUES
      ('UPDATE pessoa SET senha_cod = ''ABC'' WHERE matricula = ''000100000002''', '23514'),
      ('UPDATE pessoa SET senha_cod = ''ÁBCDEF'' WHERE matricula = ''000100000002''', '23514'),
      ('UPDATE pessoa SET refeicao_chave = ''ÇÇÇÇÇÇÇÇÇÇ'' WHERE matricula = ''000100000002''', '23514'),
      ('UPDATE pessoa SET refeicao_tomada = ''é'' WHERE matricula = ''000100000002''', '23514'),
      ('UPDATE pessoa SET planta_usada = ''1'' WHERE matricula = ''000100000002''', '23514'),
      ('UPDATE pessoa SET ult_terminal = ''127.0.0.11'' WHERE matricula = ''000100000002''', '23514'),
      ('UPDATE pessoa SET grupo_sab = ''077'' WHERE matricula = ''000100000002''', '23503'),
      ('UPDATE pessoa SET restricao_ini = current_date, restricao_fim = current_date - 1
         WHERE matricula = ''000100000002''', '23514'),
      ('INSERT INTO pessoa (matricula, nome, grupo) VALUES (''00010000005Z'', ''X'', ''001'')', '23514'),
      ('INSERT INTO pessoa_grupo_aux VALUES (''000100000002'', 3, ''077'', localtimestamp, localtimestamp)', '23503'),
      ('INSERT INTO pessoa_grupo_aux VALUES (''000100000002'', 3, ''001'', localtimestamp,
          localtimestamp - interval ''1 day'')', '23514'),
      ('INSERT INTO mensagem (matricula, texto, inicio, fim) VALUES (''000100000002'', ''X'', current_date,
          current_date - 1)', '23514'),
      ('INSERT INTO terminal (end_ip, descricao, planta) VALUES (''127.0.0.99'', ''X'', ''001'')', '23514'),
      ('INSERT INTO cp_nb (end_ip, comando) VALUES (''127.0.0.11'', ''01'')', '23514'),
      ('INSERT INTO pend_on003 (end_ip, ns, identificador) VALUES (''127.0.0.11'', 1, ''20121231235959'')', '23514'),
      ('INSERT INTO dig_carga (end_ip, matricula) VALUES (''127.0.0.11'', ''000100000001'')', '23514'),
      ('INSERT INTO atu_smart (nserial, identificador, end_ip) VALUES (9, ''31121312000000'', ''x'')', '23514'),
      ('UPDATE parametro SET valor = ''90'' WHERE chave = ''SENHA_DESLOCAMENTO''', '23514'),
      ('UPDATE parametro SET valor = ''trinta'' WHERE chave = ''LIM_TEMPO_CRED''', '23514')
    ) AS v(comando, esperado) LOOP
    BEGIN
      EXECUTE c.comando;
      st := 'accepted';
    EXCEPTION WHEN OTHERS THEN
      st := SQLSTATE;
    END;
    PERFORM pg_temp.chk(st = c.esperado, format('%s: %s, expected %s', c.comando, st, c.esperado));
  END LOOP;
  PERFORM pg_temp.chk((SELECT nretorno FROM sqlins_credlog('00010000ZZ01', '2026121712300A', 1)) = -1,
                      'credit log of a credential that is not one: -1');
END $$;

-- A record that cannot be built (rows written before the constraints, or past them) is
-- that person's error: -1 with every output NULL, never a database error (only a warning
-- in the database's log, kept out of this output).
BEGIN;
SET LOCAL client_min_messages = error;
DO $$
DECLARE
  r record;
BEGIN
  EXECUTE (SELECT format('ALTER TABLE pessoa DROP CONSTRAINT %I', conname) FROM pg_constraint
            WHERE conrelid = 'pessoa'::regclass AND pg_get_constraintdef(oid) LIKE '%refeicao_chave ~%');
  EXECUTE (SELECT format('ALTER TABLE pessoa DROP CONSTRAINT %I', conname) FROM pg_constraint
            WHERE conrelid = 'pessoa'::regclass AND contype = 'f' AND pg_get_constraintdef(oid) LIKE 'FOREIGN KEY (grupo) %');
  UPDATE pessoa SET refeicao_chave = 'ÇÇÇÇÇÇÇÇÇÇ' WHERE matricula = '000100000002';
  UPDATE pessoa SET grupo = '098' WHERE matricula = '000100000003';
  FOR r IN SELECT * FROM sqlcon_acesso8('000100000002', '3', 'x')
           UNION ALL SELECT * FROM sqlcon_acesso8('000100000003', '3', 'x') LOOP
    PERFORM pg_temp.chk(r.retsql = -1 AND num_nonnulls(r.*) = 1, 'unbuildable record: -1, outputs NULL');
  END LOOP;
  PERFORM pg_temp.chk((SELECT retsql FROM sqlcon_acesso8('000100000001', '3', NULL)) = 1, 'the others still pass');
END $$;
ROLLBACK;

-- The outcome of a command closes that command, not another one.
DO $$
DECLARE
  ip text := '127.000.000.017';
BEGIN
  INSERT INTO cp_nb (end_ip, comando) VALUES (ip, '03');
  PERFORM pg_temp.chk((SELECT retsql FROM sqlolha_alarme_tcp(ip)) = 0, 'command 03 runs');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlgrava_cp_novell_tcp(ip, '0050' || repeat(' ', 15))) = -2
                      AND (SELECT st FROM cp_nb WHERE end_ip = ip AND comando = '03') = '6',
                      'an outcome of command 05 leaves the running command 03 open');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlgrava_cp_novell_tcp(ip, '6380' || repeat(' ', 15))) = 0
                      AND (SELECT st FROM cp_nb WHERE end_ip = ip AND comando = '03') = '6',
                      'renumbered 38, still running');
  PERFORM pg_temp.chk((SELECT retorno FROM sqlgrava_cp_novell_tcp(ip, '0030' || repeat(' ', 15))) = 0,
                      'outcome of command 03');
  PERFORM pg_temp.chk((SELECT st FROM cp_nb WHERE end_ip = ip AND comando = '03') = '0', 'command 03 executed');
END $$;

-- The group rule's band set is the one of the passage's weekday: the date the terminal was
-- last looked up with, when it is within a day of the terminal's clock.
DO $$
DECLARE
  ip text := '127.000.000.015';
  -- band 1 of weekday d (1 Sunday .. 7 Saturday) is 00:00-00:0d
  banda text[] := ARRAY(SELECT rpad('0000000' || d, 56, '0') FROM generate_series(1, 7) AS d);
BEGIN
  INSERT INTO grupo (codigo, descricao, fx_dom, fx_seg, fx_ter, fx_qua, fx_qui, fx_sex, fx_sab)
  VALUES ('099', 'Um dia por faixa', banda[1], banda[2], banda[3], banda[4], banda[5], banda[6], banda[7]);
  PERFORM pg_temp.chk((SELECT cfaixa FROM sqlgrp_set_fx_tcp(ip, '099'))
                      = banda[extract(dow FROM current_date)::integer + 1], 'no date looked up: the clock');
  PERFORM sqlcons_term_fer_tcp418(ip, to_char(current_date - 1, 'DDMMYY'));
  PERFORM pg_temp.chk((SELECT cfaixa FROM sqlgrp_set_fx_tcp(ip, '099'))
                      = banda[extract(dow FROM current_date - 1)::integer + 1], 'yesterday''s passage');
  PERFORM sqlcons_term_fer_tcp418(ip, '000000');
  PERFORM pg_temp.chk((SELECT cfaixa FROM sqlgrp_set_fx_tcp(ip, '099'))
                      = banda[extract(dow FROM current_date - 1)::integer + 1], 'an upload''s lookup keeps it');
  PERFORM sqlcons_term_fer_tcp418(ip, to_char(current_date - 10, 'DDMMYY'));
  PERFORM pg_temp.chk((SELECT cfaixa FROM sqlgrp_set_fx_tcp(ip, '099'))
                      = banda[extract(dow FROM current_date)::integer + 1], 'a date far from the clock is not used');
  DELETE FROM grupo WHERE codigo = '099';
END $$;

-- A person's row held by another session for longer than the write-backs wait (2 s): they
-- ask the server to try again. (Shorter holds: schema_db_tests.)
BEGIN;
SELECT 1 FROM pessoa WHERE matricula = '000100000001' FOR UPDATE;
SELECT 1 FROM beneficio_credito WHERE matricula = '000100000001' FOR UPDATE;
\set r1 `psql -X -A -t -c "SELECT retorno FROM sqlat_tab_acesso_intj2('000100000001' || repeat('0', 69), '', NULL)"`
\set r2 `psql -X -A -t -c "SELECT retorno FROM sqlat_tab_benef2('24', '00010000000119', '')"`
\set r3 `psql -X -A -t -c "SELECT retorno FROM sqlat_dados_smart('000100000001' || repeat('0', 48), NULL, 0, 1)"`
\set r4 `psql -X -A -t -c "SELECT retorno FROM sqlat_tab_datahora('000100000001' || repeat('0', 60))"`
-- A released exit stored meanwhile: the passage is kept, only the last exit is not written.
\set r5 `PGOPTIONS=-cclient_min_messages=error psql -X -A -t -c "SELECT ret FROM sqlbloco_col_dam00_tcp('000100000001' || '171226' || '1830' || '99' || '01' || '1' || '127.000.000.011' || '00' || '1', 1)"`
COMMIT;
SELECT pg_temp.chk(:'r1' = '-3' AND :'r2' = '-3' AND :'r3' = '-3' AND :'r4' = '-3',
                   format('locked rows give -3 (got %s, %s, %s, %s)', :'r1', :'r2', :'r3', :'r4'));
SELECT pg_temp.chk(:'r5' = '0' AND (SELECT count(*) FROM passagem WHERE matricula = '000100000001'
                                      AND dt_passagem = timestamp '2026-12-17 18:30') = 1
                   AND (SELECT ult_saida FROM pessoa WHERE matricula = '000100000001') IS NULL,
                   'a passage stored while the person''s row is held is kept, without its last exit');
