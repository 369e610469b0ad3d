-- Pending list changes and smart-card updates.
--
-- Reading a list marks the items it returns as sent ('6'); the terminal's answer, written
-- with the sqlatu*_pendon002* functions, marks them loaded or sends them back. Only one
-- command runs per terminal at a time, so items still '6' when a list is read again were
-- never answered: they are sent again.

-- On-line list (expiry list): up to 80 items with one expiry value. cListaNS: 10 digits
-- per item, cListaId: 14 digits per item, cHorExp: 3 digits. Result: the number of
-- items; 0 when nothing is pending (outputs NULL).
CREATE FUNCTION sqller_pendon003(OUT retsql integer, nome text, OUT clistans text,
                                 OUT clistaid text, OUT chorexp text)
LANGUAGE plpgsql AS $$
DECLARE
  ip text := aux_end_ip(nome);
  h smallint;
BEGIN
  UPDATE pend_on003 p SET status = '1' WHERE p.end_ip = ip AND p.status = '6';
  SELECT p.hor_exp INTO h FROM pend_on003 p
   WHERE p.end_ip = ip AND p.status = '1' ORDER BY p.id LIMIT 1;
  IF NOT FOUND THEN
    retsql := 0;
    RETURN;
  END IF;
  WITH sel AS (
    SELECT p.id FROM pend_on003 p
     WHERE p.end_ip = ip AND p.status = '1' AND p.hor_exp = h
     ORDER BY p.id LIMIT 80 FOR UPDATE),
  upd AS (
    UPDATE pend_on003 p SET status = '6', dt_envio = localtimestamp(0)
      FROM sel WHERE p.id = sel.id
    RETURNING p.id, p.ns, p.identificador)
  SELECT count(*), string_agg(lpad(u.ns::text, 10, '0'), '' ORDER BY u.id),
         string_agg(u.identificador, '' ORDER BY u.id)
    INTO retsql, clistans, clistaid
    FROM upd u;
  chorexp := aux_d(h, 3);
END $$;

-- Off-line list (field updates): up to 40 items and at most 700 characters of values.
-- cListaNS and cListaId as above, cListaCpo the field codes and cListaInfo the values,
-- each ended by ';'. Result: the number of items, 0 when nothing is pending.
CREATE FUNCTION sqller_pendon004(OUT retsql integer, nome text, OUT clistans text,
                                 OUT clistaid text, OUT clistacpo text, OUT clistainfo text)
LANGUAGE plpgsql AS $$
DECLARE
  ip text := aux_end_ip(nome);
  r record;
BEGIN
  retsql := 0;
  clistans := ''; clistaid := ''; clistacpo := ''; clistainfo := '';
  UPDATE pend_on004 p SET status = '1' WHERE p.end_ip = ip AND p.status = '6';
  FOR r IN SELECT p.id, p.ns, p.identificador, p.campo, p.valor FROM pend_on004 p
            WHERE p.end_ip = ip AND p.status = '1' ORDER BY p.id LIMIT 40 FOR UPDATE LOOP
    EXIT WHEN length(clistainfo) + length(r.valor) + 1 > 700;
    clistans := clistans || lpad(r.ns::text, 10, '0');
    clistaid := clistaid || r.identificador;
    clistacpo := clistacpo || r.campo::text || ';';
    clistainfo := clistainfo || r.valor || ';';
    UPDATE pend_on004 p SET status = '6', dt_envio = localtimestamp(0) WHERE p.id = r.id;
    retsql := retsql + 1;
  END LOOP;
  IF retsql = 0 THEN
    clistans := NULL; clistaid := NULL; clistacpo := NULL; clistainfo := NULL;
  END IF;
END $$;

-- Cleanup list (state list): up to 80 items. cListaAtu: one digit per item. Result: the
-- number of items, 0 when nothing is pending.
CREATE FUNCTION sqller_pendon005(OUT retsql integer, nome text, OUT clistans text,
                                 OUT clistaid text, OUT clistaatu text)
LANGUAGE plpgsql AS $$
DECLARE
  ip text := aux_end_ip(nome);
BEGIN
  UPDATE pend_on005 p SET status = '1' WHERE p.end_ip = ip AND p.status = '6';
  WITH sel AS (
    SELECT p.id FROM pend_on005 p
     WHERE p.end_ip = ip AND p.status = '1' ORDER BY p.id LIMIT 80 FOR UPDATE),
  upd AS (
    UPDATE pend_on005 p SET status = '6', dt_envio = localtimestamp(0)
      FROM sel WHERE p.id = sel.id
    RETURNING p.id, p.ns, p.identificador, p.atu)
  SELECT count(*), string_agg(lpad(u.ns::text, 10, '0'), '' ORDER BY u.id),
         string_agg(u.identificador, '' ORDER BY u.id), string_agg(u.atu, '' ORDER BY u.id)
    INTO retsql, clistans, clistaid, clistaatu
    FROM upd u;
END $$;

-- Applies a terminal's answer to the items of one list kind ('on', 'off', 'lpz') that
-- were sent to it. Load kind 0: loaded. 1, 2, 3 (refused, cleanup failed, time-out): sent
-- back, and failed for good after DIG_MAX_TENTATIVAS tries. Other kinds (4 pending
-- deletion, a load number from a terminal's own report) only record the counts.
CREATE FUNCTION aux_atu_lista(p_lista text, p_end_ip text, p_carga text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  tabela text := CASE p_lista WHEN 'on' THEN 'pend_on003' WHEN 'off' THEN 'pend_on004'
                   ELSE 'pend_on005' END;
  k bigint := aux_int(p_carga);
  maximo bigint := coalesce(aux_int(aux_parametro('DIG_MAX_TENTATIVAS', '5')), 5);
BEGIN
  IF k = 0 THEN
    EXECUTE format('UPDATE %I SET status = ''0'', dt_fim = localtimestamp(0)
                     WHERE end_ip = $1 AND status = ''6''', tabela) USING p_end_ip;
  ELSIF k IN (1, 2, 3) THEN
    EXECUTE format('UPDATE %I SET tentativas = tentativas + 1,
                          status = CASE WHEN tentativas + 1 >= $2 THEN ''3'' ELSE ''1'' END,
                          dt_fim = CASE WHEN tentativas + 1 >= $2 THEN localtimestamp(0) END
                     WHERE end_ip = $1 AND status = ''6''', tabela) USING p_end_ip, maximo;
  END IF;
END $$;

-- The terminal's row of answers (only for an address of the tables' form).
CREATE FUNCTION aux_pend_on002(p_end_ip text) RETURNS void
LANGUAGE sql AS $$
  INSERT INTO pend_on002 (end_ip) SELECT p_end_ip WHERE aux_e_end_ip(p_end_ip)
  ON CONFLICT ON CONSTRAINT pend_on002_pkey DO NOTHING
$$;

-- Answer to an on-line list (also the load acknowledgement of a '7' request and the
-- pending-deletion outcome, load kind 4). Result 0.
CREATE FUNCTION sqlatu2_pendon002(OUT retsql integer, ccarga text, nlivre bigint, cendip text)
LANGUAGE plpgsql AS $$
DECLARE
  ip text := aux_end_ip(cendip);
BEGIN
  PERFORM aux_atu_lista('on', ip, ccarga);
  PERFORM aux_pend_on002(ip);
  UPDATE pend_on002 p SET carga_on = left(ccarga, 2), livre_on = nlivre,
                          dt_on = localtimestamp(0) WHERE p.end_ip = ip;
  retsql := 0;
END $$;

-- Answer to an off-line list. Result 0.
CREATE FUNCTION sqlatu_pendon002_off(OUT retsql integer, ccarga text, nlivre bigint, cendip text)
LANGUAGE plpgsql AS $$
DECLARE
  ip text := aux_end_ip(cendip);
BEGIN
  PERFORM aux_atu_lista('off', ip, ccarga);
  PERFORM aux_pend_on002(ip);
  UPDATE pend_on002 p SET carga_off = left(ccarga, 2), livre_off = nlivre,
                          dt_off = localtimestamp(0) WHERE p.end_ip = ip;
  retsql := 0;
END $$;

-- Answer to a cleanup list (two counts). Result 0.
CREATE FUNCTION sqlatu_pendon002_lpz(OUT retsql integer, ccarga text, nlivre bigint,
                                     cendip text, nlivreaux bigint)
LANGUAGE plpgsql AS $$
DECLARE
  ip text := aux_end_ip(cendip);
BEGIN
  PERFORM aux_atu_lista('lpz', ip, ccarga);
  PERFORM aux_pend_on002(ip);
  UPDATE pend_on002 p SET carga_lpz = left(ccarga, 2), livre_lpz = nlivre,
                          livre_lpz_aux = nlivreaux, dt_lpz = localtimestamp(0)
   WHERE p.end_ip = ip;
  retsql := 0;
END $$;

-- Free on-line and off-line counts reported by a terminal (pending-count answer); no list
-- item changes. Result 0.
CREATE FUNCTION sqlatu_pendon002_onoff(OUT retsql integer, ccarga text, nlivre bigint,
                                       cendip text, nlivreaux bigint)
LANGUAGE plpgsql AS $$
DECLARE
  ip text := aux_end_ip(cendip);
BEGIN
  PERFORM aux_pend_on002(ip);
  UPDATE pend_on002 p SET livre_on = nlivre, livre_off = nlivreaux,
                          dt_on = localtimestamp(0), dt_off = localtimestamp(0)
   WHERE p.end_ip = ip;
  retsql := 0;
END $$;

-- Pending update batch of a card asked for by a terminal ('G' request). cIdBusca: the
-- card identifier (14 characters); cNSerial is not used. Result: the number of fields,
-- with cIdentif the batch's serial number (10 digits), rescampos the field codes and
-- resvalores the values, each ended by '[' and the lists by ';', residentif the card
-- identifier; 0 when nothing is pending for the card at this terminal (outputs NULL).
CREATE FUNCTION sqller_atupendon2(OUT nretorno integer, cidbusca text, cnserial text,
                                  cendip text, OUT cidentif text, OUT rescampos text,
                                  OUT resvalores text, OUT residentif text)
LANGUAGE plpgsql AS $$
DECLARE
  b atu_smart%ROWTYPE;
  ip text := aux_end_ip(cendip);
BEGIN
  SELECT * INTO b FROM atu_smart a
   WHERE a.identificador = upper(left(btrim(cidbusca), 14)) AND a.status = '1'
     AND (a.end_ip IS NULL OR ip IS NULL OR a.end_ip = ip)
   ORDER BY a.nserial LIMIT 1;
  IF NOT FOUND THEN
    nretorno := 0;
    RETURN;
  END IF;
  SELECT count(*), string_agg(c.campo::text || '[', '' ORDER BY c.ordem) || ';',
         string_agg(c.valor || '[', '' ORDER BY c.ordem) || ';'
    INTO nretorno, rescampos, resvalores
    FROM atu_smart_campo c WHERE c.nserial = b.nserial;
  IF nretorno = 0 THEN
    rescampos := NULL;
    resvalores := NULL;
    RETURN;
  END IF;
  cidentif := aux_d(b.nserial, 10);
  residentif := b.identificador;
  UPDATE atu_smart a SET dt_envio = localtimestamp(0) WHERE a.nserial = b.nserial;
END $$;

-- The terminal's answer to a pending update ('H'): recorded; result code 0 closes the
-- batch (serial cNSerial) as applied at that terminal. Result 0.
CREATE FUNCTION sqlins_pendon007(OUT retsql integer, cresp text, cnserial text, cendip text,
                                 nlivre bigint, nlivreoff bigint, cdatacod text,
                                 cdatafim text, cevento text)
LANGUAGE plpgsql AS $$
DECLARE
  ip text := aux_end_ip(cendip);
BEGIN
  INSERT INTO pendon_resposta (resposta, nserial, end_ip, livre, livre_off, data_cod,
                               data_fim, evento)
  VALUES (left(cresp, 2), left(cnserial, 15), ip, nlivre, nlivreoff, left(cdatacod, 20),
          left(cdatafim, 20), left(cevento, 5));
  IF aux_int(cresp) = 0 THEN
    UPDATE atu_smart a SET status = '0', end_ip_atu = ip, livre = nlivre,
                           dt_fim = localtimestamp(0)
     WHERE a.nserial = aux_int(cnserial) AND a.status = '1';
  END IF;
  retsql := 0;
END $$;

-- Pending update batch of a card for command 66, for any terminal (the card identifier
-- is the command's parameter). Result: the number of fields with the serial number (10
-- digits), the field codes and the values as in sqller_atupendon2; 0 when nothing is
-- pending.
CREATE FUNCTION sqller_atusmart2(OUT nretorno integer, identificador text, OUT nserial text,
                                 OUT rescampos text, OUT resvalores text)
LANGUAGE plpgsql AS $$
DECLARE
  r record;
BEGIN
  SELECT * INTO r FROM sqller_atupendon2(identificador, NULL, NULL) x;
  nretorno := r.nretorno;
  nserial := r.cidentif;
  rescampos := r.rescampos;
  resvalores := r.resvalores;
END $$;

-- Reads a card report (53 characters: 1-14 card identifier, 15-24 serial number, 25-30
-- date, 31-34 time, 35-49 terminal, 50-53 "0000"), keeps it and closes the batch.
CREATE FUNCTION aux_relato_smart(p_tipo text, p_reg text, p_livre bigint, p_status text)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
  s text := coalesce(p_reg, '');
  v_ns bigint := aux_int(substr(s, 15, 10));
  ip text := rtrim(substr(s, 35, 15));
BEGIN
  INSERT INTO smart_registro (tipo, identificador, nserial, data, hora, end_ip, livre, registro)
  VALUES (p_tipo, nullif(substr(s, 1, 14), ''), v_ns, nullif(substr(s, 25, 6), ''),
          nullif(substr(s, 31, 4), ''), nullif(ip, ''), p_livre, s);
  UPDATE atu_smart a SET status = p_status, end_ip_atu = nullif(ip, ''),
                         livre = coalesce(p_livre, a.livre), dt_fim = localtimestamp(0)
   WHERE a.nserial = v_ns AND a.identificador = upper(substr(s, 1, 14)) AND a.status = '1';
  RETURN 0;
END $$;

-- Card report: the update expired before it was applied. Result 0.
CREATE FUNCTION sqlins_expireatusmart(OUT ret integer, creg text)
LANGUAGE sql AS $$ SELECT aux_relato_smart('E', creg, NULL, 'X') $$;

-- Card report: the card was updated; nLivre the terminal's free count. Result 0.
CREATE FUNCTION sqlsm_atualizado(OUT ret integer, creg text, nlivre bigint)
LANGUAGE sql AS $$ SELECT aux_relato_smart('A', creg, nlivre, '0') $$;

-- Card report: the pending update was consumed (applied and cleared). Result 0.
CREATE FUNCTION sqlins_limpatusmart(OUT ret integer, creg text)
LANGUAGE sql AS $$ SELECT aux_relato_smart('L', creg, NULL, '0') $$;
