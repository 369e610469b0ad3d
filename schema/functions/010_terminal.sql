-- Terminal lookup, holidays, groups, clocks.

-- Terminal record for the action dispatcher. cBuf (25 characters): 1 type, 2-4 default
-- group, 5 template family, 6-8 plant, 9 store uploaded records directly, 10 and 11 meal
-- directions, 12 meal-interval rule, 13 work-day band rule, 18 extra setting; the other
-- positions are '0'. cDataFer is the passage date DDMMYY ("000000" = no date): the result
-- is 2 when that date is a holiday at the terminal's plant, 1 otherwise, -2 for an unknown
-- terminal (cBuf NULL). A passage date is kept as the terminal's date in terminal_dia
-- (the group rule's weekday); it is written only when it changes.
CREATE FUNCTION sqlcons_term_fer_tcp418(OUT retorno integer, cend_ip text, cdatafer text,
                                        OUT cbuf text)
LANGUAGE plpgsql AS $$
DECLARE
  t terminal%ROWTYPE;
  dia date := aux_ts(left(btrim(cdatafer), 6))::date;
  guardado date;
BEGIN
  SELECT * INTO t FROM terminal x WHERE x.end_ip = aux_end_ip(cend_ip);
  IF NOT FOUND THEN
    retorno := -2;
    RETURN;
  END IF;
  cbuf := t.tipo || t.grupo_padrao || t.familia_digital || t.planta || t.grava_direto
          || t.refeicao_sentido || t.refeicao_sentido2 || t.regra_intervalo || t.regra_jornada
          || '0000' || t.flag_extra || '0000000';
  retorno := CASE WHEN dia IS NOT NULL AND EXISTS (
                      SELECT 1 FROM feriado f
                       WHERE f.data = dia AND (f.planta IS NULL OR f.planta = t.planta))
                  THEN 2 ELSE 1 END;
  IF dia IS NOT NULL THEN
    SELECT d.dia INTO guardado FROM terminal_dia d WHERE d.end_ip = t.end_ip;
    IF guardado IS DISTINCT FROM dia THEN
      INSERT INTO terminal_dia AS d (end_ip, dia) VALUES (t.end_ip, dia)
      ON CONFLICT ON CONSTRAINT terminal_dia_pkey
        DO UPDATE SET dia = EXCLUDED.dia, dt_registro = localtimestamp(0);
    END IF;
  END IF;
END $$;

-- Holiday query: 1 when the date cReg (DDMMYY) is a holiday at plant cPta (or at every
-- plant), with its description in mens; 0 otherwise (also for a date that is not valid).
CREATE FUNCTION sqlproc_fer2(OUT ret integer, creg text, cpta text, OUT mens text)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  SELECT 1, f.descricao INTO ret, mens
    FROM feriado f
   WHERE f.data = aux_ts(left(btrim(creg), 6))::date
     AND (f.planta IS NULL OR f.planta = left(btrim(cpta), 3))
   ORDER BY f.planta NULLS LAST
   LIMIT 1;
  IF NOT FOUND THEN
    ret := 0;
    mens := NULL;
  END IF;
END $$;

-- Band set of group cGrupo at terminal cEnd_Ip for the weekday of the passage: the date
-- the terminal was last looked up with (terminal_dia, written by sqlcons_term_fer_tcp418
-- just before the rules run), or the terminal's clock when that date is not within a day
-- of it. Result: the group code as a number (>= 1), written by the server into the
-- access record as the group used. -2 when the group does not exist or may not be used at
-- this terminal (cFaixa is then 56 zeros).
CREATE FUNCTION sqlgrp_set_fx_tcp(OUT retorno integer, cend_ip text, cgrupo text,
                                  OUT cfaixa text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  g grupo%ROWTYPE;
  ip text := aux_end_ip(cend_ip);
  hoje date := aux_agora(ip)::date;
  dia date;
BEGIN
  SELECT * INTO g FROM grupo x WHERE x.codigo = left(btrim(cgrupo), 3);
  IF NOT FOUND OR (EXISTS (SELECT 1 FROM grupo_terminal gt WHERE gt.grupo = g.codigo)
                   AND NOT EXISTS (SELECT 1 FROM grupo_terminal gt
                                    WHERE gt.grupo = g.codigo AND gt.end_ip = ip)) THEN
    retorno := -2;
    cfaixa := repeat('0', 56);
    RETURN;
  END IF;
  SELECT d.dia INTO dia FROM terminal_dia d WHERE d.end_ip = ip;
  IF dia IS NULL OR abs(dia - hoje) > 1 THEN
    dia := hoje;
  END IF;
  cfaixa := CASE extract(dow FROM dia)::integer
              WHEN 0 THEN g.fx_dom WHEN 1 THEN g.fx_seg WHEN 2 THEN g.fx_ter
              WHEN 3 THEN g.fx_qua WHEN 4 THEN g.fx_qui WHEN 5 THEN g.fx_sex
              ELSE g.fx_sab END;
  retorno := g.codigo::integer;
END $$;

-- Local date and time for the terminal's clock: "DD/MM/YYYY hh:mm:ssWW", WW the weekday
-- 01 (Sunday) .. 07. Unknown terminals get the database's time. Result 0.
CREATE FUNCTION sqlfuso_horario_tcp2(OUT nretorno integer, cend_ip text, OUT cdata text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  agora timestamp := aux_agora(aux_end_ip(cend_ip));
BEGIN
  cdata := to_char(agora, 'DD/MM/YYYY HH24:MI:SS') || '0' || to_char(agora, 'D');
  nretorno := 0;
END $$;

-- Database date and time as 14 digits: DDMMYYhhmmss followed by the weekday 01 (Sunday)
-- .. 07.
CREATE FUNCTION sqlget_dh(OUT data text)
LANGUAGE sql STABLE AS $$
  SELECT to_char(localtimestamp, 'DDMMYYHH24MISS') || '0' || to_char(localtimestamp, 'D')
$$;

-- Biometric level of a terminal for the level command: cBio = the terminal's template
-- family character followed by '0'. 1 for a biometric terminal, 0 for a terminal without
-- biometrics (cBio "00"), -2 for an unknown terminal.
CREATE FUNCTION sqlnivel_geomoksag(OUT retorno integer, cend_ip text, cbb text, cnodar text,
                                   OUT cbio text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  fam text;
BEGIN
  SELECT t.familia_digital INTO fam FROM terminal t WHERE t.end_ip = aux_end_ip(cend_ip);
  IF NOT FOUND THEN
    retorno := -2;
  ELSIF fam = '0' THEN
    retorno := 0;
    cbio := '00';
  ELSE
    retorno := 1;
    cbio := fam || '0';
  END IF;
END $$;

-- Benefit table of a benefit terminal: 1 with its name and index, 0 when the terminal
-- names none.
CREATE FUNCTION sqlver_lista_b_tcp(OUT retorno integer, cend_ip text, OUT clst text,
                                   OUT cind text)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  SELECT 1, b.nome, b.indice INTO retorno, clst, cind
    FROM terminal t JOIN beneficio b ON b.indice = t.lista_beneficio
   WHERE t.end_ip = aux_end_ip(cend_ip);
  IF NOT FOUND THEN
    retorno := 0;
  END IF;
END $$;
