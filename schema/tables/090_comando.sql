-- Pending commands for the terminals and the notices the server writes back.

-- Pending command records written by the operating applications, one row per command.
-- The scanner lists the terminals with rows where st = '1', blueb = '00' and nodar = '00'.
--   st      '1' pending, '6' handed to the server, '0' executed, '3' failed
--   blueb   '00' once the writing application has finished the record (another value
--           keeps it back while it is being written)
--   nodar   '00' not taken, '01' taken by the communication server
--   comando command number (2 digits), lista the list selector, parametro 15 characters;
--   the last parameter character '1' marks an interruption request (command 24, or a
--   template command that stops a running template load)
CREATE TABLE cp_nb (
  id        bigserial PRIMARY KEY,
  end_ip    cod_end_ip NOT NULL,
  st        char(1) NOT NULL DEFAULT '1',
  blueb     char(2) NOT NULL DEFAULT '00',
  nodar     char(2) NOT NULL DEFAULT '00',
  comando   text NOT NULL CHECK (comando ~ '^[0-9]{2}$'),
  lista     char(1) NOT NULL DEFAULT '0',
  parametro varchar(15) NOT NULL DEFAULT '',
  mensagem  varchar(40),
  resposta  varchar(30),
  dt_inclusao timestamp NOT NULL DEFAULT localtimestamp(0),
  dt_inicio timestamp,
  dt_fim    timestamp
);
-- Executed commands stay in the table: every lookup goes through an index of the rows
-- still open. cp_nb_pronto holds exactly the rows the scanner lists (its cursor text).
CREATE INDEX cp_nb_pendente ON cp_nb (end_ip, id) WHERE st = '1';
CREATE INDEX cp_nb_pronto ON cp_nb (end_ip, id) WHERE st = '1' AND blueb = '00' AND nodar = '00';
CREATE INDEX cp_nb_tomado ON cp_nb (end_ip, id) WHERE nodar <> '00' AND st IN ('1', '6');
COMMENT ON TABLE cp_nb IS 'Pending commands per terminal (st, blueb, nodar as read by the scanner)';

-- Notices written by the server (sqlavisa_cpbb_novell_tcp): the 48-character record kept
-- whole with its arrival time, and its fields. Kind '1' notices carry a date-time and a
-- matrícula; command notices ('2' progress, '8' executed, '9' failed) an answer text.
CREATE TABLE cp_bn (
  id        bigserial PRIMARY KEY,
  end_ip    text,
  codigo    char(2),
  tipo      char(1),
  texto     varchar(30),
  dt_aviso  timestamp,
  matricula varchar(12),
  registro  text NOT NULL,
  dt_chegada timestamp NOT NULL DEFAULT localtimestamp(0)
);
CREATE INDEX cp_bn_end_ip ON cp_bn (end_ip, id);
COMMENT ON TABLE cp_bn IS 'Notices from the server (error notices, command outcomes), raw record kept';

-- Forced updates recorded for a terminal (sqlatu_forcdat07).
CREATE TABLE atu_forcada (
  id        bigserial PRIMARY KEY,
  end_ip    text NOT NULL,
  tipo      varchar(5),
  data      varchar(15),
  dt_chegada timestamp NOT NULL DEFAULT localtimestamp(0)
);
COMMENT ON TABLE atu_forcada IS 'History of forced updates reported by terminals';
