-- Alarms, input states, collector states and notices.

-- Alarm record (33 characters): 1-15 terminal, 16-17 alarm code, 18 '1', 19-28 date and
-- time DDMMYYhhmm, 29 complement digit. mensagem describes the alarm. Result 0.
CREATE FUNCTION sqlalarme_nodar_tcp(OUT nretorno integer, pt_alm text, OUT mensagem text)
LANGUAGE plpgsql AS $$
DECLARE
  s text := coalesce(pt_alm, '');
  cod text := substr(s, 16, 2);
BEGIN
  INSERT INTO alarme (end_ip, codigo, dt_alarme, complemento, registro)
  VALUES (nullif(substr(s, 1, 15), ''), nullif(cod, ''), aux_ts(substr(s, 19, 10)),
          nullif(substr(s, 29, 1), ''), s);
  mensagem := CASE WHEN cod IN ('55', '56', '57', '58')
                   THEN 'EMERGENCIA NA ENTRADA ' || (cod::integer - 54)::text
                   ELSE 'ALARME ' || cod END
              || ' - TERMINAL ' || substr(s, 1, 15);
  nretorno := 0;
END $$;

-- Input-state or on-line-state record (87 characters): 1-15 terminal, 16-27 date and time
-- DDMMYYhhmmss, 28 on-line state, 29-57 first state text, 58 '1' for an on-line-state
-- record, 59-87 second state text. An on-line-state record also updates the terminal's
-- state. A date and time that is not valid is refused with a date/time error (SQLSTATE
-- 22008), which the server reports to its event log. Result 0.
CREATE FUNCTION sqlentrada_nodar(OUT nretorno integer, nmodo integer, pt_ent text)
LANGUAGE plpgsql AS $$
DECLARE
  s text := coalesce(pt_ent, '');
  v_dt timestamp := aux_ts(substr(s, 16, 12));
  ip text := rtrim(substr(s, 1, 15));
BEGIN
  IF v_dt IS NULL THEN
    RAISE EXCEPTION 'data/hora invalida no registro de entradas: "%"', substr(s, 16, 12)
      USING ERRCODE = '22008';
  END IF;
  INSERT INTO entrada_estado (modo, end_ip, dt_estado, online, estado1, marca, estado2, registro)
  VALUES (nmodo, nullif(ip, ''), v_dt, nullif(substr(s, 28, 1), ''),
          nullif(substr(s, 29, 29), ''), nullif(substr(s, 58, 1), ''),
          nullif(substr(s, 59, 29), ''), s);
  IF substr(s, 58, 1) = '1' THEN
    UPDATE terminal t SET online = substr(s, 28, 1), dt_online = v_dt
     WHERE t.end_ip = aux_end_ip(ip);
  END IF;
  nretorno := 0;
END $$;

-- Collector record (50 characters): 1-15 address, 16-19 "0000", 20-34 supervisory
-- address, 35 '1' terminal / '2' the server, 36-47 database date and time DDMMYYhhmmss,
-- 48 state, 49-50 "00". The latest per address is kept. Result 0.
CREATE FUNCTION sqlsit_coletor(OUT nretorno integer, ctipo text, pt_sit text)
LANGUAGE plpgsql AS $$
DECLARE
  s text := coalesce(pt_sit, '');
BEGIN
  INSERT INTO coletor_status AS c (end_ip, tipo_chamada, end_supervisor, tipo, dt_banco,
                                   situacao, registro, dt_chegada)
  VALUES (substr(s, 1, 15), ctipo, nullif(substr(s, 20, 15), ''), nullif(substr(s, 35, 1), ''),
          aux_ts(substr(s, 36, 12)), nullif(substr(s, 48, 1), ''), s,
          clock_timestamp()::timestamp(0))
  ON CONFLICT ON CONSTRAINT coletor_status_pkey DO UPDATE
    SET tipo_chamada = EXCLUDED.tipo_chamada, end_supervisor = EXCLUDED.end_supervisor,
        tipo = EXCLUDED.tipo, dt_banco = EXCLUDED.dt_banco, situacao = EXCLUDED.situacao,
        registro = EXCLUDED.registro, dt_chegada = EXCLUDED.dt_chegada;
  nretorno := 0;
END $$;

-- Notice from the server (48 characters): 1-15 terminal, 16-17 notice code or command
-- number, 18 kind, 19-48 text. Kind '1' (action notices): 19-28 date and time DDMMYYhhmm,
-- 29-40 matrícula. Kinds '8' (executed) and '9' (failed) close a command: the answer text
-- is also kept with the command in cp_nb. Result 0.
CREATE FUNCTION sqlavisa_cpbb_novell_tcp(OUT nretsem integer, pt_aviso text)
LANGUAGE plpgsql AS $$
DECLARE
  s text := coalesce(pt_aviso, '');
  ip text := substr(s, 1, 15);
  cod text := substr(s, 16, 2);
  kind text := substr(s, 18, 1);
BEGIN
  INSERT INTO cp_bn (end_ip, codigo, tipo, texto, dt_aviso, matricula, registro)
  VALUES (nullif(ip, ''), nullif(cod, ''), nullif(kind, ''), substr(s, 19, 30),
          CASE WHEN kind = '1' THEN aux_ts(substr(s, 19, 10)) END,
          CASE WHEN kind = '1' THEN nullif(rtrim(substr(s, 29, 12)), '') END, s);
  IF kind IN ('8', '9') THEN
    UPDATE cp_nb c SET resposta = rtrim(substr(s, 19, 30))
     WHERE c.id = (SELECT x.id FROM cp_nb x
                    WHERE x.end_ip = aux_end_ip(ip) AND x.comando = cod AND x.nodar <> '00'
                      AND x.st IN ('1', '6')
                    ORDER BY x.id LIMIT 1);
  END IF;
  nretsem := 0;
END $$;
