-- Biometric templates.
--
-- Families (reading argument): 1 handkey, 2 veri, 3 omok, 4 sagem, 5 kvr1. Kinds: 'T'
-- titular (area A), 'A' alternate (area B), 'C' coercion (duress). A set holds up to six
-- pieces in hexadecimal text: handkey one of 18 digits; veri four of 160 and a fifth of
-- 56; the others five of 160 and a sixth of 26.
CREATE TABLE digital_pessoa (
  matricula cod_matricula NOT NULL REFERENCES pessoa (matricula) ON DELETE CASCADE,
  familia   smallint NOT NULL CHECK (familia BETWEEN 1 AND 5),
  nivel     char(1) NOT NULL DEFAULT '1' CHECK (nivel ~ '^[0-9]$'),  -- template level
  dedo_tit  varchar(3),
  dedo_alt  varchar(3),
  dt_atualizacao timestamp NOT NULL DEFAULT localtimestamp(0),
  PRIMARY KEY (matricula, familia)
);
COMMENT ON TABLE digital_pessoa IS 'Per person and family: template level, fingers, last change';

CREATE TABLE digital (
  matricula cod_matricula NOT NULL,
  familia   smallint NOT NULL,
  tipo      char(1) NOT NULL CHECK (tipo IN ('T', 'A', 'C')),
  indice    smallint NOT NULL CHECK (indice BETWEEN 1 AND 6),
  dado      text NOT NULL CHECK (dado ~ '^[0-9A-F]*$' AND length(dado) <= 170),
  PRIMARY KEY (matricula, familia, tipo, indice),
  FOREIGN KEY (matricula, familia) REFERENCES digital_pessoa (matricula, familia) ON DELETE CASCADE
);
COMMENT ON TABLE digital IS 'Template pieces (hex text) per person, family, kind and index';
