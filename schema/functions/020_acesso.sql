-- The person consultation and the write-backs of the access record.

-- Third record (RegisHA, 72 characters): the matrícula, then five date-times DDMMYYhhmmss:
-- last meal passage, last meal-band passage in the other direction, start and end of the
-- work day, anti-double-passage reference ("010106000000" = none).
CREATE FUNCTION aux_regisha(p pessoa) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT p.matricula
      || coalesce(aux_fmt(p.ha_refeicao, 12), '000000000000')
      || coalesce(aux_fmt(p.ha_refeicao_outra, 12), '000000000000')
      || coalesce(aux_fmt(p.jornada_inicio, 12), '000000000000')
      || coalesce(aux_fmt(p.jornada_fim, 12), '000000000000')
      || coalesce(aux_fmt(p.antidupla, 12), '010106000000')
$$;

-- On-line consultation of a credential. Result 1 with every output set, -2 when the
-- credential is unknown (outputs NULL), -1 when the person's record cannot be built (a
-- warning in the database's log names the person and why; outputs NULL): a bad row of one
-- person is that person's error, never a database error of the server. cTipTerm is not
-- used. cPosic returns the person's position text (25 characters). The message and the
-- position text are sent as plain ASCII (aux_ascii), so that the record is 519 bytes and
-- every position is a byte.
--
-- Registro (519 characters) carries the access record by position; positions the server
-- overwrites in binary (31-226 weekday bands, 277-304 meal bands, 359-362, 365-368, ...
-- interval bands) are '0'. Empty dates: validity end "3112492359" (none), last passages
-- zeros, last interval-terminal passage blanks, restriction period "000000".
-- The band texts are the sets of the person's weekday group (Sunday .. Saturday), its meal
-- bands (cFxaRef) and its six interval bands (cFxa1..6, hhmmhhmm).
-- Regisnovo (26): matrícula, "00", category, max meal interval (hours), min meal interval
-- (minutes), meal-interval rule, work-day length limit (minutes), work-day band rule.
CREATE FUNCTION sqlcon_acesso8(
  OUT retsql integer, cmatric text, ctipterm text, OUT registro text,
  OUT cfxadom text, OUT cfxaseg text, OUT cfxater text, OUT cfxaqua text, OUT cfxaqui text,
  OUT cfxasex text, OUT cfxasab text, OUT cfxaref text,
  OUT cfxa1 text, OUT cfxa2 text, OUT cfxa3 text, OUT cfxa4 text, OUT cfxa5 text, OUT cfxa6 text,
  INOUT cposic text, OUT regisnovo text, OUT regisha text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  p pessoa%ROWTYPE;
  g grupo%ROWTYPE;
  auxiliares text;
BEGIN
  SELECT * INTO p FROM pessoa x WHERE x.matricula = aux_mat(cmatric);
  IF NOT FOUND THEN
    retsql := -2;
    cposic := NULL;
    RETURN;
  END IF;
  BEGIN
    SELECT * INTO STRICT g FROM grupo x WHERE x.codigo = p.grupo;
    SELECT string_agg(coalesce(a.grupo || aux_fmt(a.inicio, 10) || aux_fmt(a.fim, 10),
                               repeat('0', 23)), '' ORDER BY o.i)
      INTO auxiliares
      FROM generate_series(1, 3) AS o(i)
      LEFT JOIN pessoa_grupo_aux a ON a.matricula = p.matricula AND a.ordem = o.i;

    registro :=
         aux_fix(p.matricula, 12)                                          -- 0-11
      || p.grupo                                                           -- 12-14
      || coalesce(p.senha_cod, aux_senha_cod('000000'))                    -- 15-20
      || p.tipo_cartao || p.status || p.posicao                            -- 21, 22, 23-24
      || p.grupo_usado || aux_fix(p.planta_usada, 3)                       -- 25-27, 28-30
      || repeat('0', 196)                                                  -- 31-226
      || coalesce(aux_fmt(p.validade, 10), '3112492359')                   -- 227-236
      || coalesce(aux_fmt(p.ult_passagem, 10), '0000000000')               -- 237-246
      || aux_fix(p.ult_terminal, 15)                                       -- 247-261
      || p.refeicao_controle || aux_fix(p.refeicao_tomada, 1)              -- 262, 263
      || aux_fix(p.refeicao_chave, 10) || aux_d(p.refeicao_intervalo, 3)   -- 264-273, 274-276
      || repeat('0', 28)                                                   -- 277-304
      || coalesce(aux_fmt(p.restricao_ini, 6), '000000')                   -- 305-310
      || coalesce(aux_fmt(p.restricao_fim, 6), '000000')                   -- 311-316
      || aux_fix(aux_ascii(p.mensagem), 32) || p.mensagem_data             -- 317-348, 349-354
      || aux_d(p.mensagem_contador, 2)                                     -- 355-356
      || aux_d(p.credito1, 2) || '0000' || aux_d(p.credito2, 2) || '0000'  -- 357-392
      || aux_d(p.credito3, 2) || '0000' || aux_d(p.credito4, 2) || '0000'
      || aux_d(p.credito5, 2) || '0000' || aux_d(p.credito6, 2) || '0000'
      || coalesce(aux_fmt(p.ult_passagem_intervalo, 10), repeat(' ', 10))  -- 393-402
      || coalesce(p.titular, repeat('0', 12))                              -- 403-414
      || auxiliares                                                        -- 415-483
      || coalesce(p.grupo_sab, '000') || coalesce(p.grupo_dom, '000')      -- 484-489
      || coalesce(p.grupo_fer, '000')                                      -- 490-492
      || p.controle_posicao || p.restricao || p.regra_faixa || p.checa_grupo  -- 493-496
      || p.checa_validade || p.checa_periodo || p.modo_credito             -- 497-499
      || p.cartao4_bloqueia || p.regra_descanso                            -- 500, 501
      || coalesce(aux_fmt(p.ult_saida, 10), '0000000000')                  -- 502-511
      || aux_d(p.descanso_min, 3) || aux_d(p.tolerancia_a, 2)              -- 512-514, 515-516
      || aux_d(p.tolerancia_b, 2);                                         -- 517-518

    cfxadom := g.fx_dom; cfxaseg := g.fx_seg; cfxater := g.fx_ter; cfxaqua := g.fx_qua;
    cfxaqui := g.fx_qui; cfxasex := g.fx_sex; cfxasab := g.fx_sab; cfxaref := g.fx_ref;
    cfxa1 := g.fx_int1; cfxa2 := g.fx_int2; cfxa3 := g.fx_int3;
    cfxa4 := g.fx_int4; cfxa5 := g.fx_int5; cfxa6 := g.fx_int6;
    cposic := aux_fix(aux_ascii(p.posic), 25);
    regisnovo := p.matricula || '00' || p.categoria || lpad(p.intervalo_max, 3, '0')
                 || p.intervalo_min || p.regra_intervalo || p.jornada_max || p.regra_jornada;
    regisha := aux_regisha(p);
    -- The server takes every output by byte position: anything else is refused here.
    IF octet_length(registro) IS DISTINCT FROM 519 OR octet_length(regisnovo) IS DISTINCT FROM 26
       OR octet_length(regisha) IS DISTINCT FROM 72 OR octet_length(cposic) IS DISTINCT FROM 25
       OR num_nulls(cfxadom, cfxaseg, cfxater, cfxaqua, cfxaqui, cfxasex, cfxasab, cfxaref,
                    cfxa1, cfxa2, cfxa3, cfxa4, cfxa5, cfxa6) > 0 THEN
      RAISE EXCEPTION 'registro de % bytes, Regisnovo de %, RegisHA de %, cPosic de %',
        octet_length(registro), octet_length(regisnovo), octet_length(regisha),
        octet_length(cposic) USING ERRCODE = 'data_exception';
    END IF;
  EXCEPTION WHEN OTHERS THEN
    RAISE WARNING 'sqlcon_acesso8: registro de acesso de % nao montado: %', p.matricula, SQLERRM;
    registro := NULL; regisnovo := NULL; regisha := NULL; cposic := NULL;
    cfxadom := NULL; cfxaseg := NULL; cfxater := NULL; cfxaqua := NULL; cfxaqui := NULL;
    cfxasex := NULL; cfxasab := NULL; cfxaref := NULL;
    cfxa1 := NULL; cfxa2 := NULL; cfxa3 := NULL; cfxa4 := NULL; cfxa5 := NULL; cfxa6 := NULL;
    retsql := -1;
    RETURN;
  END;
  retsql := 1;
END $$;

-- Write-backs of the access record.
--
-- A write-back takes the person's row with a bounded wait (the lock_timeout of each entry
-- function below, 2 seconds): a row held a moment by another passage of the same badge
-- at another terminal, or by an operator's edit, is waited for; only a row held longer
-- gives -3 (the server tries again later). A write-back writes only what a passage
-- changes; the status, validity and blocking of the person are the operators', so that
-- a change they made meanwhile survives the write-back (the one exception: a visitor card
-- collected at the exit, see aux_grava_resumo). The last passage, with the position and
-- the terminal that go with it, never moves back in time: a passage older than the one
-- stored (two terminals writing back the same badge out of order) leaves them as they are.

-- Takes the person's row for a write-back: 0 taken, -2 unknown credential, -3 still
-- locked by another session after the wait.
CREATE FUNCTION aux_trava_pessoa(p_matricula text, OUT retorno integer, OUT p pessoa)
LANGUAGE plpgsql AS $$
BEGIN
  BEGIN
    SELECT * INTO p FROM pessoa x WHERE x.matricula = p_matricula FOR UPDATE;
  EXCEPTION WHEN lock_not_available OR deadlock_detected THEN
    retorno := -3;
    RETURN;
  END;
  retorno := CASE WHEN p.matricula IS NULL THEN -2 ELSE 0 END;
END $$;

-- Whether a passage at p_ts comes after (or with) the last passage stored.
CREATE FUNCTION aux_avanca(p_ts timestamp, p_ultima timestamp) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
  SELECT p_ts IS NOT NULL AND (p_ultima IS NULL OR p_ts >= p_ultima)
$$;

-- Writes back the five date-times of a RegisHA text (60 characters).
CREATE FUNCTION aux_grava_regisha(p_matricula text, p_texto text) RETURNS void
LANGUAGE sql AS $$
  UPDATE pessoa SET
    ha_refeicao       = aux_ts(substr(p_texto, 1, 12)),
    ha_refeicao_outra = aux_ts(substr(p_texto, 13, 12)),
    jornada_inicio    = aux_ts(substr(p_texto, 25, 12)),
    jornada_fim       = aux_ts(substr(p_texto, 37, 12)),
    antidupla         = aux_ts(substr(p_texto, 49, 12)),
    dt_atualizacao    = localtimestamp(0)
  WHERE matricula = p_matricula
$$;

-- Writes back the 81-character summary of the access record after a passage:
--   1-12 matrícula, 13 status digit, 14-15 position, 16-18 group used, 19-24 and 25-28
--   last passage DDMMYY hhmm, 29-43 last terminal, 44 meal-taken flag, 45-54 meal key,
--   55-56 message counter, 57-68 six interval credits (2 digits each), 69-78 last
--   interval-terminal passage, 79-81 plant used.
-- A field that does not read as its kind keeps the stored value. The status digit is
-- taken in one case only: '1' for a visitor card (kind '4') leaving to position 00 where
-- position 500 (cartao4_bloqueia) is '1', the card being collected. Results: 0 written,
-- -1 the summary is too short, -2 unknown credential, -3 the person's row stayed locked
-- by another session (the server tries again).
CREATE FUNCTION aux_grava_resumo(p_resumo text, p_posic text, p_regisha text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
  s text := p_resumo;
  v_ts timestamp;
  v_pos text;
  v_ha boolean := p_regisha IS NOT NULL AND length(p_regisha) >= 60;
BEGIN
  IF s IS NULL OR length(s) < 81 THEN
    RETURN -1;
  END IF;
  v_ts := aux_ts(substr(s, 19, 10));
  v_pos := substring(substr(s, 14, 2) FROM '^[0-9]{2}$');
  -- One statement: it takes the row (waiting as the entry function's lock_timeout says),
  -- and its expressions see the row as stored, the last passage included.
  BEGIN
    UPDATE pessoa x SET
      status = CASE WHEN aux_avanca(v_ts, x.ult_passagem) AND substr(s, 13, 1) = '1'
                         AND v_pos = '00' AND x.tipo_cartao = '4' AND x.cartao4_bloqueia = '1'
                    THEN '1' ELSE x.status END,
      posicao = CASE WHEN aux_avanca(v_ts, x.ult_passagem) AND v_pos IS NOT NULL
                     THEN v_pos ELSE x.posicao END,
      ult_terminal = CASE WHEN aux_avanca(v_ts, x.ult_passagem) AND aux_e_end_ip(substr(s, 29, 15))
                          THEN substr(s, 29, 15) ELSE x.ult_terminal END,
      ult_passagem = CASE WHEN aux_avanca(v_ts, x.ult_passagem) THEN v_ts ELSE x.ult_passagem END,
      grupo_usado = CASE WHEN substr(s, 16, 3) ~ '^[0-9]{3}$' THEN substr(s, 16, 3)
                         ELSE x.grupo_usado END,
      refeicao_tomada = CASE WHEN substr(s, 44, 1) ~ '^[ -~]$' THEN substr(s, 44, 1)
                             ELSE x.refeicao_tomada END,
      refeicao_chave = CASE WHEN substr(s, 45, 10) ~ '^[ -~]{10}$' THEN substr(s, 45, 10)
                            ELSE x.refeicao_chave END,
      mensagem_contador = coalesce(aux_int(substr(s, 55, 2)), x.mensagem_contador),
      credito1 = coalesce(aux_int(substr(s, 57, 2)), x.credito1),
      credito2 = coalesce(aux_int(substr(s, 59, 2)), x.credito2),
      credito3 = coalesce(aux_int(substr(s, 61, 2)), x.credito3),
      credito4 = coalesce(aux_int(substr(s, 63, 2)), x.credito4),
      credito5 = coalesce(aux_int(substr(s, 65, 2)), x.credito5),
      credito6 = coalesce(aux_int(substr(s, 67, 2)), x.credito6),
      ult_passagem_intervalo = coalesce(aux_ts(substr(s, 69, 10)), x.ult_passagem_intervalo),
      planta_usada = CASE WHEN substr(s, 79, 3) ~ '^[0-9]{3}$' THEN substr(s, 79, 3)
                          ELSE x.planta_usada END,
      -- the position text comes back as sqlcon_acesso8 gave it (plain ASCII): an unchanged
      -- text keeps its stored form
      posic = CASE WHEN p_posic IS NULL OR rtrim(left(p_posic, 25)) = rtrim(aux_ascii(x.posic))
                   THEN x.posic ELSE rtrim(left(p_posic, 25)) END,
      -- the RegisHA date-times, when given
      ha_refeicao = CASE WHEN v_ha THEN aux_ts(substr(p_regisha, 1, 12)) ELSE x.ha_refeicao END,
      ha_refeicao_outra = CASE WHEN v_ha THEN aux_ts(substr(p_regisha, 13, 12))
                               ELSE x.ha_refeicao_outra END,
      jornada_inicio = CASE WHEN v_ha THEN aux_ts(substr(p_regisha, 25, 12)) ELSE x.jornada_inicio END,
      jornada_fim = CASE WHEN v_ha THEN aux_ts(substr(p_regisha, 37, 12)) ELSE x.jornada_fim END,
      antidupla = CASE WHEN v_ha THEN aux_ts(substr(p_regisha, 49, 12)) ELSE x.antidupla END,
      dt_atualizacao = localtimestamp(0)
    WHERE x.matricula = aux_mat(substr(s, 1, 12));
  EXCEPTION WHEN lock_not_available OR deadlock_detected THEN
    RETURN -3;
  END;
  RETURN CASE WHEN FOUND THEN 0 ELSE -2 END;
END $$;

-- Access record write-back after an on-line passage (summary, position text, the five
-- RegisHA date-times as 60 characters). See aux_grava_resumo for the results.
CREATE FUNCTION sqlat_tab_acesso_intj2(OUT retorno integer, cregistro text, cposic text,
                                       cregistro_dthora text)
LANGUAGE sql SET lock_timeout = '2s' AS $$
  SELECT aux_grava_resumo(cregistro, cposic, cregistro_dthora)
$$;

-- The same without the date-times (uploaded records on interval terminals).
CREATE FUNCTION sqlat_tab_acesso2(OUT retorno integer, cregistro text, cposic text)
LANGUAGE sql SET lock_timeout = '2s' AS $$
  SELECT aux_grava_resumo(cregistro, cposic, NULL)
$$;

-- Writes the RegisHA date-times only. cRegistro_dthora is the whole RegisHA (72
-- characters: matrícula and the five date-times). 0 written, -1 too short, -2 unknown
-- credential, -3 row still locked after the wait.
CREATE FUNCTION sqlat_tab_datahora(OUT retorno integer, cregistro_dthora text)
LANGUAGE plpgsql SET lock_timeout = '2s' AS $$
DECLARE
  t record;
BEGIN
  IF cregistro_dthora IS NULL OR length(cregistro_dthora) < 72 THEN
    retorno := -1;
    RETURN;
  END IF;
  t := aux_trava_pessoa(aux_mat(substr(cregistro_dthora, 1, 12)));
  retorno := t.retorno;
  IF retorno = 0 THEN
    PERFORM aux_grava_regisha((t.p).matricula, substr(cregistro_dthora, 13, 60));
  END IF;
END $$;

-- Write-back after an uploaded smart-card passage. cRegistro (60 characters): 1-12
-- matrícula, 13-14 position, 15-17 "000", 18-23 and 24-27 last passage, 28-42 terminal,
-- 43-44 message counter, 45-46 credits left in interval nFaixa, 47-56 last interval-
-- terminal passage, 57 status digit, 58-60 plant. cRegdh: the five RegisHA date-times.
-- nTipo flags: 1 last passage (with position, terminal, plant, message counter; the
-- status digit only as in aux_grava_resumo), 2 interval-terminal passage (and, for nFaixa
-- 1..6, that interval's credits), 4 start and end of the work day. Results as
-- sqlat_tab_acesso_intj2.
CREATE FUNCTION sqlat_dados_smart(OUT retorno integer, cregistro text, cregdh text,
                                  nfaixa integer, ntipo integer)
LANGUAGE plpgsql SET lock_timeout = '2s' AS $$
DECLARE
  s text := cregistro;
  t record;
  m text;
  v_ts timestamp;
  v_avanca boolean;
  v_pos text;
  v_cred bigint;
BEGIN
  IF s IS NULL OR length(s) < 60 THEN
    retorno := -1;
    RETURN;
  END IF;
  t := aux_trava_pessoa(aux_mat(substr(s, 1, 12)));
  retorno := t.retorno;
  IF retorno <> 0 THEN
    RETURN;
  END IF;
  m := (t.p).matricula;
  IF coalesce(ntipo, 0) & 1 <> 0 THEN
    v_ts := aux_ts(substr(s, 18, 10));
    v_avanca := aux_avanca(v_ts, (t.p).ult_passagem);
    v_pos := substring(substr(s, 13, 2) FROM '^[0-9]{2}$');
    UPDATE pessoa x SET
      ult_passagem = CASE WHEN v_avanca THEN v_ts ELSE x.ult_passagem END,
      ult_terminal = CASE WHEN v_avanca AND aux_e_end_ip(substr(s, 28, 15))
                          THEN substr(s, 28, 15) ELSE x.ult_terminal END,
      posicao = CASE WHEN v_avanca AND v_pos IS NOT NULL THEN v_pos ELSE x.posicao END,
      status = CASE WHEN v_avanca AND substr(s, 57, 1) = '1' AND v_pos = '00'
                         AND x.tipo_cartao = '4' AND x.cartao4_bloqueia = '1'
                    THEN '1' ELSE x.status END,
      planta_usada = CASE WHEN substr(s, 58, 3) ~ '^[0-9]{3}$' THEN substr(s, 58, 3)
                          ELSE x.planta_usada END,
      mensagem_contador = coalesce(aux_int(substr(s, 43, 2)), x.mensagem_contador)
    WHERE x.matricula = m;
  END IF;
  IF coalesce(ntipo, 0) & 2 <> 0 THEN
    v_cred := aux_int(substr(s, 45, 2));
    UPDATE pessoa x SET
      ult_passagem_intervalo = coalesce(aux_ts(substr(s, 47, 10)), x.ult_passagem_intervalo),
      credito1 = CASE WHEN nfaixa = 1 THEN coalesce(v_cred, x.credito1) ELSE x.credito1 END,
      credito2 = CASE WHEN nfaixa = 2 THEN coalesce(v_cred, x.credito2) ELSE x.credito2 END,
      credito3 = CASE WHEN nfaixa = 3 THEN coalesce(v_cred, x.credito3) ELSE x.credito3 END,
      credito4 = CASE WHEN nfaixa = 4 THEN coalesce(v_cred, x.credito4) ELSE x.credito4 END,
      credito5 = CASE WHEN nfaixa = 5 THEN coalesce(v_cred, x.credito5) ELSE x.credito5 END,
      credito6 = CASE WHEN nfaixa = 6 THEN coalesce(v_cred, x.credito6) ELSE x.credito6 END
    WHERE x.matricula = m;
  END IF;
  IF coalesce(ntipo, 0) & 4 <> 0 AND cregdh IS NOT NULL AND length(cregdh) >= 48 THEN
    UPDATE pessoa x SET
      jornada_inicio = coalesce(aux_ts(substr(cregdh, 25, 12)), x.jornada_inicio),
      jornada_fim = coalesce(aux_ts(substr(cregdh, 37, 12)), x.jornada_fim)
    WHERE x.matricula = m;
  END IF;
  UPDATE pessoa x SET dt_atualizacao = localtimestamp(0) WHERE x.matricula = m;
  retorno := 0;
END $$;

-- Plant-specific validity: 1 with the validity end DDMMYYhhmm, 0 when the person has none
-- at that plant.
CREATE FUNCTION sqlcons_contplanta(OUT retorno integer, cmatric text, cplanta text,
                                   OUT cdatahorav text)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  SELECT 1, aux_fmt(pp.validade, 10) INTO retorno, cdatahorav
    FROM pessoa_planta pp
   WHERE pp.matricula = aux_mat(cmatric) AND pp.planta = left(btrim(cplanta), 3);
  IF NOT FOUND THEN
    retorno := 0;
  END IF;
END $$;

-- 1 when the person holds function nCodFuncao, 0 otherwise.
CREATE FUNCTION sqlver_funcmat(OUT nretorno integer, cmatric text, ncodfuncao integer)
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM pessoa_funcao pf
                            WHERE pf.matricula = aux_mat(cmatric) AND pf.funcao = ncodfuncao)
              THEN 1 ELSE 0 END
$$;

-- Vehicle check: 1 when the person may use the vehicle (tag identifier cVeiculo, 12 hex
-- characters), with the earlier of the two validity ends (DDMMYYhhmm, "3112492359" when
-- none) and the block flag ('1' when the vehicle or the link is blocked); 0 otherwise.
CREATE FUNCTION sqlver_matvei2(OUT ret integer, cmatric text, cveiculo text,
                               OUT cvalidade text, OUT cbloqvei text)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  SELECT 1,
         coalesce(aux_fmt(least(pv.validade, v.validade), 10), '3112492359'),
         CASE WHEN pv.bloqueado OR v.bloqueado THEN '1' ELSE '0' END
    INTO ret, cvalidade, cbloqvei
    FROM pessoa_veiculo pv JOIN veiculo v ON v.id = pv.veiculo
   WHERE pv.matricula = aux_mat(cmatric) AND pv.veiculo = upper(left(btrim(cveiculo), 12));
  IF NOT FOUND THEN
    ret := 0;
  END IF;
END $$;

-- 1 when a table of that name exists (any case), else 0.
CREATE FUNCTION sqlexiste_tabela(OUT nretorno integer, ctabela text)
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN btrim(ctabela) ~ '^[A-Za-z_][A-Za-z0-9_]{0,62}$'
                   AND to_regclass(quote_ident(lower(btrim(ctabela)))) IS NOT NULL
              THEN 1 ELSE 0 END
$$;

-- Credential x terminal bands for a day type: cDiaSem is the day type ('1'..'7' weekday,
-- '8' holiday) followed by the weekday digit. 1 with the band set and the group code
-- (laces), 0 when there is no such row.
CREATE FUNCTION sqlver_matnodar_tcp(OUT nretorno integer, cmatric text, cendip text,
                                    cdiasem text, OUT cfaixa text, OUT claces text)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  SELECT 1, mn.faixas, mn.laces INTO nretorno, cfaixa, claces
    FROM matnodar mn
   WHERE mn.matricula = aux_mat(cmatric) AND mn.end_ip = aux_end_ip(cendip)
     AND mn.dia_tipo = left(btrim(cdiasem), 1);
  IF NOT FOUND THEN
    nretorno := 0;
  END IF;
END $$;

-- Personal message valid today (the latest one): 1 with the text (32 characters), 0 when
-- there is none.
CREATE FUNCTION sqlproc_matmens(OUT ret integer, cmatric text, OUT cmensagem text)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  SELECT 1, aux_fix(m.texto, 32) INTO ret, cmensagem
    FROM mensagem m
   WHERE m.matricula = aux_mat(cmatric) AND m.inicio <= current_date
     AND (m.fim IS NULL OR m.fim >= current_date)
   ORDER BY m.inicio DESC, m.id DESC
   LIMIT 1;
  IF NOT FOUND THEN
    ret := 0;
  END IF;
END $$;

-- The same message for the template and message query ('y').
CREATE FUNCTION sqlver_mensagem(OUT nretmens integer, cmatric text, OUT cmens text)
LANGUAGE sql STABLE AS $$
  SELECT ret, cmensagem FROM sqlproc_matmens(cmatric)
$$;
