-- Fills a freshly loaded reference database (demo data included) to the size of a real
-- site, for the benchmark (scripts/bench.sh) and the scan check of the tests
-- (tests/schema/site_scan.sh). Run as the superuser:
--
--   psql -v pessoas=100000 -v terminais=1000 -v passagens=7300000 -v credlog=1000000 \
--        -v historico=1000000 -f tools/bench/fill_site.sql <db>
--
--   pessoas    people, matrículas 0002 followed by 8 digits (1 .. pessoas); every tenth
--              has a validity that ended yesterday, so that its passages are refused
--   terminais  ordinary terminals of plant 001, terminal i (0 .. terminais - 1) at the
--              address 127.1.0.1 + i (127.001.000.001, ... 127.001.001.000, ...), so that
--              simulated terminals on this machine connect as them (nodar-sim --load)
--   passagens  passages of the last year in the passage log
--   credlog    credit uses of the last year
--   historico  finished items of the pending tables (lists, template loads, commands),
--              which stay for ever, and a few pending ones
--
-- The people pass at every terminal at any hour (group 001), without position control, so
-- that the same badge gives the same answer whenever it is presented.
\set ON_ERROR_STOP 1
\if :{?pessoas}
\else
  \set pessoas 100000
\endif
\if :{?terminais}
\else
  \set terminais 1000
\endif
\if :{?passagens}
\else
  \set passagens 7300000
\endif
\if :{?credlog}
\else
  \set credlog 1000000
\endif
\if :{?historico}
\else
  \set historico 1000000
\endif

SET client_min_messages = warning;
SET synchronous_commit = off;

CREATE TEMP TABLE site_param AS
SELECT :pessoas::integer AS pessoas, :terminais::integer AS terminais,
       :passagens::bigint AS passagens, :credlog::bigint AS credlog,
       :historico::bigint AS historico;

CREATE FUNCTION pg_temp.site_mat(i bigint) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT '0002' || lpad(i::text, 8, '0') $$;
CREATE FUNCTION pg_temp.site_ip(i bigint) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT '127.001.' || lpad(((i + 1) / 256)::text, 3, '0') || '.' || lpad(((i + 1) % 256)::text, 3, '0')
$$;

INSERT INTO terminal (end_ip, descricao, tipo, grupo_padrao, familia_digital, planta)
SELECT pg_temp.site_ip(i), 'Catraca ' || i, '3', '001', '0', '001'
  FROM generate_series(0, (SELECT terminais FROM site_param) - 1) AS i;

-- The scrambled PIN is the last six digits scrambled with the offset in force.
INSERT INTO pessoa (matricula, nome, grupo, grupo_sab, grupo_dom, grupo_fer, senha_cod, validade)
SELECT pg_temp.site_mat(i), 'Pessoa ' || i, '001', '001', '001', '001',
       (SELECT string_agg(chr(ascii(substr(right(pg_temp.site_mat(i), 6), k + 1, 1)) + k
                              + aux_parametro('SENHA_DESLOCAMENTO', '17')::integer), '' ORDER BY k)
          FROM generate_series(0, 5) AS k),
       CASE WHEN i % 10 = 0 THEN localtimestamp(0) - interval '1 day' END
  FROM generate_series(1, (SELECT pessoas FROM site_param)) AS i;

-- What some people have besides their access record: auxiliary groups, plant validities,
-- functions, vehicles, list entries, messages, credential x terminal bands, benefit
-- credits and templates.
INSERT INTO pessoa_grupo_aux (matricula, ordem, grupo, inicio, fim)
SELECT pg_temp.site_mat(i), 1, '002', localtimestamp(0) - interval '30 days',
       localtimestamp(0) + interval '30 days'
  FROM generate_series(4, (SELECT pessoas FROM site_param), 4) AS i;
INSERT INTO pessoa_planta (matricula, planta, validade)
SELECT pg_temp.site_mat(i), '001', localtimestamp(0) + interval '1 year'
  FROM generate_series(5, (SELECT pessoas FROM site_param), 10) AS i;
INSERT INTO pessoa_funcao (matricula, funcao)
SELECT pg_temp.site_mat(i), 1 FROM generate_series(10, (SELECT pessoas FROM site_param), 10) AS i;
INSERT INTO veiculo (id, placa, validade)
SELECT lpad(upper(to_hex(i)), 12, '0'), 'SIT' || i, localtimestamp(0) + interval '1 year'
  FROM generate_series(50, (SELECT pessoas FROM site_param), 50) AS i;
INSERT INTO pessoa_veiculo (matricula, veiculo)
SELECT pg_temp.site_mat(i), lpad(upper(to_hex(i)), 12, '0')
  FROM generate_series(50, (SELECT pessoas FROM site_param), 50) AS i;
INSERT INTO lista_negra (matricula, mensagem)
SELECT pg_temp.site_mat(i), 'LISTADO' FROM generate_series(100, (SELECT pessoas FROM site_param) * 2, 100) AS i;
INSERT INTO bloqueio_excecao (lista, matricula)
SELECT 'SAD', pg_temp.site_mat(i) FROM generate_series(200, (SELECT pessoas FROM site_param), 200) AS i;
INSERT INTO mensagem (matricula, texto, inicio, fim)
SELECT pg_temp.site_mat(i), 'MENSAGEM ' || i, current_date - 1, current_date + 1
  FROM generate_series(20, (SELECT pessoas FROM site_param), 20) AS i;
INSERT INTO matnodar (matricula, end_ip, dia_tipo, faixas)
SELECT pg_temp.site_mat(i), pg_temp.site_ip(i % p.terminais), d::text, rpad('07001900', 56, '0')
  FROM site_param p, generate_series(50, (SELECT pessoas FROM site_param), 50) AS i,
       generate_series(1, 8) AS d;
INSERT INTO beneficio_credito (indice, matricula, creditos)
SELECT '24', pg_temp.site_mat(i), 20 FROM generate_series(2, (SELECT pessoas FROM site_param), 2) AS i;
INSERT INTO digital_pessoa (matricula, familia, nivel)
SELECT pg_temp.site_mat(i), 3, '1' FROM generate_series(10, (SELECT pessoas FROM site_param), 10) AS i;
INSERT INTO digital (matricula, familia, tipo, indice, dado)
SELECT pg_temp.site_mat(i), 3, 'T', k, repeat('A', CASE WHEN k = 6 THEN 26 ELSE 160 END)
  FROM generate_series(10, (SELECT pessoas FROM site_param), 10) AS i, generate_series(1, 6) AS k;

-- A year of passages: on-line passages of known people at the site's terminals.
INSERT INTO passagem (origem, ntipo, matricula, dt_passagem, evento, cod_acesso, sentido,
                      end_ip, aux, marca, registro, dt_chegada)
SELECT 'dam00', 1, m, dt, '99', 1, s, ip, '00', '1',
       m || to_char(dt, 'DDMMYYHH24MI') || '9901' || s || ip || '001', dt
  FROM (SELECT pg_temp.site_mat(1 + (n * 7919) % p.pessoas) AS m,
               localtimestamp(0) - interval '365 days' + n * (interval '365 days' / p.passagens) AS dt,
               (n % 2)::text AS s,
               pg_temp.site_ip((n * 104729) % p.terminais) AS ip
          FROM site_param p, generate_series(1, (SELECT passagens FROM site_param)) AS n) x;

-- A year of credit uses, each at its own minute.
INSERT INTO credlog (matricula, dt_ref, evento, tipo, dt_chegada)
SELECT pg_temp.site_mat(1 + (n * 6007) % p.pessoas),
       date_trunc('minute', localtimestamp(0) - interval '365 days'
                            + n * (interval '365 days' / p.credlog)),
       '99', (n % 2)::smallint, localtimestamp(0)
  FROM site_param p, generate_series(1, (SELECT credlog FROM site_param)) AS n
ON CONFLICT ON CONSTRAINT credlog_matricula_dt_ref_tipo_key DO NOTHING;

-- Finished list items, template loads and commands, and a few still pending.
INSERT INTO pend_on003 (end_ip, ns, identificador, hor_exp, status, dt_fim)
SELECT pg_temp.site_ip(n % p.terminais), n, '20121231235959', 24,
       CASE WHEN n % 50000 = 0 THEN '1' ELSE '0' END, localtimestamp(0)
  FROM site_param p, generate_series(1, (SELECT historico FROM site_param) / 2) AS n;
INSERT INTO pend_on004 (end_ip, ns, identificador, campo, valor, status, dt_fim)
SELECT pg_temp.site_ip(n % p.terminais), n, '20121231235959', 16, '07',
       CASE WHEN n % 50000 = 0 THEN '1' ELSE '0' END, localtimestamp(0)
  FROM site_param p, generate_series(1, (SELECT historico FROM site_param) / 8) AS n;
INSERT INTO pend_on005 (end_ip, ns, identificador, atu, status, dt_fim)
SELECT pg_temp.site_ip(n % p.terminais), n, '20121231235959', '3',
       CASE WHEN n % 50000 = 0 THEN '1' ELSE '0' END, localtimestamp(0)
  FROM site_param p, generate_series(1, (SELECT historico FROM site_param) / 8) AS n;
INSERT INTO dig_carga (end_ip, matricula, status)
SELECT pg_temp.site_ip(n % p.terminais), pg_temp.site_mat(1 + n / p.terminais),
       CASE WHEN n % 50000 = 0 THEN '1' ELSE '0' END
  FROM site_param p, generate_series(0, least((SELECT historico FROM site_param) / 8,
                                               p.terminais::bigint * p.pessoas) - 1) AS n;
INSERT INTO cp_nb (end_ip, st, nodar, comando, dt_inicio, dt_fim)
SELECT pg_temp.site_ip(n % p.terminais), '0', '01', '01', localtimestamp(0), localtimestamp(0)
  FROM site_param p, generate_series(1, (SELECT historico FROM site_param) / 8) AS n;

VACUUM (ANALYZE);
