-- Demo data for the terminals' other actions: a smart-card reader, a second benefit
-- terminal on the same benefit table (two terminals can spend one person's credits at
-- once), and a card with pending field updates for the pending identification ('G').

INSERT INTO terminal (end_ip, descricao, tipo, grupo_padrao, familia_digital, planta,
                      grava_direto, refeicao_sentido, lista_beneficio) VALUES
  ('127.000.000.021', 'Leitor de cartao inteligente', '3', '001', '0', '001', '0', '0', NULL),
  ('127.000.000.022', 'Refeitorio 2 (beneficio)',     '5', '001', '0', '001', '0', '1', '24');

-- A card whose identifier is a date and time (15/06/15 12:30:00, as the terminals write
-- them) with a batch of field updates for any terminal: field 1 (a one-byte number),
-- field 16 (a byte of two digits) and field 22 (the 32-character name on the card).
INSERT INTO atu_smart (nserial, identificador) VALUES (500, '15061512300000');
INSERT INTO atu_smart_campo (nserial, ordem, campo, valor) VALUES
  (500, 1, 1, '5'),
  (500, 2, 16, '07'),
  (500, 3, 22, 'ANA SOUZA');
