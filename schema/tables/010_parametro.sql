-- Site-wide settings of the database side, one value per key. The stored functions read
-- them with aux_parametro(); an installation changes them with plain UPDATEs.
CREATE TABLE parametro (
  chave     varchar(30) PRIMARY KEY,
  valor     varchar(100) NOT NULL,
  descricao varchar(200)
);
COMMENT ON TABLE parametro IS 'Settings of the database side (key -> value), read by the stored functions';

INSERT INTO parametro (chave, valor, descricao) VALUES
  ('LIM_TEMPO_CRED', '30',
   'minimum minutes between two uses of a credit (benefit or interval) by one person'),
  ('DIG_MAX_TENTATIVAS', '5',
   'failed deliveries after which a pending list item or template load is given up'),
  ('SENHA_DESLOCAMENTO', '17',
   'offset of the personal-code scrambling: stored character i = digit character + i + offset');
