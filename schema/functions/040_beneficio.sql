-- Benefit credits, the credit log and debtors.

-- Benefit consultation: 1 found with credits left, -3 found without credits (credits
-- "00"), -2 not in this benefit table (outputs NULL). cCreditos is 2 digits, cPosic the
-- position text kept with the credits (25 characters). The person's message (if any)
-- comes in mensagem.
CREATE FUNCTION sqlcons_benef2(OUT retorno integer, cindice text, cmatric text,
                               OUT ccreditos text, OUT mensagem text, OUT cposic text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  c beneficio_credito%ROWTYPE;
BEGIN
  SELECT * INTO c FROM beneficio_credito b
   WHERE b.indice = left(btrim(cindice), 2) AND b.matricula = aux_mat(cmatric);
  IF NOT FOUND THEN
    retorno := -2;
    RETURN;
  END IF;
  ccreditos := aux_d(c.creditos, 2);
  cposic := aux_fix(c.posic, 25);
  SELECT nullif(btrim(p.mensagem), '') INTO mensagem FROM pessoa p WHERE p.matricula = c.matricula;
  retorno := CASE WHEN c.creditos > 0 THEN 1 ELSE -3 END;
END $$;

-- Spends one credit of a benefit table, in one statement and only while credits are left,
-- so that two terminals spending the same person's last credit at once cannot both have
-- it. cRegistro: matrícula (12) and the credits the server expects to be left (2 digits;
-- checked for form, not written). 0 spent, -2 no credit left (or not in the table), -1
-- malformed record, -3 the row stayed locked by another session through the wait (the
-- server tries again).
CREATE FUNCTION sqlat_tab_benef2(OUT retorno integer, cindice text, cregistro text,
                                 cposic text)
LANGUAGE plpgsql SET lock_timeout = '2s' AS $$
DECLARE
  m text := aux_mat(substr(cregistro, 1, 12));
  ind text := left(btrim(cindice), 2);
  restam smallint;
  n integer;
BEGIN
  IF aux_int(substr(cregistro, 13, 2)) IS NULL THEN
    retorno := -1;
    RETURN;
  END IF;
  BEGIN
    UPDATE beneficio_credito b
       SET creditos = b.creditos - 1,
           posic = CASE WHEN cposic IS NULL THEN b.posic ELSE rtrim(left(cposic, 25)) END,
           dt_atualizacao = localtimestamp(0)
     WHERE b.indice = ind AND b.matricula = m AND b.creditos > 0
    RETURNING b.creditos INTO restam;
    GET DIAGNOSTICS n = ROW_COUNT;
  EXCEPTION WHEN lock_not_available OR deadlock_detected THEN
    retorno := -3;
    RETURN;
  END;
  IF n = 0 THEN
    retorno := -2;
    RETURN;
  END IF;
  INSERT INTO beneficio_log (indice, matricula, creditos_antes, creditos)
  VALUES (ind, m, restam + 1, restam);
  retorno := 0;
END $$;

-- Credit log entry. cDataRef "20YYMMDDhhmm" followed by the event code (2 hex digits).
-- 0 logged, 1 the same use was already logged (duplicate), -1 date or credential not
-- valid.
CREATE FUNCTION sqlins_credlog(OUT nretorno integer, cmatric text, cdataref text,
                               ntipo integer)
LANGUAGE plpgsql AS $$
DECLARE
  v_dt timestamp := aux_ts_ref(cdataref);
  v_ev text := coalesce(nullif(substr(btrim(cdataref), 13, 2), ''), '99');
BEGIN
  IF v_dt IS NULL OR coalesce(aux_mat(cmatric), '') !~ '^[0-9A-F]{12}$' THEN
    nretorno := -1;
    RETURN;
  END IF;
  INSERT INTO credlog AS c (matricula, dt_ref, evento, tipo)
  VALUES (aux_mat(cmatric), v_dt, v_ev, ntipo)
  ON CONFLICT ON CONSTRAINT credlog_matricula_dt_ref_tipo_key DO NOTHING;
  nretorno := CASE WHEN FOUND THEN 0 ELSE 1 END;
END $$;

-- Credit-time limit: 0 when the person already used a credit of this kind less than
-- LIM_TEMPO_CRED minutes before cDataRef (DDMMYYhhmm or "20YYMMDDhhmm..."), else 1.
CREATE FUNCTION sqllim_tempo_cred2(OUT nretorno integer, cmatric text, cdataref text,
                                   ntipo integer)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_dt timestamp := aux_ts_ref(cdataref);
  lim integer := aux_int(aux_parametro('LIM_TEMPO_CRED', '30'));
BEGIN
  IF v_dt IS NOT NULL AND EXISTS (
       SELECT 1 FROM credlog c
        WHERE c.matricula = aux_mat(cmatric) AND c.tipo = ntipo
          AND c.dt_ref > v_dt - make_interval(mins => lim) AND c.dt_ref <= v_dt) THEN
    nretorno := 0;
  ELSE
    nretorno := 1;
  END IF;
END $$;

-- Debtor record (the 57-byte record; its length byte and final CR may be left out):
-- matrícula, date DDMMYY, time hhmm, event (2 hex), terminal (15), benefit table name
-- (15), debt kind. Every record is kept; result 0.
CREATE FUNCTION sqlbloco_col_dev_tcp(OUT ret integer, creg text)
LANGUAGE plpgsql AS $$
DECLARE
  s text := rtrim(coalesce(creg, ''), E'\r\n');
BEGIN
  IF length(s) >= 56 THEN
    s := substr(s, 2);          -- the length byte came along
  END IF;
  INSERT INTO devedor (matricula, dt_passagem, evento, end_ip, beneficio, tipo, registro)
  VALUES (aux_mat(substr(s, 1, 12)), aux_ts(substr(s, 13, 10)), nullif(substr(s, 23, 2), ''),
          nullif(substr(s, 25, 15), ''), nullif(rtrim(substr(s, 40, 15)), ''),
          nullif(substr(s, 55, 1), ''), coalesce(creg, ''));
  ret := 0;
END $$;
