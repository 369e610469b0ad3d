-- Pending list changes per terminal and automatic template loads.
--
-- Items are queued by the operating applications with status '1'; the server reads them
-- (status becomes '6', sent), and the terminal's answer marks them '0' (loaded) or sends
-- them back to '1' for another try; after too many tries they end as '3' (failed).
--
-- Finished items stay for ever, so every lookup (and the scanner's views, read every two
-- seconds) goes through a partial index of the items still pending or sent.

-- On-line list changes (expiry list): serial number, identifier, expiry hours.
CREATE TABLE pend_on003 (
  id        bigserial PRIMARY KEY,
  end_ip    cod_end_ip NOT NULL,
  ns        bigint NOT NULL CHECK (ns BETWEEN 0 AND 4294967295),
  identificador char(14) NOT NULL CHECK (identificador ~ '^[0-9]{14}$'),
  hor_exp   smallint NOT NULL DEFAULT 0 CHECK (hor_exp BETWEEN 0 AND 255),
  status    char(1) NOT NULL DEFAULT '1' CHECK (status IN ('1', '6', '0', '3')),
  tentativas smallint NOT NULL DEFAULT 0,
  dt_inclusao timestamp NOT NULL DEFAULT localtimestamp(0),
  dt_envio  timestamp,
  dt_fim    timestamp
);
CREATE INDEX pend_on003_pendente ON pend_on003 (end_ip, id) WHERE status = '1';
CREATE INDEX pend_on003_enviado ON pend_on003 (end_ip, id) WHERE status = '6';
COMMENT ON TABLE pend_on003 IS 'Pending on-line list items (NS, identifier, expiry hours) per terminal';

-- Off-line list changes (field updates): serial number, field code, identifier, value.
CREATE TABLE pend_on004 (
  id        bigserial PRIMARY KEY,
  end_ip    cod_end_ip NOT NULL,
  ns        bigint NOT NULL CHECK (ns BETWEEN 0 AND 4294967295),
  identificador char(14) NOT NULL CHECK (identificador ~ '^[0-9]{14}$'),
  campo     smallint NOT NULL CHECK (campo BETWEEN 0 AND 81),
  valor     varchar(56) NOT NULL CHECK (position(';' IN valor) = 0),
  status    char(1) NOT NULL DEFAULT '1' CHECK (status IN ('1', '6', '0', '3')),
  tentativas smallint NOT NULL DEFAULT 0,
  dt_inclusao timestamp NOT NULL DEFAULT localtimestamp(0),
  dt_envio  timestamp,
  dt_fim    timestamp
);
CREATE INDEX pend_on004_pendente ON pend_on004 (end_ip, id) WHERE status = '1';
CREATE INDEX pend_on004_enviado ON pend_on004 (end_ip, id) WHERE status = '6';
COMMENT ON TABLE pend_on004 IS 'Pending off-line list items (NS, identifier, field code, value) per terminal';

-- Cleanup list: serial number, identifier, new state digit.
CREATE TABLE pend_on005 (
  id        bigserial PRIMARY KEY,
  end_ip    cod_end_ip NOT NULL,
  ns        bigint NOT NULL CHECK (ns BETWEEN 0 AND 4294967295),
  identificador char(14) NOT NULL CHECK (identificador ~ '^[0-9]{14}$'),
  atu       char(1) NOT NULL CHECK (atu ~ '^[0-9]$'),
  status    char(1) NOT NULL DEFAULT '1' CHECK (status IN ('1', '6', '0', '3')),
  tentativas smallint NOT NULL DEFAULT 0,
  dt_inclusao timestamp NOT NULL DEFAULT localtimestamp(0),
  dt_envio  timestamp,
  dt_fim    timestamp
);
CREATE INDEX pend_on005_pendente ON pend_on005 (end_ip, id) WHERE status = '1';
CREATE INDEX pend_on005_enviado ON pend_on005 (end_ip, id) WHERE status = '6';
COMMENT ON TABLE pend_on005 IS 'Pending cleanup list items (NS, identifier, state digit) per terminal';

-- Per terminal: the free counts and load kinds the terminal last reported for its lists.
CREATE TABLE pend_on002 (
  end_ip    cod_end_ip PRIMARY KEY,
  carga_on  varchar(2), livre_on  bigint, dt_on  timestamp,
  carga_off varchar(2), livre_off bigint, dt_off timestamp,
  carga_lpz varchar(2), livre_lpz bigint, livre_lpz_aux bigint, dt_lpz timestamp
);
COMMENT ON TABLE pend_on002 IS 'Last list answers per terminal: load kind and free counts';

-- The scanner's views: one row per terminal with items pending, status '1', and how many.
-- They read only the pending items, over the partial indexes above.
CREATE VIEW pend_on002on AS
  SELECT end_ip, '1'::text AS status, count(*) AS pendentes
    FROM pend_on003 WHERE status = '1' GROUP BY end_ip;
COMMENT ON VIEW pend_on002on IS 'Terminals with on-line list items pending (status 1)';
CREATE VIEW pend_on002off AS
  SELECT end_ip, '1'::text AS status_off, count(*) AS pendentes
    FROM pend_on004 WHERE status = '1' GROUP BY end_ip;
COMMENT ON VIEW pend_on002off IS 'Terminals with off-line list items pending (status_off 1)';
CREATE VIEW pend_on002lpz AS
  SELECT end_ip, '1'::text AS status_lpz, count(*) AS pendentes
    FROM pend_on005 WHERE status = '1' GROUP BY end_ip;
COMMENT ON VIEW pend_on002lpz IS 'Terminals with cleanup list items pending (status_lpz 1)';

-- Automatic template loads: one row per terminal and credential whose templates must be
-- sent. Status '1' pending, '6' listed for the server, '0' loaded, '2' failed.
CREATE TABLE dig_carga (
  end_ip    cod_end_ip NOT NULL,
  matricula cod_matricula NOT NULL,
  status    char(1) NOT NULL DEFAULT '1' CHECK (status IN ('1', '6', '0', '2')),
  tentativas smallint NOT NULL DEFAULT 0,
  dt_inclusao timestamp NOT NULL DEFAULT localtimestamp(0),
  dt_status timestamp NOT NULL DEFAULT localtimestamp(0),
  PRIMARY KEY (end_ip, matricula)
);
CREATE INDEX dig_carga_pendente ON dig_carga (end_ip, dt_inclusao, matricula) WHERE status = '1';
CREATE INDEX dig_carga_enviado ON dig_carga (end_ip) WHERE status = '6';
CREATE INDEX dig_carga_falhou ON dig_carga (end_ip) WHERE status = '2';
COMMENT ON TABLE dig_carga IS 'Automatic template loads per terminal and credential';

-- The scanner's view: terminals with automatic loads pending, over the partial index.
CREATE VIEW dig002 AS
  SELECT end_ip, '1'::text AS status, count(*) AS pendentes
    FROM dig_carga WHERE status = '1' GROUP BY end_ip;
COMMENT ON VIEW dig002 IS 'Terminals with automatic template loads pending (status 1)';
