-- Records of what the terminals report: passages, alarms, inputs, collector states.
-- Every record is kept whole (registro) with its arrival time, next to the fields read
-- from it; a field that cannot be read is left NULL, the record is never refused.

-- Passage log: on-line passages (origem dam00), collected records (dam01 for collections
-- 23/31/32, dam02 for collection 36) and uploaded smart-card records stored directly
-- (dam03). registro is the record text as the server built it (without its length byte).
CREATE TABLE passagem (
  id        bigserial PRIMARY KEY,
  origem    varchar(5) NOT NULL,
  ntipo     smallint,
  matricula varchar(12),
  dt_passagem timestamp,
  evento    char(2),
  cod_acesso smallint,
  sentido   char(1),                 -- '0' entry, '1' exit
  end_ip    varchar(15),
  aux       char(2),
  marca     char(1),                 -- '1' on line, '0' uploaded record stored directly
  ident_extra varchar(15),           -- extra identifier or vehicle plate
  coordenadas varchar(22),
  placa     varchar(15),             -- vehicle plate when an extra identifier is also present
  registro  text NOT NULL,
  dt_chegada timestamp NOT NULL DEFAULT clock_timestamp()::timestamp(0)
);
CREATE INDEX passagem_matricula ON passagem (matricula, dt_passagem);
CREATE INDEX passagem_end_ip ON passagem (end_ip, dt_passagem);
COMMENT ON TABLE passagem IS 'Passage log: every record stored by the server, with arrival time';

-- Emergency alarms (alarm code 55-58 emergency input 1-4, 59 other input).
CREATE TABLE alarme (
  id        bigserial PRIMARY KEY,
  end_ip    varchar(15),
  codigo    char(2),
  dt_alarme timestamp,
  complemento char(1),
  registro  text NOT NULL,
  dt_chegada timestamp NOT NULL DEFAULT clock_timestamp()::timestamp(0)
);
COMMENT ON TABLE alarme IS 'Alarm records from terminals';

-- Input-state and on-line-state records (sqlentrada_nodar).
CREATE TABLE entrada_estado (
  id        bigserial PRIMARY KEY,
  modo      smallint,
  end_ip    varchar(15),
  dt_estado timestamp,
  online    char(1),
  estado1   varchar(29),
  marca     char(1),                 -- '1' on-line state record
  estado2   varchar(29),
  registro  text NOT NULL,
  dt_chegada timestamp NOT NULL DEFAULT clock_timestamp()::timestamp(0)
);
CREATE INDEX entrada_estado_end_ip ON entrada_estado (end_ip, id);
COMMENT ON TABLE entrada_estado IS 'Input and on-line state records of terminals';

-- Collector (terminal and server) states, the latest per address.
CREATE TABLE coletor_status (
  end_ip    varchar(15) PRIMARY KEY,
  tipo_chamada varchar(5),
  end_supervisor varchar(15),
  tipo      char(1),                 -- '1' terminal, '2' the server itself
  dt_banco  timestamp,
  situacao  char(1),
  registro  text NOT NULL,
  dt_chegada timestamp NOT NULL DEFAULT clock_timestamp()::timestamp(0)
);
COMMENT ON TABLE coletor_status IS 'Latest collector state per address (periodic)';
