-- Every function on the path of a badge, of a command and of the scanner, called once as
-- the account the server calls it under, on a database filled to a site's size
-- (site_scan.sh); then no table that grows with the site may have been read whole. The
-- calls run in one transaction, whose own scan counters (pg_stat_xact_user_tables) count
-- the statements inside the functions too; it is rolled back at the end.
\set ON_ERROR_STOP 1
SET client_min_messages = warning;

-- A person of the site (with a plant validity), one with an auxiliary group, function,
-- message and templates, one with a vehicle and credential x terminal bands, one listed,
-- one exempted, one with benefit credits, and one unknown; a terminal, and the terminal
-- with pending lists, template loads and commands.
\set pessoa '000200012345'
\set outra '000200012340'
\set veiculo '000200012350'
\set listada '000200012300'
\set excecao '000200012400'
\set beneficio '000200012346'
\set desconhecida '000299999999'
\set ip '127.001.000.005'
\set ip_pend '127.001.000.001'
SELECT to_char(localtimestamp, 'DDMMYY') AS hoje, to_char(localtimestamp, 'HH24MI') AS agora \gset

BEGIN;
-- A command for the command path.
INSERT INTO cp_nb (end_ip, comando) VALUES (:'ip_pend', '01');

SET LOCAL ROLE "NODAR";
\o /dev/null
-- The action dispatcher, the consultation and the rules of V and I.
SELECT * FROM sqlcons_term_fer_tcp418(:'ip', :'hoje');
SELECT * FROM sqlcon_acesso8(:'pessoa', '3', NULL);
SELECT * FROM sqlcon_acesso8(:'outra', '3', NULL);
SELECT * FROM sqlcon_acesso8(:'desconhecida', '3', NULL);
SELECT * FROM sqlcon_lista_negra(:'listada');
SELECT * FROM sqlcon_lista_negra(:'desconhecida');
SELECT * FROM sqlcon_sad_bloq('0002', '4');
SELECT * FROM sqllst_exc_sad(:'excecao');
SELECT * FROM sqlcon_tipo_bloq('0', '1');
SELECT * FROM sqllst_exc_tipo(:'pessoa');
SELECT * FROM sqlver_funcmat(:'outra', 1);
SELECT * FROM sqlver_matvei2(:'veiculo', lpad(upper(to_hex(12350)), 12, '0'));
SELECT * FROM sqlcons_contplanta(:'pessoa', '001');
SELECT * FROM sqlgrp_set_fx_tcp(:'ip', '002');
SELECT * FROM sqlproc_fer2(:'hoje', '001');
SELECT * FROM sqlexiste_tabela('MATNODAR');
SELECT * FROM sqlver_matnodar_tcp(:'veiculo', '127.001.000.151', '21');
SELECT * FROM sqlexiste_tabela('CREDLOG');
SELECT * FROM sqllim_tempo_cred2(:'pessoa', :'hoje' || :'agora', 0);
SELECT * FROM sqlver_lista_b_tcp(:'ip');
SELECT * FROM sqlcons_benef2('24', :'beneficio');
-- Templates and messages.
SELECT * FROM sqlcon_omok_digital_tcp7(:'outra', '3');
SELECT * FROM sqlcon_coacao_omok(:'outra');
SELECT * FROM sqlident_niv_template_tcp(:'outra');
SELECT * FROM sqlver_mensagem(:'outra');
SELECT * FROM sqlproc_matmens(:'outra');
-- The passage: write-back, credit, passage log (a released exit: the last exit too),
-- notices, debts.
SELECT * FROM sqlat_tab_acesso_intj2(:'pessoa' || '0' || '03' || '001' || :'hoje' || :'agora' || :'ip'
  || '0' || '0000000000' || '00' || repeat('0', 12) || repeat(' ', 10) || '001', '',
  repeat('0', 48) || '010106000000');
SELECT * FROM sqlat_tab_acesso2(:'pessoa' || '0' || '02' || '001' || :'hoje' || :'agora' || :'ip'
  || '0' || '0000000000' || '00' || repeat('0', 12) || repeat(' ', 10) || '001', '');
SELECT * FROM sqlat_tab_datahora(:'pessoa' || repeat('0', 48) || '010106000000');
SELECT * FROM sqlat_dados_smart(:'pessoa' || '03' || '000' || :'hoje' || :'agora' || :'ip' || '00'
  || '00' || repeat(' ', 10) || '0' || '001', NULL, 0, 1);
SELECT * FROM sqlins_credlog(:'pessoa', '20' || to_char(localtimestamp, 'YYMMDDHH24MI') || '0A', 0);
SELECT * FROM sqlat_tab_benef2('24', :'beneficio' || '19', '');
SELECT * FROM sqlbloco_col_dam00_tcp(:'pessoa' || :'hoje' || :'agora' || '99' || '01' || '1' || :'ip'
  || '00' || '1', 1);
SELECT * FROM sqlbloco_col_dam03_tcp(:'outra' || :'hoje' || :'agora' || '99' || '01' || '1' || :'ip'
  || '00' || '0', 1);
SELECT * FROM sqlbloco_col_dam01_tcp(:'outra' || :'hoje' || :'agora' || '99' || '01' || '0' || :'ip'
  || '00' || '0', 1);
SELECT * FROM sqlbloco_col_dev_tcp(:'pessoa' || :'hoje' || :'agora' || '99' || :'ip' || rpad('Beneficio', 15) || '1');
SELECT * FROM sqlavisa_cpbb_novell_tcp(:'ip' || '28' || '1' || :'hoje' || :'agora' || :'pessoa' || repeat(' ', 8));
SELECT * FROM sqlget_dh();
SELECT * FROM sqlalarme_nodar_tcp(:'ip' || '57' || '1' || :'hoje' || :'agora' || '3');
SELECT * FROM sqlentrada_nodar(2, :'ip' || :'hoje' || :'agora' || '00' || '1' || repeat('0', 29) || '1' || repeat('0', 29));
-- Commands, lists and template loads.
SELECT * FROM sqlolha_alarme_tcp(:'ip_pend');
SELECT * FROM sqlolha_overwrite(:'ip_pend', 1);
SELECT * FROM sqlavisa_cpbb_novell_tcp(:'ip_pend' || '01' || '8' || rpad('OK', 30));
SELECT * FROM sqlgrava_cp_novell_tcp(:'ip_pend', '0010' || repeat(' ', 15));
SELECT * FROM sqlgrava_cp_novell_tcp(:'ip_pend', '3380' || repeat(' ', 15));
SELECT * FROM sqller_pendon003(:'ip_pend');
SELECT * FROM sqlatu2_pendon002('0', 100, :'ip_pend');
SELECT * FROM sqller_pendon004(:'ip_pend');
SELECT * FROM sqlatu_pendon002_off('1', 100, :'ip_pend');
SELECT * FROM sqller_pendon005(:'ip_pend');
SELECT * FROM sqlatu_pendon002_lpz('0', 100, :'ip_pend', 5);
SELECT * FROM sqlatu_pendon002_onoff('0', 100, :'ip_pend', 5);
SELECT * FROM sqller_comldig2(:'ip_pend');
SELECT * FROM sqlload_listadig2('000200000001', :'ip_pend', '0');
SELECT * FROM sqlfim_ldig(:'ip_pend', '1');
SELECT * FROM sqlatu_geral2(:'ip_pend', :'ip_pend' || '19' || '8' || repeat('5', 30), '1', '010101000000');
SELECT * FROM sqlnivel_geomoksag(:'ip', '00', '00');
SELECT * FROM sqlfuso_horario_tcp2(:'ip');

-- The scanner, on its own account.
SET LOCAL ROLE "CAUSU";
select end_ip  from cp_nb where ((st='1' and BLUEB='00') and NODAR='00') order by end_ip            ;
select end_ip  from pend_on002on where status='1' order by end_ip            ;
select end_ip  from pend_on002off where status_off='1' order by end_ip            ;
select end_ip  from pend_on002lpz where status_lpz='1' order by end_ip            ;
select end_ip  from dig002 where status='1' order by end_ip            ;
SELECT * FROM sqlsit_coletor('1', :'ip' || '0000' || '000.000.000.000' || '1' || :'hoje' || :'agora' || '00' || '1' || '00');
\o

RESET ROLE;
-- The tables of the site (at least 1000 rows), and which of them were read whole.
DO $$
DECLARE
  lidas text;
BEGIN
  SELECT string_agg(format('%s (%s rows, %s sequential scans)', s.relname, c.reltuples::bigint,
                           s.seq_scan), ', ' ORDER BY s.relname)
    INTO lidas
    FROM pg_stat_xact_user_tables s JOIN pg_class c ON c.oid = s.relid
   WHERE c.reltuples >= 1000 AND s.seq_scan > 0;
  IF lidas IS NOT NULL THEN
    RAISE EXCEPTION 'FAILED: tables read whole on the paths: %', lidas;
  END IF;
END $$;
SELECT string_agg(format('%s %s', s.relname, s.idx_scan), ', ' ORDER BY s.relname) AS "tables read by index"
  FROM pg_stat_xact_user_tables s JOIN pg_class c ON c.oid = s.relid
 WHERE c.reltuples >= 1000 AND s.idx_scan > 0;
ROLLBACK;
