-- Blocking lists, used when the server runs in blocking-list mode.

-- Where the two blocking fields sit inside the matrícula: 'SAD' (the unit code) and
-- 'TIPO' (the credential type digit), as a 1-based position and a length.
CREATE TABLE bloqueio_info (
  nome    varchar(6) PRIMARY KEY CHECK (nome IN ('SAD', 'TIPO')),
  posicao smallint NOT NULL CHECK (posicao BETWEEN 1 AND 12),
  tamanho smallint NOT NULL CHECK (tamanho BETWEEN 1 AND 9)
);
COMMENT ON TABLE bloqueio_info IS 'Position and length of the SAD and TIPO fields in the matrícula';

-- SAD values (unit codes) and whether credentials of that unit are blocked.
CREATE TABLE bloqueio_sad (
  sad       varchar(9) PRIMARY KEY CHECK (sad ~ '^[0-9A-F]+$'),
  bloqueado boolean NOT NULL DEFAULT true,
  mensagem  varchar(200)
);
COMMENT ON TABLE bloqueio_sad IS 'SAD (unit) values and their blocking state';

-- TIPO values (credential types) and whether they are blocked.
CREATE TABLE bloqueio_tipo (
  tipo      varchar(9) PRIMARY KEY CHECK (tipo ~ '^[0-9A-F]+$'),
  bloqueado boolean NOT NULL DEFAULT true,
  mensagem  varchar(200)
);
COMMENT ON TABLE bloqueio_tipo IS 'TIPO (credential type) values and their blocking state';

-- Credentials exempted from a blocked SAD or TIPO.
CREATE TABLE bloqueio_excecao (
  lista     varchar(4) NOT NULL CHECK (lista IN ('SAD', 'TIPO')),
  matricula cod_matricula NOT NULL,
  mensagem  varchar(200),
  PRIMARY KEY (lista, matricula)
);
COMMENT ON TABLE bloqueio_excecao IS 'Exceptions to the SAD and TIPO blocks, per credential';

-- The black/white list: credentials that are reported as listed when presented (an
-- unregistered credential found here is treated as listed, e.g. a visitor card).
CREATE TABLE lista_negra (
  matricula cod_matricula PRIMARY KEY,
  mensagem  varchar(200),
  dt_inclusao timestamp NOT NULL DEFAULT localtimestamp(0)
);
COMMENT ON TABLE lista_negra IS 'Black/white list of credentials (sqlcon_lista_negra)';
