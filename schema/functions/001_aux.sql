-- Helpers shared by the stored functions (not called by the server).
--
-- Dates travel as digit texts: DDMMYY, DDMMYYhhmm, DDMMYYhhmmss. Two-digit years below 51
-- are 2000-2050, the others 1951-1999. A text of zeros, blanks or an impossible date
-- reads as NULL (no date).

CREATE FUNCTION aux_parametro(p_chave text, p_padrao text) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT p.valor FROM parametro p WHERE p.chave = p_chave), p_padrao)
$$;

-- Year of a two-digit year.
CREATE FUNCTION aux_ano(p_yy integer) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN p_yy < 51 THEN 2000 + p_yy ELSE 1900 + p_yy END
$$;

-- DDMMYY[hhmm[ss]] -> timestamp, NULL when empty, all zeros or not a valid date.
CREATE FUNCTION aux_ts(p_texto text) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  s text := btrim(p_texto);
  d integer; m integer; y integer; hh integer := 0; mi integer := 0; ss integer := 0;
BEGIN
  IF s IS NULL OR s !~ '^[0-9]{6}([0-9]{4}([0-9]{2})?)?$' OR s ~ '^0+$' THEN
    RETURN NULL;
  END IF;
  d := substr(s, 1, 2)::integer;
  m := substr(s, 3, 2)::integer;
  y := aux_ano(substr(s, 5, 2)::integer);
  IF length(s) >= 10 THEN
    hh := substr(s, 7, 2)::integer;
    mi := substr(s, 9, 2)::integer;
  END IF;
  IF length(s) = 12 THEN
    ss := substr(s, 11, 2)::integer;
  END IF;
  IF m < 1 OR m > 12 OR d < 1 OR hh > 23 OR mi > 59 OR ss > 59
     OR d > extract(day FROM make_date(y, m, 1) + interval '1 month - 1 day') THEN
    RETURN NULL;
  END IF;
  RETURN make_timestamp(y, m, d, hh, mi, ss);
END $$;

-- Credit-log reference "20YYMMDDhhmm[EE]" or a plain DDMMYYhhmm -> timestamp.
CREATE FUNCTION aux_ts_ref(p_texto text) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE
    WHEN s ~ '^20[0-9]{10}' THEN
      aux_ts(substr(s, 7, 2) || substr(s, 5, 2) || substr(s, 3, 2) || substr(s, 9, 4))
    WHEN s ~ '^[0-9]{10}$' THEN aux_ts(s)
  END
  FROM (SELECT btrim(p_texto) AS s) x
$$;

-- timestamp -> DDMMYY (6), DDMMYYhhmm (10) or DDMMYYhhmmss (12); NULL stays NULL.
CREATE FUNCTION aux_fmt(p_ts timestamp, p_tamanho integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE p_tamanho
    WHEN 6 THEN to_char(p_ts, 'DDMMYY')
    WHEN 10 THEN to_char(p_ts, 'DDMMYYHH24MI')
    ELSE to_char(p_ts, 'DDMMYYHH24MISS')
  END
$$;

-- A number as exactly p_tamanho decimal digits (clamped to what fits, NULL as 0).
CREATE FUNCTION aux_d(p_valor bigint, p_tamanho integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT lpad(least(greatest(coalesce(p_valor, 0), 0), (10::bigint ^ p_tamanho)::bigint - 1)::text,
              p_tamanho, '0')
$$;

-- A text cut or blank-padded to exactly p_tamanho characters.
CREATE FUNCTION aux_fix(p_texto text, p_tamanho integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT rpad(coalesce(p_texto, ''), p_tamanho, ' ')
$$;

-- A text as plain ASCII: accented letters lose their accents, any other character outside
-- the printable ASCII range becomes '?'. The server reads the access record by byte
-- position and keeps texts in fixed byte areas, so texts that people type (message,
-- position text) must be one byte per character.
CREATE FUNCTION aux_ascii(p_texto text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT regexp_replace(
           translate(p_texto,
                     'ÁÀÂÃÄÅáàâãäåÉÈÊËéèêëÍÌÎÏíìîïÓÒÔÕÖóòôõöÚÙÛÜúùûüÇçÑñºª',
                     'AAAAAAaaaaaaEEEEeeeeIIIIiiiiOOOOOoooooUUUUuuuuCcNnoa'),
           '[^ -~]', '?', 'g')
$$;

-- Decimal digits -> integer; NULL for anything else.
CREATE FUNCTION aux_int(p_texto text) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN btrim(p_texto) ~ '^[0-9]{1,12}$' THEN btrim(p_texto)::bigint END
$$;

-- Terminal address in the 15-character zero-padded dotted form. Accepts the short dotted
-- form too; anything else is only trimmed and cut to 15.
CREATE FUNCTION aux_end_ip(p_end_ip text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE
    WHEN s ~ '^[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}$' THEN
      (SELECT string_agg(lpad(part, 3, '0'), '.' ORDER BY n)
         FROM unnest(string_to_array(s, '.')) WITH ORDINALITY AS u(part, n))
    ELSE left(s, 15)
  END
  FROM (SELECT btrim(p_end_ip) AS s) x
$$;

-- Whether a text is a terminal address in the 15-character form the tables keep.
CREATE FUNCTION aux_e_end_ip(p_end_ip text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce(p_end_ip ~ '^[0-9]{3}\.[0-9]{3}\.[0-9]{3}\.[0-9]{3}$', false)
$$;

-- Credential as kept in the tables: trimmed, upper case, at most 12 characters.
CREATE FUNCTION aux_mat(p_matricula text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT upper(left(btrim(p_matricula), 12))
$$;

-- Personal code scrambling of the access record: character i (0..5) of the stored form is
-- the digit character plus i plus the offset SENHA_DESLOCAMENTO (17 by default, so that
-- the stored form is made of the letters A..O). The server subtracts the same.
CREATE FUNCTION aux_senha_cod(p_senha text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  desloc integer := aux_parametro('SENHA_DESLOCAMENTO', '17')::integer;
  s text := '';
BEGIN
  IF p_senha IS NULL OR p_senha !~ '^[0-9]{6}$' THEN
    RAISE EXCEPTION 'personal code must be 6 digits' USING ERRCODE = '22023';
  END IF;
  FOR i IN 0..5 LOOP
    s := s || chr(ascii(substr(p_senha, i + 1, 1)) + i + desloc);
  END LOOP;
  RETURN s;
END $$;

CREATE FUNCTION aux_senha_clara(p_cod text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  desloc integer := aux_parametro('SENHA_DESLOCAMENTO', '17')::integer;
  s text := '';
BEGIN
  FOR i IN 0..5 LOOP
    s := s || chr(ascii(substr(p_cod, i + 1, 1)) - i - desloc);
  END LOOP;
  RETURN s;
END $$;

-- Reading family of a terminal's template family character: 1 handkey, 2 veri, 3 omok,
-- 4 sagem, 5 kvr1, 0 none.
CREATE FUNCTION aux_familia(p_familia text) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE p_familia WHEN '1' THEN 1 WHEN '2' THEN 2 WHEN '3' THEN 2 WHEN '4' THEN 3
    WHEN '5' THEN 3 WHEN '6' THEN 4 WHEN '7' THEN 4 WHEN '8' THEN 5 ELSE 0 END
$$;

-- Local time at a terminal (its time zone, else the database's).
CREATE FUNCTION aux_agora(p_end_ip text) RETURNS timestamp
LANGUAGE plpgsql STABLE AS $$
DECLARE
  tz text;
BEGIN
  SELECT t.fuso INTO tz FROM terminal t WHERE t.end_ip = p_end_ip;
  IF tz IS NOT NULL THEN
    BEGIN
      RETURN (now() AT TIME ZONE tz)::timestamp(0);
    EXCEPTION WHEN invalid_parameter_value THEN
      NULL;  -- unknown zone name: the database's own time
    END;
  END IF;
  RETURN localtimestamp(0);
END $$;

-- Access codes that release a passage (the last two entries of the server's list are 0).
CREATE FUNCTION aux_liberado(p_codigo integer) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
  SELECT p_codigo IN (0, 1, 2, 3, 4, 5, 6, 7, 18, 21, 72)
$$;
