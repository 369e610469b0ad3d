-- Demo site: one plant, its terminals (addresses 127.0.0.11 .. 127.0.0.20, so that
-- simulated terminals on this machine connect as them), groups, holidays, benefit tables,
-- blocking-list settings, functions and vehicles. Dates are relative to the load time.

INSERT INTO planta (codigo, nome) VALUES ('001', 'Planta Central');

INSERT INTO beneficio (indice, nome, descricao) VALUES
  ('24', 'Beneficio', 'Refeicoes subsidiadas'),
  ('25', 'Lanche', 'Lanche da tarde');

INSERT INTO terminal (end_ip, descricao, tipo, grupo_padrao, familia_digital, planta,
                      grava_direto, refeicao_sentido, lista_beneficio) VALUES
  ('127.000.000.011', 'Portaria principal',          '3', '001', '0', '001', '0', '1', NULL),
  ('127.000.000.012', 'Catraca biometrica (omok)',   '3', '001', '4', '001', '0', '0', NULL),
  ('127.000.000.013', 'Refeitorio (intervalos)',     '2', '001', '0', '001', '0', '1', NULL),
  ('127.000.000.014', 'Refeitorio (beneficio)',      '5', '001', '0', '001', '0', '1', '24'),
  ('127.000.000.015', 'Garagem',                     '3', '001', '0', '001', '0', '0', NULL),
  ('127.000.000.016', 'Leitor de mao (handkey)',     '3', '001', '1', '001', '0', '0', NULL),
  ('127.000.000.017', 'Leitor biometrico (veri)',    '3', '001', '2', '001', '0', '0', NULL),
  ('127.000.000.018', 'Leitor biometrico (sagem)',   '3', '001', '6', '001', '0', '0', NULL),
  ('127.000.000.019', 'Leitor biometrico (kvr1)',    '3', '001', '8', '001', '0', '0', NULL),
  ('127.000.000.020', 'Coletor off-line',            '3', '001', '0', '001', '1', '0', NULL);
-- The meal-interval and work-day band rules are switched on at the interval terminal.
UPDATE terminal SET regra_intervalo = '1', regra_jornada = '1' WHERE end_ip = '127.000.000.013';

-- Groups. A band set is 7 bands hhmmhhmm; unused bands are 00000000.
INSERT INTO grupo (codigo, descricao, fx_dom, fx_seg, fx_ter, fx_qua, fx_qui, fx_sex, fx_sab,
                   fx_ref, fx_int1, fx_int2, fx_int3, fx_int4) VALUES
  ('001', 'Livre 24 horas',
   rpad('00002359', 56, '0'), rpad('00002359', 56, '0'), rpad('00002359', 56, '0'),
   rpad('00002359', 56, '0'), rpad('00002359', 56, '0'), rpad('00002359', 56, '0'),
   rpad('00002359', 56, '0'),
   repeat('11001400', 7), '06000800', '11001400', '18002000', '23000100'),
  ('002', 'Administrativo',
   repeat('0', 56), rpad('0700120013001900', 56, '0'), rpad('0700120013001900', 56, '0'),
   rpad('0700120013001900', 56, '0'), rpad('0700120013001900', 56, '0'),
   rpad('0700120013001900', 56, '0'), rpad('08001200', 56, '0'),
   '00000000' || repeat('11001400', 5) || '00000000',
   '00000000', '11001400', '00000000', '00000000'),
  ('003', 'Noturno (22h as 6h)',
   rpad('22000600', 56, '0'), rpad('22000600', 56, '0'), rpad('22000600', 56, '0'),
   rpad('22000600', 56, '0'), rpad('22000600', 56, '0'), rpad('22000600', 56, '0'),
   rpad('22000600', 56, '0'),
   repeat('23000100', 7), '23000100', '00000000', '00000000', '00000000'),
  ('004', 'Turno A (so na catraca biometrica)',
   repeat('0', 56), rpad('06001430', 56, '0'), rpad('06001430', 56, '0'),
   rpad('06001430', 56, '0'), rpad('06001430', 56, '0'), rpad('06001430', 56, '0'),
   rpad('06001430', 56, '0'),
   repeat('0', 56), '00000000', '11001300', '00000000', '00000000'),
  ('005', 'Fim de semana',
   rpad('08001800', 56, '0'), repeat('0', 56), repeat('0', 56), repeat('0', 56),
   repeat('0', 56), repeat('0', 56), rpad('08001800', 56, '0'),
   repeat('0', 56), '00000000', '00000000', '00000000', '00000000'),
  ('006', 'Feriado (9h as 15h)',
   rpad('09001500', 56, '0'), rpad('09001500', 56, '0'), rpad('09001500', 56, '0'),
   rpad('09001500', 56, '0'), rpad('09001500', 56, '0'), rpad('09001500', 56, '0'),
   rpad('09001500', 56, '0'),
   repeat('0', 56), '00000000', '00000000', '00000000', '00000000');
INSERT INTO grupo_terminal (grupo, end_ip) VALUES ('004', '127.000.000.012');

-- National holidays of this year and the next, and one of the plant.
INSERT INTO feriado (data, planta, descricao)
SELECT make_date(y, f.m, f.d), NULL, f.descr
  FROM generate_series(extract(year FROM current_date)::integer,
                       extract(year FROM current_date)::integer + 1) AS y,
       (VALUES (1, 1, 'Confraternizacao'), (4, 21, 'Tiradentes'), (5, 1, 'Dia do Trabalho'),
               (9, 7, 'Independencia'), (10, 12, 'Nossa Senhora Aparecida'),
               (11, 2, 'Finados'), (11, 15, 'Proclamacao da Republica'),
               (12, 25, 'Natal')) AS f(m, d, descr);
INSERT INTO feriado (data, planta, descricao)
SELECT make_date(y, 6, 13), '001', 'Aniversario da planta'
  FROM generate_series(extract(year FROM current_date)::integer,
                       extract(year FROM current_date)::integer + 1) AS y;

-- Blocking lists: SAD = digits 1-4 of the matrícula (unit), TIPO = digit 5 (type).
INSERT INTO bloqueio_info (nome, posicao, tamanho) VALUES ('SAD', 1, 4), ('TIPO', 5, 1);
INSERT INTO bloqueio_sad (sad, bloqueado, mensagem) VALUES
  ('0001', false, NULL),
  ('0009', true, 'UNIDADE 0009 BLOQUEADA');
INSERT INTO bloqueio_tipo (tipo, bloqueado, mensagem) VALUES
  ('0', false, NULL), ('1', false, NULL), ('3', false, NULL), ('5', false, NULL),
  ('7', true, 'TIPO 7 BLOQUEADO');

INSERT INTO funcao (codigo, descricao) VALUES
  (1, 'Supervisor'), (2, 'Brigadista'), (48, 'Operador de empilhadeira');

INSERT INTO veiculo (id, placa, descricao, validade, bloqueado) VALUES
  ('0A1B2C3D4E5F', 'ABC1D23', 'Carro da frota', localtimestamp(0) + interval '1 year', false),
  ('0A1B2C3D4E60', 'XYZ9K88', 'Carro bloqueado', NULL, true),
  ('0A1B2C3D4E61', 'QWE4R56', 'Carro com licenca vencida', localtimestamp(0) - interval '10 days', false);
