-- People and their credentials.

-- One row per credential (matrícula, 12 characters). A substitute card is a row of its own
-- with status '4' whose titular names the holder's credential. The columns feed the access
-- record that sqlcon_acesso8 assembles; the record positions are given per column.
--
-- Status digit (position 22): 0 active, 1 blocked, 2 away (passes only on a biometric
-- terminal when categoria is '2'), 3 dismissed, 4 substitute card, 5 lost card,
-- 6 free pass (no rule is checked), 7 visitor (checked as active), 8 on leave (as 2).
-- Card kind (position 21): '1' badge, '2' smart card, '3' day card (must leave on the day of
-- its validity end), '4' visitor card collected at the exit.
--
-- The server reads the record that sqlcon_acesso8 builds from these columns byte by byte,
-- so every column that goes into it holds ASCII of its fixed width (or is NULL where the
-- record has a default); the texts people type (message, position text) are sent without
-- their accents instead.
CREATE TABLE pessoa (
  matricula        cod_matricula PRIMARY KEY,
  nome             varchar(60) NOT NULL,
  grupo            cod_grupo NOT NULL REFERENCES grupo (codigo),          -- 12-14 weekday group
  -- 15-20 personal code, scrambled (see aux_senha_cod)
  senha_cod        text CHECK (senha_cod ~ '^[!-~]{6}$'),
  tipo_cartao      char(1) NOT NULL DEFAULT '1' CHECK (tipo_cartao ~ '^[0-9]$'),   -- 21
  status           char(1) NOT NULL DEFAULT '0' CHECK (status ~ '^[0-9]$'),        -- 22
  posicao          char(2) NOT NULL DEFAULT '99' CHECK (posicao ~ '^[0-9]{2}$'),   -- 23-24
  grupo_usado      text NOT NULL DEFAULT '000' CHECK (grupo_usado ~ '^[0-9]{3}$'),   -- 25-27
  planta_usada     text NOT NULL DEFAULT '000' CHECK (planta_usada ~ '^[0-9]{3}$'), -- 28-30
  validade         timestamp,             -- 227-236 validity end (NULL = none)
  ult_passagem     timestamp,             -- 237-246 last passage
  ult_terminal     cod_end_ip,            -- 247-261 terminal of the last passage
  refeicao_controle char(1) NOT NULL DEFAULT '0' CHECK (refeicao_controle IN ('0', '1')), -- 262
  refeicao_tomada  text NOT NULL DEFAULT '0' CHECK (refeicao_tomada ~ '^[ -~]$'),  -- 263
  refeicao_chave   text NOT NULL DEFAULT '0000000000'                              -- 264-273
                   CHECK (refeicao_chave ~ '^[ -~]{10}$'),
  refeicao_intervalo smallint NOT NULL DEFAULT 0 CHECK (refeicao_intervalo BETWEEN 0 AND 999), -- 274-276
  restricao_ini    date,                  -- 305-310 restriction period
  restricao_fim    date,                  -- 311-316
  mensagem         varchar(32) NOT NULL DEFAULT '',                                -- 317-348
  mensagem_data    char(6) NOT NULL DEFAULT '000000' CHECK (mensagem_data ~ '^[0-9]{6}$'), -- 349-354
  mensagem_contador smallint NOT NULL DEFAULT 0 CHECK (mensagem_contador BETWEEN 0 AND 99), -- 355-356
  credito1         smallint NOT NULL DEFAULT 0 CHECK (credito1 BETWEEN 0 AND 99),  -- 357-358
  credito2         smallint NOT NULL DEFAULT 0 CHECK (credito2 BETWEEN 0 AND 99),  -- 363-364
  credito3         smallint NOT NULL DEFAULT 0 CHECK (credito3 BETWEEN 0 AND 99),  -- 369-370
  credito4         smallint NOT NULL DEFAULT 0 CHECK (credito4 BETWEEN 0 AND 99),  -- 375-376
  credito5         smallint NOT NULL DEFAULT 0 CHECK (credito5 BETWEEN 0 AND 99),  -- 381-382
  credito6         smallint NOT NULL DEFAULT 0 CHECK (credito6 BETWEEN 0 AND 99),  -- 387-388
  ult_passagem_intervalo timestamp,       -- 393-402 last passage on an interval terminal
  titular          cod_matricula REFERENCES pessoa (matricula),                   -- 403-414
  grupo_sab        cod_grupo REFERENCES grupo (codigo),                            -- 484-486
  grupo_dom        cod_grupo REFERENCES grupo (codigo),                            -- 487-489
  grupo_fer        cod_grupo REFERENCES grupo (codigo),                            -- 490-492
  controle_posicao char(1) NOT NULL DEFAULT '0' CHECK (controle_posicao IN ('0', '1')), -- 493
  restricao        char(1) NOT NULL DEFAULT '0' CHECK (restricao IN ('0', '1')),  -- 494
  -- 495: '1' band rule at all terminals, '2' at terminals not of type 3, '3' at type 3,
  -- '0' never
  regra_faixa      char(1) NOT NULL DEFAULT '1' CHECK (regra_faixa IN ('0', '1', '2', '3')),
  checa_grupo      char(1) NOT NULL DEFAULT '1' CHECK (checa_grupo IN ('0', '1')),   -- 496
  checa_validade   char(1) NOT NULL DEFAULT '1' CHECK (checa_validade IN ('0', '1')), -- 497
  checa_periodo    char(1) NOT NULL DEFAULT '0' CHECK (checa_periodo IN ('0', '1')), -- 498
  modo_credito     char(1) NOT NULL DEFAULT '0' CHECK (modo_credito IN ('0', '1', '2', '3')), -- 499
  cartao4_bloqueia char(1) NOT NULL DEFAULT '0' CHECK (cartao4_bloqueia IN ('0', '1')), -- 500
  regra_descanso   char(1) NOT NULL DEFAULT '0' CHECK (regra_descanso IN ('0', '1')), -- 501
  ult_saida        timestamp,             -- 502-511 last released exit (kept by the passage log)
  descanso_min     smallint NOT NULL DEFAULT 0 CHECK (descanso_min BETWEEN 0 AND 999), -- 512-514
  tolerancia_a     smallint NOT NULL DEFAULT 0 CHECK (tolerancia_a BETWEEN 0 AND 99), -- 515-516
  tolerancia_b     smallint NOT NULL DEFAULT 0 CHECK (tolerancia_b BETWEEN 0 AND 99), -- 517-518
  -- second record (Regisnovo)
  categoria        char(1) NOT NULL DEFAULT '0' CHECK (categoria ~ '^[0-9]$'),     -- 14
  intervalo_max    varchar(3) NOT NULL DEFAULT '002'    -- 15-17 max meal interval, hours
                   CHECK (intervalo_max ~ '^([0-9]{3}|[0-9]\.[0-9])$'),
  intervalo_min    char(3) NOT NULL DEFAULT '060' CHECK (intervalo_min ~ '^[0-9]{3}$'), -- 18-20
  regra_intervalo  char(1) NOT NULL DEFAULT '0' CHECK (regra_intervalo IN ('0', '1')), -- 21
  jornada_max      char(3) NOT NULL DEFAULT '600' CHECK (jornada_max ~ '^[0-9]{3}$'),  -- 22-24
  regra_jornada    char(1) NOT NULL DEFAULT '0' CHECK (regra_jornada IN ('0', '1')),  -- 25
  -- third record (RegisHA): dates of earlier passages kept for the time rules
  ha_refeicao       timestamp,            -- last meal passage
  ha_refeicao_outra timestamp,            -- last meal-band passage in the other direction
  jornada_inicio    timestamp,            -- start of the work day
  jornada_fim       timestamp,            -- end of the work day
  antidupla         timestamp,            -- anti-double-passage reference
  -- free position text handed to the server with every consultation and stored back
  posic            varchar(25) NOT NULL DEFAULT '',
  dt_atualizacao   timestamp NOT NULL DEFAULT localtimestamp(0),
  CHECK (status <> '4' OR titular IS NOT NULL),
  CHECK (restricao_ini <= restricao_fim)
);
CREATE INDEX pessoa_titular ON pessoa (titular) WHERE titular IS NOT NULL;
COMMENT ON TABLE pessoa IS 'Credentials (matrícula) with everything the access record carries';

-- Three auxiliary groups per person, each valid in a time window (record positions
-- 415-483, slot 1..3 in order).
CREATE TABLE pessoa_grupo_aux (
  matricula cod_matricula NOT NULL REFERENCES pessoa (matricula) ON DELETE CASCADE,
  ordem     smallint NOT NULL CHECK (ordem BETWEEN 1 AND 3),
  grupo     cod_grupo NOT NULL REFERENCES grupo (codigo),
  inicio    timestamp NOT NULL,
  fim       timestamp NOT NULL,
  PRIMARY KEY (matricula, ordem),
  CHECK (inicio <= fim)
);
COMMENT ON TABLE pessoa_grupo_aux IS 'Auxiliary groups of a person with their validity windows';

-- Validity of a person at one plant, checked instead of the general validity on 'V'
-- requests (sqlcons_contplanta).
CREATE TABLE pessoa_planta (
  matricula cod_matricula NOT NULL REFERENCES pessoa (matricula) ON DELETE CASCADE,
  planta    cod_planta NOT NULL REFERENCES planta (codigo),
  validade  timestamp NOT NULL,
  PRIMARY KEY (matricula, planta)
);
COMMENT ON TABLE pessoa_planta IS 'Plant-specific validity end of a person';

-- Functions (roles) a person holds, checked when a request names a function code.
CREATE TABLE funcao (
  codigo    smallint PRIMARY KEY CHECK (codigo BETWEEN 0 AND 254),
  descricao varchar(60) NOT NULL
);
COMMENT ON TABLE funcao IS 'Function codes that requests may ask to verify';
CREATE TABLE pessoa_funcao (
  matricula cod_matricula NOT NULL REFERENCES pessoa (matricula) ON DELETE CASCADE,
  funcao    smallint NOT NULL REFERENCES funcao (codigo),
  PRIMARY KEY (matricula, funcao)
);
COMMENT ON TABLE pessoa_funcao IS 'Functions held by each person';

-- Messages shown to a person on request ('8' and 'y' requests), valid between two dates.
CREATE TABLE mensagem (
  id        serial PRIMARY KEY,
  matricula cod_matricula NOT NULL REFERENCES pessoa (matricula) ON DELETE CASCADE,
  texto     varchar(32) NOT NULL,
  inicio    date NOT NULL DEFAULT current_date,
  fim       date,
  CHECK (inicio <= fim)
);
CREATE INDEX mensagem_matricula ON mensagem (matricula);
COMMENT ON TABLE mensagem IS 'Personal messages for message queries, with validity dates';

-- Bands of one credential at one terminal by day type ('1'..'7' weekday Sunday first,
-- '8' holiday), with the group code (laces) written into the record when the passage
-- falls inside them. Probed by name (sqlexiste_tabela 'MATNODAR').
CREATE TABLE matnodar (
  matricula cod_matricula NOT NULL REFERENCES pessoa (matricula) ON DELETE CASCADE,
  end_ip    cod_end_ip NOT NULL REFERENCES terminal (end_ip) ON DELETE CASCADE,
  dia_tipo  text NOT NULL CHECK (dia_tipo ~ '^[1-8]$'),
  faixas    conjunto_faixas NOT NULL,
  laces     text NOT NULL DEFAULT '000' CHECK (laces ~ '^[0-9]{3}$'),
  PRIMARY KEY (matricula, end_ip, dia_tipo)
);
COMMENT ON TABLE matnodar IS 'Credential x terminal bands per day type (1-7 weekday, 8 holiday)';
