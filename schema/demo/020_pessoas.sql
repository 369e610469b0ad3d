-- Demo people: one credential per rule (see schema/README.md for the list). Everybody's
-- PIN is the last six digits of the matrícula. Unless stated, a person is active, in group
-- 001 (24 hours) on every kind of day, and without restrictions.

INSERT INTO pessoa (matricula, nome, grupo, grupo_sab, grupo_dom, grupo_fer, senha_cod)
SELECT m, n, g, g, g, g, aux_senha_cod(right(m, 6))
  FROM (VALUES
    ('000100000001', 'Ana Souza', '001'),
    ('000100000002', 'Bruno Lima', '002'),
    ('000100000003', 'Carla Dias', '003'),
    ('000100000004', 'Diego Alves', '001'),
    ('000100000005', 'Elisa Rocha', '001'),
    ('000100000006', 'Fabio Nunes', '001'),
    ('000100000007', 'Gabriela Melo', '001'),
    ('000100000008', 'Hugo Prado', '001'),
    ('000100000011', 'Igor Teles', '001'),
    ('000100000012', 'Julia Reis', '001'),
    ('000100000013', 'Kleber Moura', '002'),
    ('000100000014', 'Laura Pinto', '002'),
    ('000100000015', 'Marcos Vidal', '004'),
    ('000100000016', 'Nina Castro', '002'),
    ('000100000017', 'Otavio Ramos', '001'),
    ('000100000018', 'Paula Freitas', '001'),
    ('000100000019', 'Quesia Lopes', '001'),
    ('000100000020', 'Rafael Costa', '001'),
    ('000100000021', 'Sofia Barros', '001'),
    ('000100000022', 'Tiago Mendes', '001'),
    ('000100000023', 'Ursula Campos', '001'),
    ('000100000024', 'Vitor Sales', '001'),
    ('000100000025', 'Wagner Silva', '001'),
    ('000100000026', 'Xenia Farias', '001'),
    ('000100000027', 'Yara Gomes', '001'),
    ('000100000028', 'Zeca Borges', '001'),
    ('000100000029', 'Alice Teixeira', '001'),
    ('000100000030', 'Bernardo Cruz', '001'),
    ('000130000031', 'Cecilia Ramos', '001'),
    ('000100000032', 'Davi Lima', '001'),
    ('000900000033', 'Eva Martins', '001'),
    ('000900000034', 'Felipe Araujo', '001'),
    ('000170000035', 'Gustavo Reis', '001'),
    ('000100000036', 'Helena Duarte', '004'),
    ('000100000037', 'Ivo Santos', '001'),
    ('000100000038', 'Joana Prates', '001'),
    ('000100000039', 'Karina Alves', '001'),
    ('000100000040', 'Leonardo Brito', '001')
  ) AS v(m, n, g);

-- Substitute cards of Hugo Prado: one valid for 30 days, one expired.
INSERT INTO pessoa (matricula, nome, grupo, grupo_sab, grupo_dom, grupo_fer, senha_cod,
                    status, titular, validade)
VALUES ('000150000009', 'Cartao provisorio de Hugo Prado', '001', '001', '001', '001',
        aux_senha_cod('000009'), '4', '000100000008', localtimestamp(0) + interval '30 days'),
       ('000150000010', 'Cartao provisorio vencido de Hugo', '001', '001', '001', '001',
        aux_senha_cod('000010'), '4', '000100000008', localtimestamp(0) - interval '1 day');

-- Validity.
UPDATE pessoa SET validade = localtimestamp(0) - interval '30 days' WHERE matricula = '000100000004';
UPDATE pessoa SET validade = localtimestamp(0) + interval '1 year' WHERE matricula = '000100000005';
-- Status digits. Hugo Prado's own card is replaced by his substitute cards: a holder
-- passes through a substitute card while away (2), not while active.
UPDATE pessoa SET status = '2' WHERE matricula = '000100000008';
UPDATE pessoa SET status = '1' WHERE matricula = '000100000006';
UPDATE pessoa SET status = '5' WHERE matricula = '000100000007';
UPDATE pessoa SET status = '6' WHERE matricula = '000100000016';
-- Meal control: one meal per 60 minutes inside the meal band (11:00-14:00).
UPDATE pessoa SET refeicao_controle = '1', refeicao_intervalo = 60 WHERE matricula = '000100000011';
-- Restriction period in force from yesterday for 30 days, restriction flag on.
UPDATE pessoa SET checa_periodo = '1', restricao = '1',
                  restricao_ini = current_date - 1, restricao_fim = current_date + 30
 WHERE matricula = '000100000012';
-- Holiday group 006 (9h-15h) on holidays; weekday group 002.
UPDATE pessoa SET grupo_fer = '006' WHERE matricula = '000100000013';
-- Weekend group 005 on Saturdays and Sundays; weekday group 002.
UPDATE pessoa SET grupo_sab = '005', grupo_dom = '005' WHERE matricula = '000100000014';
-- Group 004 is valid only at 127.000.000.012; elsewhere the auxiliary groups decide.
UPDATE pessoa SET grupo_sab = '004', grupo_dom = '004', grupo_fer = '004'
 WHERE matricula IN ('000100000015', '000100000036');
INSERT INTO pessoa_grupo_aux (matricula, ordem, grupo, inicio, fim) VALUES
  ('000100000015', 1, '003', date_trunc('month', localtimestamp(0)) + interval '1 month',
   date_trunc('month', localtimestamp(0)) + interval '2 months'),
  ('000100000015', 2, '001', localtimestamp(0) - interval '1 day',
   localtimestamp(0) + interval '10 days');
-- Position (zone) control with anti-double passage; currently in zone 01.
UPDATE pessoa SET controle_posicao = '1', posicao = '01' WHERE matricula = '000100000017';
-- Messages in the access record: every day, and today only with two showings left.
UPDATE pessoa SET mensagem = 'BEM-VINDA, PAULA', mensagem_data = '999999'
 WHERE matricula = '000100000018';
UPDATE pessoa SET mensagem = 'COMPARECER AO RH', mensagem_data = to_char(current_date, 'DDMMYY'),
                  mensagem_contador = 2
 WHERE matricula = '000100000019';
-- Interval credits (interval terminal 127.000.000.013, credit mode 1).
UPDATE pessoa SET modo_credito = '1', credito1 = 2, credito2 = 2, credito3 = 1, credito4 = 0
 WHERE matricula = '000100000022';
-- Work-day rest rule: 11 hours of rest after the last exit, which was two hours ago.
UPDATE pessoa SET regra_descanso = '1', descanso_min = 660, tolerancia_a = 10, tolerancia_b = 10,
                  ult_saida = localtimestamp(0) - interval '2 hours'
 WHERE matricula = '000100000029';
-- Visitor card collected at the exit: leaving to zone 0 blocks it.
UPDATE pessoa SET tipo_cartao = '4', cartao4_bloqueia = '1' WHERE matricula = '000100000030';
-- Visitor with a day card valid until tonight.
UPDATE pessoa SET status = '7', tipo_cartao = '3',
                  validade = date_trunc('day', localtimestamp(0)) + interval '23 hours 59 minutes'
 WHERE matricula = '000130000031';
-- Valid in general, expired at plant 001.
UPDATE pessoa SET validade = localtimestamp(0) + interval '1 year' WHERE matricula = '000100000032';
INSERT INTO pessoa_planta (matricula, planta, validade)
VALUES ('000100000032', '001', localtimestamp(0) - interval '1 day'),
       ('000100000005', '001', localtimestamp(0) + interval '1 year');
-- Away (status 2) but enrolled for biometrics (category 2): passes on biometric terminals.
UPDATE pessoa SET status = '2', categoria = '2' WHERE matricula = '000100000037';
-- Anti-double passage reference set to now.
UPDATE pessoa SET controle_posicao = '1', antidupla = localtimestamp(0) WHERE matricula = '000100000038';
-- Meal-interval and work-day band rules.
UPDATE pessoa SET regra_intervalo = '1', regra_jornada = '1', intervalo_max = '1.5',
                  intervalo_min = '030', jornada_max = '480',
                  jornada_inicio = localtimestamp(0) - interval '9 hours'
 WHERE matricula = '000100000039';

-- Credential x terminal bands of Helena Duarte at the main gate, every day type.
INSERT INTO matnodar (matricula, end_ip, dia_tipo, faixas, laces)
SELECT '000100000036', '127.000.000.011', d::text, rpad('07001900', 56, '0'), '077'
  FROM generate_series(1, 8) AS d;

-- Functions.
INSERT INTO pessoa_funcao (matricula, funcao) VALUES
  ('000100000021', 1), ('000100000021', 48);

-- Vehicles of Rafael Costa: one valid, one blocked, one expired.
INSERT INTO pessoa_veiculo (matricula, veiculo, validade, bloqueado) VALUES
  ('000100000020', '0A1B2C3D4E5F', localtimestamp(0) + interval '6 months', false),
  ('000100000020', '0A1B2C3D4E60', NULL, false),
  ('000100000020', '0A1B2C3D4E61', NULL, false);

-- Benefit credits in table 24: one left, none left.
INSERT INTO beneficio_credito (indice, matricula, creditos) VALUES
  ('24', '000100000023', 1), ('24', '000100000024', 0), ('24', '000100000001', 20);

-- Messages for message queries.
INSERT INTO mensagem (matricula, texto, inicio, fim) VALUES
  ('000100000040', 'RETIRAR CRACHA NA PORTARIA', current_date, current_date + 7),
  ('000100000040', 'MENSAGEM ANTIGA', current_date - 30, current_date - 20);

-- Black/white list: an unregistered visitor credential, and a blocked credential.
INSERT INTO lista_negra (matricula, mensagem) VALUES
  ('000100000099', 'VISITANTE AUTORIZADO'),
  ('000900000033', 'UNIDADE BLOQUEADA');
INSERT INTO bloqueio_excecao (lista, matricula, mensagem) VALUES
  ('SAD', '000900000034', 'LIBERADO PELA SEGURANCA');
