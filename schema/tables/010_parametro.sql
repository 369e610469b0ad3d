-- Site-wide settings of the database side, one value per key. The stored functions read
-- them with aux_parametro(); an installation changes them with plain UPDATEs.
CREATE TABLE parametro (
  chave     varchar(30) PRIMARY KEY,
  valor     varchar(100) NOT NULL,
  descricao varchar(200),
  -- The numeric settings must read as numbers; the scrambling offset must keep every
  -- scrambled digit a printable ASCII character (the server reads the record by byte).
  CHECK (chave NOT IN ('LIM_TEMPO_CRED', 'DIG_MAX_TENTATIVAS') OR valor ~ '^[0-9]{1,4}$'),
  CHECK (chave <> 'SENHA_DESLOCAMENTO'
         OR CASE WHEN valor ~ '^[0-9]{1,2}$' THEN valor::integer <= 64 ELSE false END)
);
COMMENT ON TABLE parametro IS 'Settings of the database side (key -> value), read by the stored functions';

INSERT INTO parametro (chave, valor, descricao) VALUES
  ('LIM_TEMPO_CRED', '30',
   'minimum minutes between two uses of a credit (benefit or interval) by one person'),
  ('DIG_MAX_TENTATIVAS', '5',
   'failed deliveries after which a pending list item or template load is given up'),
  ('SENHA_DESLOCAMENTO', '17',
   'offset of the personal-code scrambling: stored character i = digit character + i + offset');
