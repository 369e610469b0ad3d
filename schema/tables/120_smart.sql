-- Smart-card updates and the records collected from smart cards.

-- A batch of field updates for one card (identifier of 14 digits) under a serial number,
-- for any terminal (end_ip NULL) or one. Delivered to a terminal either when it asks for
-- the card ('G' request) or by command 66; the terminal's reports close it.
--   status '1' pending, '0' applied, '3' refused by the terminal, 'X' expired
CREATE TABLE atu_smart (
  nserial   bigint PRIMARY KEY CHECK (nserial BETWEEN 0 AND 4294967295),
  identificador text NOT NULL CHECK (identificador ~ '^[0-9A-F]{14}$'),
  end_ip    cod_end_ip,
  status    char(1) NOT NULL DEFAULT '1' CHECK (status IN ('1', '0', '3', 'X')),
  dt_inclusao timestamp NOT NULL DEFAULT localtimestamp(0),
  dt_envio  timestamp,
  end_ip_atu varchar(15),
  livre     bigint,
  dt_fim    timestamp
);
CREATE INDEX atu_smart_identificador ON atu_smart (identificador, status);
COMMENT ON TABLE atu_smart IS 'Smart-card update batches per card identifier and serial number';

CREATE TABLE atu_smart_campo (
  nserial   bigint NOT NULL REFERENCES atu_smart (nserial) ON DELETE CASCADE,
  ordem     smallint NOT NULL,
  campo     smallint NOT NULL CHECK (campo BETWEEN 1 AND 81),
  valor     varchar(56) NOT NULL CHECK (position('[' IN valor) = 0),
  PRIMARY KEY (nserial, ordem)
);
COMMENT ON TABLE atu_smart_campo IS 'Fields (code, value text) of a smart-card update batch';

-- A batch travels to the terminal as one list of values of at most 1500 characters (each
-- value ended by '['); a batch that would not fit is refused when it is written.
CREATE FUNCTION aux_atu_smart_tamanho() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF (SELECT coalesce(sum(length(c.valor) + 1), 0) + 1 FROM atu_smart_campo c
       WHERE c.nserial = NEW.nserial) > 1500 THEN
    RAISE EXCEPTION 'smart-card update batch % is longer than 1500 characters', NEW.nserial
      USING ERRCODE = '22001';
  END IF;
  RETURN NULL;
END $$;
CREATE CONSTRAINT TRIGGER atu_smart_campo_tamanho AFTER INSERT OR UPDATE ON atu_smart_campo
  FOR EACH ROW EXECUTE FUNCTION aux_atu_smart_tamanho();

-- Reports of terminals about cards: 'A' updated, 'L' update consumed, 'E' expired.
CREATE TABLE smart_registro (
  id        bigserial PRIMARY KEY,
  tipo      char(1) NOT NULL,
  identificador varchar(14),
  nserial   bigint,
  data      varchar(6),
  hora      varchar(4),
  end_ip    varchar(15),
  livre     bigint,
  registro  text NOT NULL,
  dt_chegada timestamp NOT NULL DEFAULT clock_timestamp()::timestamp(0)
);
COMMENT ON TABLE smart_registro IS 'Card update reports from terminals (A updated, L consumed, E expired)';

-- Answers of terminals to pending identifications ('H' after a 'G' request).
CREATE TABLE pendon_resposta (
  id        bigserial PRIMARY KEY,
  resposta  varchar(2),
  nserial   varchar(15),
  end_ip    varchar(20),
  livre     bigint,
  livre_off bigint,
  data_cod  varchar(20),
  data_fim  varchar(20),
  evento    varchar(5),
  dt_chegada timestamp NOT NULL DEFAULT clock_timestamp()::timestamp(0)
);
COMMENT ON TABLE pendon_resposta IS 'Terminal answers to pending on-line updates';

-- Pending smart-card records collected from terminals (commands 63 and 84).
CREATE TABLE smart_pend_coletado (
  id        bigserial PRIMARY KEY,
  ntip      smallint,
  end_ip    varchar(20),
  nserial   varchar(10),
  identificador varchar(14),
  campo     varchar(2),
  valor     varchar(56),
  registro  text NOT NULL,
  dt_chegada timestamp NOT NULL DEFAULT clock_timestamp()::timestamp(0)
);
COMMENT ON TABLE smart_pend_coletado IS 'Pending smart-card records collected from terminals';

-- Smart-card backup records collected from terminals.
CREATE TABLE smart_backup (
  id        bigserial PRIMARY KEY,
  matricula varchar(12),
  data      varchar(6),
  cod_acesso varchar(2),
  sentido   char(1),
  end_ip    varchar(15),
  registro  text NOT NULL,
  dt_chegada timestamp NOT NULL DEFAULT clock_timestamp()::timestamp(0)
);
COMMENT ON TABLE smart_backup IS 'Smart-card backup records collected from terminals';
