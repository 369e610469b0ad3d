-- Biometric templates: reading by family, enrolment, levels and automatic loads.
--
-- Reading results: 0 titular and alternate templates, 1 titular only, 2 alternate only,
-- 3 none. The templates of a kind the person lacks are NULL; a kind that exists is handed
-- over whole, a missing or short piece padded with '0' to its size (pieces of 160 hex
-- digits, the veri fifth of 56, the sixth of 26, the handkey template of 18).

-- The pieces of one kind at their sizes, NULL when the person has none of that kind.
CREATE FUNCTION aux_pecas(p_mat text, p_fam integer, p_tipo text, p_tam integer[])
RETURNS text[]
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM digital d WHERE d.matricula = p_mat
                              AND d.familia = p_fam AND d.tipo = p_tipo) THEN
    (SELECT array_agg(rpad(left(coalesce(d.dado, ''), t.tam), t.tam, '0') ORDER BY t.i)
       FROM unnest(p_tam) WITH ORDINALITY AS t(tam, i)
       LEFT JOIN digital d ON d.matricula = p_mat AND d.familia = p_fam
                          AND d.tipo = p_tipo AND d.indice = t.i)
  END
$$;

CREATE FUNCTION aux_resultado_digital(p_tit text[], p_alt text[]) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN p_tit IS NOT NULL AND p_alt IS NOT NULL THEN 0
              WHEN p_tit IS NOT NULL THEN 1 WHEN p_alt IS NOT NULL THEN 2 ELSE 3 END
$$;

-- Template level as two digits ("01"), NULL without templates of the family.
CREATE FUNCTION aux_nivel(p_mat text, p_fam integer) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT '0' || dp.nivel FROM digital_pessoa dp WHERE dp.matricula = p_mat AND dp.familia = p_fam
$$;

CREATE FUNCTION aux_mensagem_pessoa(p_mat text) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT nullif(btrim(p.mensagem), '') FROM pessoa p WHERE p.matricula = p_mat
$$;

-- Handkey (family 1): 0 with the titular template, 3 without.
CREATE FUNCTION sqlcon_handkey_tcp2(OUT retsql integer, cmatric text, ctipterm text,
                                    OUT ctempltit1 text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  t text[] := aux_pecas(aux_mat(cmatric), 1, 'T', ARRAY[18]);
BEGIN
  retsql := CASE WHEN t IS NULL THEN 3 ELSE 0 END;
  ctempltit1 := t[1];
END $$;

-- Veri (family 2).
CREATE FUNCTION sqlcon_veri_digital_tcp7(
  OUT retsql integer, cmatric text, ctipterm text,
  OUT ctempltit1 text, OUT ctempltit2 text, OUT ctempltit3 text, OUT ctempltit4 text,
  OUT ctemplalt1 text, OUT ctemplalt2 text, OUT ctemplalt3 text, OUT ctemplalt4 text,
  OUT ctempltit5 text, OUT ctemplalt5 text, OUT cnivaux text, OUT mensagem text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  m text := aux_mat(cmatric);
  tam integer[] := ARRAY[160, 160, 160, 160, 56];
  t text[] := aux_pecas(m, 2, 'T', tam);
  a text[] := aux_pecas(m, 2, 'A', tam);
BEGIN
  retsql := aux_resultado_digital(t, a);
  ctempltit1 := t[1]; ctempltit2 := t[2]; ctempltit3 := t[3]; ctempltit4 := t[4];
  ctemplalt1 := a[1]; ctemplalt2 := a[2]; ctemplalt3 := a[3]; ctemplalt4 := a[4];
  ctempltit5 := t[5]; ctemplalt5 := a[5];
  cnivaux := aux_nivel(m, 2);
  mensagem := aux_mensagem_pessoa(m);
END $$;

-- Families 3 (omok), 4 (sagem) and 5 (kvr1): five templates of 160 and a sixth of 26.
CREATE FUNCTION aux_digital_6(p_mat text, p_fam integer, OUT retsql integer,
  OUT t1 text, OUT t2 text, OUT t3 text, OUT t4 text,
  OUT a1 text, OUT a2 text, OUT a3 text, OUT a4 text,
  OUT t5 text, OUT a5 text, OUT t6 text, OUT a6 text, OUT nivaux text, OUT mens text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  tam integer[] := ARRAY[160, 160, 160, 160, 160, 26];
  t text[] := aux_pecas(p_mat, p_fam, 'T', tam);
  a text[] := aux_pecas(p_mat, p_fam, 'A', tam);
BEGIN
  retsql := aux_resultado_digital(t, a);
  t1 := t[1]; t2 := t[2]; t3 := t[3]; t4 := t[4];
  a1 := a[1]; a2 := a[2]; a3 := a[3]; a4 := a[4];
  t5 := t[5]; a5 := a[5]; t6 := t[6]; a6 := a[6];
  nivaux := aux_nivel(p_mat, p_fam);
  mens := aux_mensagem_pessoa(p_mat);
END $$;

CREATE FUNCTION sqlcon_omok_digital_tcp7(
  OUT retsql integer, cmatric text, ctipterm text,
  OUT ctempltit1 text, OUT ctempltit2 text, OUT ctempltit3 text, OUT ctempltit4 text,
  OUT ctemplalt1 text, OUT ctemplalt2 text, OUT ctemplalt3 text, OUT ctemplalt4 text,
  OUT ctempltit5 text, OUT ctemplalt5 text, OUT ctempltit6 text, OUT ctemplalt6 text,
  OUT cnivaux text, OUT mensagem text)
LANGUAGE sql STABLE AS $$
  SELECT * FROM aux_digital_6(aux_mat(cmatric), 3)
$$;

CREATE FUNCTION sqlcon_sagem_digital4(
  OUT retsql integer, cmatric text, ctipterm text,
  OUT ctempltit1 text, OUT ctempltit2 text, OUT ctempltit3 text, OUT ctempltit4 text,
  OUT ctemplalt1 text, OUT ctemplalt2 text, OUT ctemplalt3 text, OUT ctemplalt4 text,
  OUT ctempltit5 text, OUT ctemplalt5 text, OUT ctempltit6 text, OUT ctemplalt6 text,
  OUT cnivaux text, OUT mensagem text)
LANGUAGE sql STABLE AS $$
  SELECT * FROM aux_digital_6(aux_mat(cmatric), 4)
$$;

CREATE FUNCTION sqlcon_kvr1_digital(
  OUT retsql integer, cmatric text, ctipterm text,
  OUT ctempltit1 text, OUT ctempltit2 text, OUT ctempltit3 text, OUT ctempltit4 text,
  OUT ctemplalt1 text, OUT ctemplalt2 text, OUT ctemplalt3 text, OUT ctemplalt4 text,
  OUT ctempltit5 text, OUT ctemplalt5 text, OUT ctempltit6 text, OUT ctemplalt6 text,
  OUT mensagem text)
LANGUAGE sql STABLE AS $$
  SELECT retsql, t1, t2, t3, t4, a1, a2, a3, a4, t5, a5, t6, a6, mens
    FROM aux_digital_6(aux_mat(cmatric), 5)
$$;

-- Coercion (duress) templates: 1 with the templates, 0 when the person has none.
CREATE FUNCTION sqlcon_coacao_omok(OUT retcoa integer, cmatric text,
  OUT ctemplcoa1 text, OUT ctemplcoa2 text, OUT ctemplcoa3 text, OUT ctemplcoa4 text,
  OUT ctemplcoa5 text, OUT ctemplcoa6 text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  c text[] := aux_pecas(aux_mat(cmatric), 3, 'C', ARRAY[160, 160, 160, 160, 160, 26]);
BEGIN
  retcoa := CASE WHEN c IS NULL THEN 0 ELSE 1 END;
  ctemplcoa1 := c[1]; ctemplcoa2 := c[2]; ctemplcoa3 := c[3];
  ctemplcoa4 := c[4]; ctemplcoa5 := c[5]; ctemplcoa6 := c[6];
END $$;

CREATE FUNCTION sqlcon_coacao_sagem(OUT retcoa integer, cmatric text,
  OUT ctemplcoa1 text, OUT ctemplcoa2 text, OUT ctemplcoa3 text, OUT ctemplcoa4 text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  c text[] := aux_pecas(aux_mat(cmatric), 4, 'C', ARRAY[160, 160, 160, 160]);
BEGIN
  retcoa := CASE WHEN c IS NULL THEN 0 ELSE 1 END;
  ctemplcoa1 := c[1]; ctemplcoa2 := c[2]; ctemplcoa3 := c[3]; ctemplcoa4 := c[4];
END $$;

CREATE FUNCTION sqlcon_coacao_kvr1(OUT retcoa integer, cmatric text,
  OUT ctemplcoa1 text, OUT ctemplcoa2 text, OUT ctemplcoa3 text, OUT ctemplcoa4 text,
  OUT ctemplcoa5 text, OUT ctemplcoa6 text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  c text[] := aux_pecas(aux_mat(cmatric), 5, 'C', ARRAY[160, 160, 160, 160, 160, 26]);
BEGIN
  retcoa := CASE WHEN c IS NULL THEN 0 ELSE 1 END;
  ctemplcoa1 := c[1]; ctemplcoa2 := c[2]; ctemplcoa3 := c[3];
  ctemplcoa4 := c[4]; ctemplcoa5 := c[5]; ctemplcoa6 := c[6];
END $$;

-- Template level of the handkey (family 1) and veri (family 2) templates: 1 with the level
-- digit, 0 when the person has no templates of the family.
CREATE FUNCTION sqlident_niv_template_tcp(OUT retorno integer, cmatric text, OUT cniv text)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  SELECT 1, dp.nivel INTO retorno, cniv FROM digital_pessoa dp
   WHERE dp.matricula = aux_mat(cmatric) AND dp.familia = 1;
  IF NOT FOUND THEN
    retorno := 0;
  END IF;
END $$;

CREATE FUNCTION sqlident_veri_niv_template_tcp(OUT retorno integer, cmatric text, OUT cniv text)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  SELECT 1, dp.nivel INTO retorno, cniv FROM digital_pessoa dp
   WHERE dp.matricula = aux_mat(cmatric) AND dp.familia = 2;
  IF NOT FOUND THEN
    retorno := 0;
  END IF;
END $$;

-- Stores enrolled templates (hexadecimal text) of one family. p_tipo: 1 titular,
-- 2 alternate, 4 coercion; 3 (enrolment at a terminal) titular when the person has no
-- titular templates of the family yet, else alternate. The level is kept as its last
-- digit. Result 0 stored, -1 a piece is not hexadecimal text of at most 170 digits,
-- -2 unknown credential. The level returned is the one stored.
CREATE FUNCTION aux_grava_digital(p_mat text, p_fam integer, p_tipo integer, p_dedo text,
                                  INOUT p_nivel text, p_pecas text[], OUT ret integer)
LANGUAGE plpgsql AS $$
DECLARE
  m text := aux_mat(p_mat);
  v_tipo text;
  v_nivel text := substring(btrim(coalesce(p_nivel, '')) FROM '([0-9])$');
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pessoa p WHERE p.matricula = m) THEN
    ret := -2;
    RETURN;
  END IF;
  IF EXISTS (SELECT 1 FROM unnest(p_pecas) x
              WHERE upper(btrim(x)) !~ '^[0-9A-F]*$' OR length(btrim(x)) > 170) THEN
    ret := -1;
    RETURN;
  END IF;
  v_tipo := CASE p_tipo WHEN 1 THEN 'T' WHEN 2 THEN 'A' WHEN 4 THEN 'C'
              ELSE CASE WHEN EXISTS (SELECT 1 FROM digital d WHERE d.matricula = m
                                        AND d.familia = p_fam AND d.tipo = 'T')
                        THEN 'A' ELSE 'T' END END;
  INSERT INTO digital_pessoa AS dp (matricula, familia, nivel, dedo_tit, dedo_alt)
  VALUES (m, p_fam, coalesce(v_nivel, '1'),
          CASE WHEN v_tipo = 'T' THEN left(btrim(p_dedo), 3) END,
          CASE WHEN v_tipo = 'A' THEN left(btrim(p_dedo), 3) END)
  ON CONFLICT ON CONSTRAINT digital_pessoa_pkey DO UPDATE
    SET nivel = coalesce(v_nivel, dp.nivel),
        dedo_tit = CASE WHEN v_tipo = 'T' THEN left(btrim(p_dedo), 3) ELSE dp.dedo_tit END,
        dedo_alt = CASE WHEN v_tipo = 'A' THEN left(btrim(p_dedo), 3) ELSE dp.dedo_alt END,
        dt_atualizacao = localtimestamp(0);
  DELETE FROM digital d WHERE d.matricula = m AND d.familia = p_fam AND d.tipo = v_tipo;
  INSERT INTO digital (matricula, familia, tipo, indice, dado)
  SELECT m, p_fam, v_tipo, x.i, upper(btrim(x.dado))
    FROM unnest(p_pecas) WITH ORDINALITY AS x(dado, i)
   WHERE btrim(coalesce(x.dado, '')) <> '';
  SELECT '0' || dp.nivel INTO p_nivel FROM digital_pessoa dp
   WHERE dp.matricula = m AND dp.familia = p_fam;
  ret := 0;
END $$;

CREATE FUNCTION sqlatualiza_handkey_digital(OUT nretorno integer, cmatric text, ctempl1 text,
                                            INOUT cnivel text)
LANGUAGE sql AS $$
  SELECT ret, p_nivel FROM aux_grava_digital(cmatric, 1, 1, NULL, cnivel, ARRAY[ctempl1])
$$;

CREATE FUNCTION sqlatualiza_veri_digital_tcp(OUT nretorno integer, cmatric text,
  ctempl1 text, ctempl2 text, ctempl3 text, ctempl4 text, ntipotempl integer,
  cnumdedo text, INOUT cnivel text, ctempl5 text)
LANGUAGE sql AS $$
  SELECT ret, p_nivel FROM aux_grava_digital(cmatric, 2, ntipotempl, cnumdedo, cnivel,
                                             ARRAY[ctempl1, ctempl2, ctempl3, ctempl4, ctempl5])
$$;

CREATE FUNCTION sqlatualiza_geomok_digital3(OUT nretorno integer, cmatric text,
  ctempl1 text, ctempl2 text, ctempl3 text, ctempl4 text, ntipotempl integer,
  cnumdedo text, INOUT cnivel text, ctempl5 text, ctempl6 text)
LANGUAGE sql AS $$
  SELECT ret, p_nivel FROM aux_grava_digital(cmatric, 3, ntipotempl, cnumdedo, cnivel,
                                             ARRAY[ctempl1, ctempl2, ctempl3, ctempl4, ctempl5, ctempl6])
$$;

CREATE FUNCTION sqlatualiza_sagem_digital(OUT nretorno integer, cmatric text,
  ctempl1 text, ctempl2 text, ctempl3 text, ctempl4 text, ntipotempl integer,
  cnumdedo text, INOUT cnivel text)
LANGUAGE sql AS $$
  SELECT ret, p_nivel FROM aux_grava_digital(cmatric, 4, ntipotempl, cnumdedo, cnivel,
                                             ARRAY[ctempl1, ctempl2, ctempl3, ctempl4])
$$;

CREATE FUNCTION sqlatualiza_kvr1_digital(OUT nretorno integer, cmatric text,
  ctempl1 text, ctempl2 text, ctempl3 text, ctempl4 text, ctempl5 text, ntipotempl integer,
  cnumdedo text, INOUT cnivel text)
LANGUAGE sql AS $$
  SELECT ret, p_nivel FROM aux_grava_digital(cmatric, 5, ntipotempl, cnumdedo, cnivel,
                                             ARRAY[ctempl1, ctempl2, ctempl3, ctempl4, ctempl5])
$$;

-- Automatic template loads.

-- Next credentials to load at a terminal: up to 116 (12 characters each), marked listed.
-- Result: their number, 0 when nothing is pending (list NULL).
CREATE FUNCTION sqller_comldig2(OUT retsql integer, nome text, OUT clistamat text)
LANGUAGE plpgsql AS $$
DECLARE
  ip text := aux_end_ip(nome);
BEGIN
  UPDATE dig_carga d SET status = '1' WHERE d.end_ip = ip AND d.status = '6';
  WITH sel AS (
    SELECT d.matricula FROM dig_carga d
     WHERE d.end_ip = ip AND d.status = '1'
     ORDER BY d.dt_inclusao, d.matricula LIMIT 116 FOR UPDATE),
  upd AS (
    UPDATE dig_carga d SET status = '6', dt_status = localtimestamp(0)
      FROM sel WHERE d.end_ip = ip AND d.matricula = sel.matricula
    RETURNING d.matricula, d.dt_inclusao)
  SELECT count(*), string_agg(aux_fix(u.matricula, 12), '' ORDER BY u.dt_inclusao, u.matricula)
    INTO retsql, clistamat FROM upd u;
END $$;

-- One credential of an automatic load: cStatus "0" loaded, "2" failed. Result 0.
CREATE FUNCTION sqlload_listadig2(OUT ret integer, cmatric text, cendip text, cstatus text)
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE dig_carga d
     SET status = CASE WHEN btrim(cstatus) = '0' THEN '0' ELSE '2' END,
         tentativas = d.tentativas + CASE WHEN btrim(cstatus) = '0' THEN 0 ELSE 1 END,
         dt_status = localtimestamp(0)
   WHERE d.end_ip = aux_end_ip(cendip) AND d.matricula = aux_mat(cmatric);
  ret := 0;
END $$;

-- End of a pass over a terminal's automatic list. cStatus "1": more passes follow, failed
-- credentials are tried again (until DIG_MAX_TENTATIVAS failures); "0" or "3": the last
-- pass, failed credentials stay failed. Credentials listed but not reached go back to
-- pending in every case. Result 0.
CREATE FUNCTION sqlfim_ldig(OUT ret integer, cendip text, cstatus text)
LANGUAGE plpgsql AS $$
DECLARE
  ip text := aux_end_ip(cendip);
  maximo bigint := coalesce(aux_int(aux_parametro('DIG_MAX_TENTATIVAS', '5')), 5);
BEGIN
  UPDATE dig_carga d SET status = '1' WHERE d.end_ip = ip AND d.status = '6';
  IF btrim(cstatus) = '1' THEN
    UPDATE dig_carga d SET status = '1'
     WHERE d.end_ip = ip AND d.status = '2' AND d.tentativas < maximo;
  END IF;
  ret := 0;
END $$;

-- Prepares the automatic lists: every biometric terminal gets the credentials whose
-- templates of its family are new or changed since they were last loaded there.
CREATE FUNCTION p_gerdigital2() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE dig_carga d SET status = '1', tentativas = 0, dt_status = localtimestamp(0)
    FROM terminal t, digital_pessoa dp
   WHERE d.end_ip = t.end_ip AND dp.matricula = d.matricula
     AND dp.familia = aux_familia(t.familia_digital)
     AND d.status IN ('0', '2') AND d.dt_status < dp.dt_atualizacao;
  INSERT INTO dig_carga (end_ip, matricula)
  SELECT t.end_ip, dp.matricula
    FROM terminal t
    JOIN digital_pessoa dp ON dp.familia = aux_familia(t.familia_digital)
    JOIN pessoa p ON p.matricula = dp.matricula AND p.status NOT IN ('3', '5')
   WHERE t.familia_digital <> '0'
  ON CONFLICT ON CONSTRAINT dig_carga_pkey DO NOTHING;
END $$;
