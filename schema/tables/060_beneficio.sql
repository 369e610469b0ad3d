-- Benefits (counted credits such as meals), the credit log and debtors.

-- Benefit tables; a benefit terminal names the one it controls. Index 24 "Beneficio" is
-- the table the server falls back to when a terminal names none.
CREATE TABLE beneficio (
  indice    text PRIMARY KEY CHECK (indice ~ '^[0-9]{2}$'),
  nome      varchar(15) NOT NULL,
  descricao varchar(60)
);
COMMENT ON TABLE beneficio IS 'Benefit tables (index, name)';
ALTER TABLE terminal ADD FOREIGN KEY (lista_beneficio) REFERENCES beneficio (indice);

-- Remaining credits of a person in a benefit table.
CREATE TABLE beneficio_credito (
  indice    text NOT NULL REFERENCES beneficio (indice),
  matricula cod_matricula NOT NULL REFERENCES pessoa (matricula) ON DELETE CASCADE,
  creditos  smallint NOT NULL DEFAULT 0 CHECK (creditos BETWEEN 0 AND 99),
  posic     varchar(25) NOT NULL DEFAULT '',
  dt_atualizacao timestamp NOT NULL DEFAULT localtimestamp(0),
  PRIMARY KEY (indice, matricula)
);
COMMENT ON TABLE beneficio_credito IS 'Credits per person and benefit table';

-- Every change of a benefit credit written back by the server.
CREATE TABLE beneficio_log (
  id        bigserial PRIMARY KEY,
  indice    text NOT NULL,
  matricula text NOT NULL,
  creditos_antes smallint,
  creditos  smallint NOT NULL,
  dt_chegada timestamp NOT NULL DEFAULT localtimestamp(0)
);
COMMENT ON TABLE beneficio_log IS 'History of benefit credit updates';

-- Credit log: one row per credit use (tipo 1 benefit terminal, 0 interval terminal). A
-- second entry for the same person, time and kind is a duplicate (an uploaded record
-- already seen on line). Probed by name (sqlexiste_tabela 'CREDLOG').
CREATE TABLE credlog (
  id        bigserial PRIMARY KEY,
  matricula cod_matricula NOT NULL,
  dt_ref    timestamp NOT NULL,
  evento    char(2) NOT NULL DEFAULT '99',
  tipo      smallint NOT NULL,
  dt_chegada timestamp NOT NULL DEFAULT localtimestamp(0),
  UNIQUE (matricula, dt_ref, tipo)
);
COMMENT ON TABLE credlog IS 'Credit uses per person (tipo 1 benefit, 0 interval terminal)';

-- Debtors: entries released without credit. Kind '1' benefit terminal, '3' interval
-- terminal inside an interval, '4' interval terminal outside every interval.
CREATE TABLE devedor (
  id        bigserial PRIMARY KEY,
  matricula text NOT NULL,
  dt_passagem timestamp,
  evento    char(2),
  end_ip    text,
  beneficio varchar(15),
  tipo      char(1),
  registro  text NOT NULL,
  dt_chegada timestamp NOT NULL DEFAULT localtimestamp(0)
);
CREATE INDEX devedor_matricula ON devedor (matricula);
COMMENT ON TABLE devedor IS 'Debtor records (entries released without credit), raw record kept';
