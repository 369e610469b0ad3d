-- Plants, terminals and holidays.

-- A plant (site) groups terminals; holidays and plant-specific validities refer to it.
CREATE TABLE planta (
  codigo cod_planta PRIMARY KEY,
  nome   varchar(60) NOT NULL
);
COMMENT ON TABLE planta IS 'Plants (sites); code of 3 digits';

-- One row per access terminal, keyed by its address in the 15-character zero-padded
-- dotted form under which the server knows it. The one-character settings are handed to
-- the server by sqlcons_term_fer_tcp418 in the terminal record.
CREATE TABLE terminal (
  end_ip          cod_end_ip PRIMARY KEY,
  descricao       varchar(60) NOT NULL,
  -- '2' interval/credit terminal, '5' benefit terminal, '3' (and others) ordinary
  tipo            char(1) NOT NULL DEFAULT '3' CHECK (tipo ~ '^[0-9]$'),
  grupo_padrao    text NOT NULL DEFAULT '000' CHECK (grupo_padrao ~ '^[0-9]{3}$'),
  -- biometric family: '0' none, '1' handkey, '2'/'3' veri, '4'/'5' omok, '6'/'7' sagem, '8' kvr1
  familia_digital char(1) NOT NULL DEFAULT '0' CHECK (familia_digital ~ '^[0-8]$'),
  planta          cod_planta NOT NULL REFERENCES planta (codigo),
  -- '1': uploaded off-line records are stored without consulting the person
  grava_direto    char(1) NOT NULL DEFAULT '0' CHECK (grava_direto IN ('0', '1')),
  -- meal rule direction: '1' entries, '2' exits, '0' none (two settings)
  refeicao_sentido  char(1) NOT NULL DEFAULT '0' CHECK (refeicao_sentido IN ('0', '1', '2')),
  refeicao_sentido2 char(1) NOT NULL DEFAULT '0' CHECK (refeicao_sentido2 IN ('0', '1', '2')),
  -- '1': meal-interval rule enabled at this terminal
  regra_intervalo   char(1) NOT NULL DEFAULT '0' CHECK (regra_intervalo IN ('0', '1')),
  -- '1': work-day band rule enabled at this terminal
  regra_jornada     char(1) NOT NULL DEFAULT '0' CHECK (regra_jornada IN ('0', '1')),
  -- further one-character setting handed over at record position 18 (site-defined)
  flag_extra      char(1) NOT NULL DEFAULT '0',
  -- benefit table of a benefit terminal
  lista_beneficio text,
  -- time zone of the terminal's clock (IANA name); NULL = the database's own
  fuso            varchar(40),
  -- '1': the terminal must be told to reload (answered by sqlapl_recarga)
  recarga         char(1) NOT NULL DEFAULT '0' CHECK (recarga IN ('0', '1')),
  -- last on-line state reported through sqlentrada_nodar and when
  online          char(1),
  dt_online       timestamp,
  -- last forced update recorded by sqlatu_forcdat07
  forcada_tipo    varchar(5),
  forcada_data    varchar(15),
  dt_forcada      timestamp
);
COMMENT ON TABLE terminal IS 'Access terminals keyed by end_ip (000.000.000.000 form) with the settings of the terminal record';

-- Holidays: a NULL plant is a holiday everywhere.
CREATE TABLE feriado (
  id        serial PRIMARY KEY,
  data      date NOT NULL,
  planta    cod_planta REFERENCES planta (codigo),
  descricao varchar(50) NOT NULL
);
CREATE UNIQUE INDEX feriado_data_planta ON feriado (data, coalesce(planta, ''));
COMMENT ON TABLE feriado IS 'Holidays by date, for one plant or (planta NULL) for all';

-- The date of the passage a terminal's requests are about: the action dispatcher looks the
-- terminal up with the passage date before the rules run (sqlcons_term_fer_tcp418), and
-- the group rule (sqlgrp_set_fx_tcp) gives the band set of that date's weekday. Written
-- when the date changes, so about once a day per terminal.
CREATE TABLE terminal_dia (
  end_ip    cod_end_ip PRIMARY KEY REFERENCES terminal (end_ip) ON DELETE CASCADE,
  dia       date NOT NULL,
  dt_registro timestamp NOT NULL DEFAULT localtimestamp(0)
);
COMMENT ON TABLE terminal_dia IS 'Date of the passage last looked up per terminal (weekday of the group rule)';
