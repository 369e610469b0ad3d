-- The passage log and the records collected from terminals.

-- Stores one passage record. cReg is the record text without its length byte:
--   1-12 credential, 13-18 date DDMMYY, 19-22 time hhmm, 23-24 event (hex), 25-26 access
--   code, 27 direction ('0' entry, '1' exit), 28-42 terminal, 43-44 auxiliary byte (hex),
--   45 '1' on line / '0' stored directly, 46-60 extra identifier or plate (optional),
--   61-82 coordinates (optional), 83-97 the vehicle plate when the extra identifier field
--   holds an identifier (optional).
-- The record is kept whole with its arrival time whatever it holds; fields that do not
-- read are NULL. A released exit also becomes the person's last exit (work-day rest rule)
-- when it is later than the one stored; a person's row held by another session beyond
-- the store functions' lock wait costs that last exit (a warning in the database's log),
-- never the passage.
CREATE FUNCTION aux_grava_passagem(p_origem text, p_reg text, p_tipo integer) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
  s text := rtrim(coalesce(p_reg, ''), E'\r\n');
  v_dt timestamp;
  v_cod integer;
  v_mat text;
BEGIN
  -- A length byte in front (45, 60, 82 or 97 as a character) is dropped: a record text is
  -- at most 97 characters long, so a 98th means the first is its length.
  IF length(s) > 1 AND ascii(s) = length(s) - 1
     AND (left(s, 1) !~ '[0-9A-Fa-f]' OR length(s) = 98) THEN
    s := substr(s, 2);
  END IF;
  v_mat := nullif(rtrim(substr(s, 1, 12)), '');
  v_dt := aux_ts(substr(s, 13, 6) || substr(s, 19, 4));
  v_cod := aux_int(substr(s, 25, 2));
  INSERT INTO passagem (origem, ntipo, matricula, dt_passagem, evento, cod_acesso, sentido,
                        end_ip, aux, marca, ident_extra, coordenadas, placa, registro)
  VALUES (p_origem, p_tipo, v_mat, v_dt, nullif(substr(s, 23, 2), ''), v_cod,
          nullif(substr(s, 27, 1), ''), nullif(rtrim(substr(s, 28, 15)), ''),
          nullif(substr(s, 43, 2), ''), nullif(substr(s, 45, 1), ''),
          nullif(rtrim(substr(s, 46, 15)), ''), nullif(rtrim(substr(s, 61, 22)), ''),
          nullif(rtrim(substr(s, 83, 15)), ''), coalesce(p_reg, ''));
  IF substr(s, 27, 1) = '1' AND aux_liberado(v_cod) AND v_dt IS NOT NULL THEN
    BEGIN
      UPDATE pessoa p SET ult_saida = v_dt
       WHERE p.matricula = v_mat AND (p.ult_saida IS NULL OR p.ult_saida < v_dt);
    EXCEPTION WHEN lock_not_available OR deadlock_detected THEN
      RAISE WARNING 'ultima saida de % em % nao registrada: registro ocupado', v_mat, v_dt;
    END;
  END IF;
  RETURN 0;
END $$;

-- On-line passages and uploaded records that were consulted (nTipo 1: 45 characters,
-- 2: 60, 3: longer).
CREATE FUNCTION sqlbloco_col_dam00_tcp(OUT ret integer, creg text, ntipo integer)
LANGUAGE sql SET lock_timeout = '2s' AS $$ SELECT aux_grava_passagem('dam00', creg, ntipo) $$;

-- Records collected by collection commands 23, 31 and 32.
CREATE FUNCTION sqlbloco_col_dam01_tcp(OUT ret integer, creg text, ntipo integer)
LANGUAGE sql SET lock_timeout = '2s' AS $$ SELECT aux_grava_passagem('dam01', creg, ntipo) $$;

-- Records collected by collection command 36.
CREATE FUNCTION sqlbloco_col_dam02_tcp(OUT ret integer, creg text, ntipo integer)
LANGUAGE sql SET lock_timeout = '2s' AS $$ SELECT aux_grava_passagem('dam02', creg, ntipo) $$;

-- Uploaded records stored without consultation (terminals that store directly).
CREATE FUNCTION sqlbloco_col_dam03_tcp(OUT ret integer, creg text, ntipo integer)
LANGUAGE sql SET lock_timeout = '2s' AS $$ SELECT aux_grava_passagem('dam03', creg, ntipo) $$;

-- Pending smart-card record collected from a terminal (82 characters: 1-10 serial number,
-- 11-24 card identifier, 25-26 field code, 27-82 value). Kept whole; result 0.
CREATE FUNCTION sqlbloco_pend_smart_tcp2(OUT ret integer, creg text, ntip integer,
                                         cendip text)
LANGUAGE plpgsql AS $$
DECLARE
  s text := coalesce(creg, '');
BEGIN
  INSERT INTO smart_pend_coletado (ntip, end_ip, nserial, identificador, campo, valor, registro)
  VALUES (ntip, aux_end_ip(cendip), nullif(substr(s, 1, 10), ''), nullif(substr(s, 11, 14), ''),
          nullif(substr(s, 25, 2), ''), nullif(rtrim(substr(s, 27, 56)), ''), s);
  ret := 0;
END $$;

-- Smart-card backup record collected from a terminal (69 characters: 1-12 credential,
-- 13-18 date, 25-26 access code, 27 direction, 28-42 terminal, ...). Kept whole; 0.
CREATE FUNCTION sqlbloco_backup_smart_tcp2(OUT ret integer, creg text)
LANGUAGE plpgsql AS $$
DECLARE
  s text := coalesce(creg, '');
BEGIN
  INSERT INTO smart_backup (matricula, data, cod_acesso, sentido, end_ip, registro)
  VALUES (nullif(substr(s, 1, 12), ''), nullif(substr(s, 13, 6), ''), nullif(substr(s, 25, 2), ''),
          nullif(substr(s, 27, 1), ''), nullif(rtrim(substr(s, 28, 15)), ''), s);
  ret := 0;
END $$;
