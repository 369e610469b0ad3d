-- Rights, run after every table and function exists (as the owner role, like every file).
--
-- The two login roles work only through the stored functions. Every function and table
-- belongs to the owner role "VONEL_DONO", which cannot log in; the functions the server
-- calls run with its rights (SECURITY DEFINER) and a fixed search_path, so a login role
-- needs no right on any table, and a caller's own search_path cannot change what a
-- function's statements name. EXECUTE is nobody's by default: each login role may run
-- exactly the functions of the server's catalogue that the server calls under that
-- account (the main account NODAR on the terminal contexts; the second account CAUSU on
-- the three fixed contexts: collector status, the pending-work scanner and the template
-- loads). The only data a login role reads directly is what the scanner's five cursor
-- texts name, column by column, as CAUSU. The operators' role VONEL_OPERADOR queues
-- commands and reads their outcome through functions/110_operador.sql. See README.md,
-- "Rights".
REVOKE ALL ON SCHEMA public FROM PUBLIC;
-- The owner's own right to the schema too: in a copy of this database made by another
-- role (the tests' scratch databases) it no longer owns the database, hence the schema.
GRANT USAGE ON SCHEMA public TO "VONEL_DONO", "NODAR", "CAUSU", "VONEL_OPERADOR";

REVOKE ALL ON ALL TABLES IN SCHEMA public FROM PUBLIC, "NODAR", "CAUSU";
REVOKE ALL ON ALL SEQUENCES IN SCHEMA public FROM PUBLIC, "NODAR", "CAUSU";
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA public FROM PUBLIC, "NODAR", "CAUSU";
-- Functions the owner adds later are closed too until granted.
ALTER DEFAULT PRIVILEGES REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;

-- The catalogue: each function the server calls, and the accounts it calls it under.
CREATE TEMP TABLE catalogo (funcao text PRIMARY KEY, papeis text[] NOT NULL);
INSERT INTO catalogo (funcao, papeis)
SELECT f, ARRAY['NODAR'] FROM unnest(ARRAY[
  -- terminals, notices, date and time
  'sqlcons_term_fer_tcp418', 'sqlgrava_cp_novell_tcp', 'sqlavisa_cpbb_novell_tcp',
  'sqlle_info_bloq', 'sqlfuso_horario_tcp2', 'sqlnivel_geomoksag',
  -- the access record and its rules
  'sqlcon_acesso8', 'sqlat_tab_acesso2', 'sqlat_tab_acesso_intj2', 'sqlat_tab_datahora',
  'sqlproc_fer2', 'sqlgrp_set_fx_tcp', 'sqlcon_lista_negra', 'sqlcon_sad_bloq',
  'sqllst_exc_sad', 'sqlcon_tipo_bloq', 'sqllst_exc_tipo', 'sqlver_funcmat', 'sqlver_matvei2',
  'sqlexiste_tabela', 'sqlins_credlog', 'sqllim_tempo_cred2', 'sqlver_matnodar_tcp',
  'sqlcons_contplanta',
  -- benefits, credits and stored passages
  'sqlver_lista_b_tcp', 'sqlcons_benef2', 'sqlat_tab_benef2', 'sqlbloco_col_dam00_tcp',
  'sqlbloco_col_dam01_tcp', 'sqlbloco_col_dam02_tcp', 'sqlbloco_col_dam03_tcp',
  'sqlbloco_col_dev_tcp', 'sqlbloco_pend_smart_tcp2', 'sqlbloco_backup_smart_tcp2',
  -- terminal events
  'sqlalarme_nodar_tcp', 'sqller_atusmart2', 'sqlins_expireatusmart', 'sqlsm_atualizado',
  'sqlins_limpatusmart', 'sqlat_dados_smart', 'sqller_atupendon2', 'sqlins_pendon007',
  'sqlatu_atupendon', 'sqlproc_matmens',
  -- commands and pending work
  'sqlolha_alarme_tcp', 'sqlolha_overwrite', 'sqller_pendon003', 'sqller_pendon004',
  'sqller_pendon005', 'sqller_comldig2', 'sqlatu_pendon002_off', 'sqlatu2_pendon002',
  'sqlatu_pendon002_lpz', 'sqlatu_pendon002_onoff', 'sqlatu_geral2', 'sqlapl_recarga',
  'sqlatu_forcdat07', 'sqlapl_dig002',
  -- biometric templates
  'sqlatualiza_handkey_digital', 'sqlatualiza_veri_digital_tcp', 'sqlatualiza_geomok_digital3',
  'sqlatualiza_sagem_digital', 'sqlatualiza_kvr1_digital', 'sqlident_niv_template_tcp',
  'sqlident_veri_niv_template_tcp', 'sqlver_mensagem', 'sqlload_listadig2', 'sqlfim_ldig',
  'sqlcon_handkey_tcp2', 'sqlcon_veri_digital_tcp7', 'sqlcon_omok_digital_tcp7',
  'sqlcon_sagem_digital4', 'sqlcon_kvr1_digital', 'sqlcon_coacao_omok', 'sqlcon_coacao_sagem',
  'sqlcon_coacao_kvr1']) AS f;
INSERT INTO catalogo (funcao, papeis) VALUES
  -- the session identifier, asked after a log-on
  ('sqlident_conex', ARRAY['NODAR', 'CAUSU']),
  -- date and time: on terminal contexts, and on a fixed one for the collector status
  ('sqlget_dh', ARRAY['NODAR', 'CAUSU']),
  -- input states: on terminal contexts (mode 2) and on the status context (mode 1)
  ('sqlentrada_nodar', ARRAY['NODAR', 'CAUSU']),
  -- fixed contexts only: collector status, the automatic template lists
  ('sqlsit_coletor', ARRAY['CAUSU']),
  ('p_gerdigital2', ARRAY['CAUSU']);

DO $$
DECLARE
  c record;
  f regprocedure;
BEGIN
  FOR c IN SELECT * FROM catalogo ORDER BY funcao LOOP
    SELECT p.oid::regprocedure INTO STRICT f
      FROM pg_proc p WHERE p.pronamespace = 'public'::regnamespace AND p.proname = c.funcao;
    EXECUTE format('ALTER FUNCTION %s SECURITY DEFINER SET search_path = public, pg_temp', f);
    EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO %s', f,
                   (SELECT string_agg(quote_ident(r), ', ') FROM unnest(c.papeis) AS r));
  END LOOP;
END $$;
DROP TABLE catalogo;

-- The scanner's cursor texts (PendingContext, second account): what they name, nothing else.
GRANT SELECT (end_ip, st, blueb, nodar) ON cp_nb TO "CAUSU";
GRANT SELECT (end_ip, status) ON pend_on002on, dig002 TO "CAUSU";
GRANT SELECT (end_ip, status_off) ON pend_on002off TO "CAUSU";
GRANT SELECT (end_ip, status_lpz) ON pend_on002lpz TO "CAUSU";

-- The operators' role, which cannot log in (an installation grants it to its operators'
-- own roles): it queues commands and follows them and the server's notices, through one
-- function and two views (functions/110_operador.sql), and nothing else.
GRANT EXECUTE ON FUNCTION enfileira_comando(text, integer, text, text, text) TO "VONEL_OPERADOR";
GRANT SELECT ON comando_situacao, aviso_servidor TO "VONEL_OPERADOR";
