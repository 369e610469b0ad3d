-- Vehicles and the people allowed to drive them.

-- A vehicle, known by the 6-byte identifier its tag sends (12 hexadecimal characters).
CREATE TABLE veiculo (
  id        text PRIMARY KEY CHECK (id ~ '^[0-9A-F]{12}$'),
  placa     varchar(10) NOT NULL,
  descricao varchar(60),
  validade  timestamp,
  bloqueado boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE veiculo IS 'Vehicles by tag identifier (12 hex characters), plate, validity, block';

CREATE TABLE pessoa_veiculo (
  matricula cod_matricula NOT NULL REFERENCES pessoa (matricula) ON DELETE CASCADE,
  veiculo   text NOT NULL REFERENCES veiculo (id) ON DELETE CASCADE,
  validade  timestamp,
  bloqueado boolean NOT NULL DEFAULT false,
  PRIMARY KEY (matricula, veiculo)
);
COMMENT ON TABLE pessoa_veiculo IS 'Which person may pass with which vehicle, until when';
