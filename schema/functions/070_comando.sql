-- Pending commands.
--
-- The 19-character command record handed to the server: status '1', command number (2),
-- list selector (1), parameter (15, blank-padded).

CREATE FUNCTION aux_cp_registro(c cp_nb) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT '1' || c.comando || aux_fix(c.lista, 1) || aux_fix(c.parametro, 15)
$$;

-- Next pending command of a terminal (nome = its address) while no command of the
-- terminal is in progress. Result 0 with the command record in nome and a description in
-- mensagem; 1 when nothing is pending. The command is marked taken (st '6', nodar '01').
-- Taken commands of the terminal still open are closed as failed first (their outcome was
-- never written back). A record whose parameter ends in '1' is an interruption request:
-- only command 24 runs without another command, any other such request is closed at once
-- (nothing runs that it could interrupt).
CREATE FUNCTION sqlolha_alarme_tcp(OUT retsql integer, INOUT nome text, OUT mensagem text)
LANGUAGE plpgsql AS $$
DECLARE
  ip text := aux_end_ip(nome);
  c cp_nb%ROWTYPE;
  agora timestamp := localtimestamp(0);
BEGIN
  UPDATE cp_nb x SET st = '3', dt_fim = agora, resposta = coalesce(x.resposta, 'SEM RESPOSTA')
   WHERE x.end_ip = ip AND x.nodar <> '00' AND x.st = '6';
  SELECT * INTO c FROM cp_nb x
   WHERE x.end_ip = ip AND x.st = '1' AND x.blueb = '00' AND x.nodar = '00'
   ORDER BY x.id LIMIT 1 FOR UPDATE SKIP LOCKED;
  IF NOT FOUND THEN
    retsql := 1;
    RETURN;
  END IF;
  IF right(aux_fix(c.parametro, 15), 1) = '1' AND c.comando <> '24' THEN
    UPDATE cp_nb x SET st = '3', nodar = '01', dt_inicio = agora, dt_fim = agora,
                       resposta = 'NADA A INTERROMPER'
     WHERE x.id = c.id;
  ELSE
    UPDATE cp_nb x SET st = '6', nodar = '01', dt_inicio = agora WHERE x.id = c.id;
  END IF;
  nome := aux_cp_registro(c);
  mensagem := left(coalesce(c.mensagem, 'COMANDO ' || c.comando), 40);
  retsql := 0;
END $$;

-- Pending command of a terminal while another command runs there (comdig 1: a command of
-- this table runs; 0: a list or an automatic template load runs).
--   1: a record is handed over in nome: command 24 (taken; it runs at once and the taken
--      command it interrupts is closed as failed), or, with comdig 1, a template command
--      (38, 39, 53, 54, 56, 57) with list selector '1', which asks the running load to stop
--      (not taken: it stays pending and runs after the load has ended);
--   2: with comdig 0, another command is pending: the running automatic load gives way;
--   0: nothing to hand over.
CREATE FUNCTION sqlolha_overwrite(OUT retsql integer, INOUT nome text, comdig bigint,
                                  OUT mensagem text)
LANGUAGE plpgsql AS $$
DECLARE
  ip text := aux_end_ip(nome);
  c cp_nb%ROWTYPE;
  agora timestamp := localtimestamp(0);
BEGIN
  retsql := 0;
  SELECT * INTO c FROM cp_nb x
   WHERE x.end_ip = ip AND x.st = '1' AND x.blueb = '00' AND x.nodar = '00'
   ORDER BY (x.comando = '24') DESC,
            (x.comando IN ('38', '39', '53', '54', '56', '57') AND x.lista = '1') DESC, x.id
   LIMIT 1 FOR UPDATE SKIP LOCKED;
  IF NOT FOUND THEN
    RETURN;
  END IF;
  IF c.comando = '24' THEN
    UPDATE cp_nb x SET st = '3', dt_fim = agora, resposta = 'INTERROMPIDO'
     WHERE x.end_ip = ip AND x.nodar <> '00' AND x.st = '6';
    UPDATE cp_nb x SET st = '6', nodar = '01', dt_inicio = agora WHERE x.id = c.id;
    retsql := 1;
  ELSIF comdig = 1 AND c.comando IN ('38', '39', '53', '54', '56', '57') AND c.lista = '1' THEN
    retsql := 1;
  ELSIF comdig = 0 THEN
    retsql := 2;
  END IF;
  IF retsql = 1 THEN
    nome := aux_cp_registro(c);
    mensagem := left(coalesce(c.mensagem, 'COMANDO ' || c.comando), 40);
  END IF;
END $$;

-- Outcome of a command written back by the server: the command record (status '0'
-- executed, '3' failed, '1' not started, '6' still running). It closes the taken command
-- of that terminal with the number it was given. One case is matched apart: while a
-- command of this table runs, the server renumbers its record "38" (to ask whether a
-- template command waits to interrupt it), so an outcome numbered 38 with no taken command
-- 38 closes the command running at the terminal. Status '1' puts the command back in the
-- queue. A record for a request that was never taken (an interruption request held by the
-- server) leaves it pending. 0 recorded, -2 no such command.
CREATE FUNCTION sqlgrava_cp_novell_tcp(OUT retorno integer, cend_ip text, registro text)
LANGUAGE plpgsql AS $$
DECLARE
  ip text := aux_end_ip(cend_ip);
  v_st text := left(coalesce(registro, ''), 1);
  v_com text := substr(coalesce(registro, ''), 2, 2);
  v_id bigint;
BEGIN
  SELECT x.id INTO v_id FROM cp_nb x
   WHERE x.end_ip = ip AND x.nodar <> '00' AND x.st IN ('1', '6') AND x.comando = v_com
   ORDER BY x.id LIMIT 1 FOR UPDATE;
  IF NOT FOUND AND v_com = '38' THEN
    SELECT x.id INTO v_id FROM cp_nb x
     WHERE x.end_ip = ip AND x.nodar <> '00' AND x.st = '6'
     ORDER BY x.id LIMIT 1 FOR UPDATE;
  END IF;
  IF v_id IS NOT NULL THEN
    IF v_st = '1' THEN
      UPDATE cp_nb x SET st = '1', nodar = '00', dt_inicio = NULL WHERE x.id = v_id;
    ELSE
      UPDATE cp_nb x SET st = CASE WHEN v_st IN ('0', '6') THEN v_st ELSE '3' END,
                         dt_fim = CASE WHEN v_st = '6' THEN NULL ELSE localtimestamp(0) END
       WHERE x.id = v_id;
    END IF;
    retorno := 0;
  ELSIF EXISTS (SELECT 1 FROM cp_nb x WHERE x.end_ip = ip AND x.st = '1' AND x.comando = v_com) THEN
    retorno := 0;
  ELSE
    retorno := -2;
  END IF;
END $$;

-- Forced update reported by a terminal: kept with the terminal (cTipo: the kind digit and
-- the terminal's status byte; cDataAF the date DDMMYYhhmmss). Result 0.
CREATE FUNCTION sqlatu_forcdat07(OUT ret integer, cendip text, ctipo text, cdataaf text)
LANGUAGE plpgsql AS $$
DECLARE
  ip text := aux_end_ip(cendip);
BEGIN
  INSERT INTO atu_forcada (end_ip, tipo, data) VALUES (ip, left(ctipo, 5), left(cdataaf, 15));
  UPDATE terminal t SET forcada_tipo = left(ctipo, 5), forcada_data = left(cdataaf, 15),
                        dt_forcada = localtimestamp(0)
   WHERE t.end_ip = ip;
  ret := 0;
END $$;

-- After a terminal reloaded its on-line list: 1 when a reload had been requested for it
-- (the request is cleared, the server then records a forced update), 0 otherwise.
CREATE FUNCTION sqlapl_recarga(OUT retpen integer, cendip text)
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE terminal t SET recarga = '0' WHERE t.end_ip = aux_end_ip(cendip) AND t.recarga = '1';
  retpen := CASE WHEN FOUND THEN 1 ELSE 0 END;
END $$;

-- Queues an automatic load of every person's templates to a biometric terminal (after a
-- reload the terminal holds none). Result 0.
CREATE FUNCTION sqlapl_dig002(OUT ret integer, cendip text)
LANGUAGE plpgsql AS $$
DECLARE
  ip text := aux_end_ip(cendip);
BEGIN
  UPDATE dig_carga d SET status = '1', tentativas = 0, dt_status = localtimestamp(0)
   WHERE d.end_ip = ip;
  INSERT INTO dig_carga (end_ip, matricula)
  SELECT t.end_ip, dp.matricula
    FROM terminal t
    JOIN digital_pessoa dp ON dp.familia = aux_familia(t.familia_digital)
    JOIN pessoa p ON p.matricula = dp.matricula AND p.status NOT IN ('3', '5')
   WHERE t.end_ip = ip
  ON CONFLICT ON CONSTRAINT dig_carga_pkey DO NOTHING;
  ret := 0;
END $$;

-- Outcome of a date-and-time command from this table when reloads or automatic template
-- loads are in use: the notice, then by the bits of cTipo (bit 0 reload: sqlapl_recarga
-- and, when a reload was requested, the forced update; bit 1: sqlapl_dig002). Result 0,
-- or the first negative result of the steps.
CREATE FUNCTION sqlatu_geral2(OUT ret integer, cendip text, pt_aviso text, ctipo text,
                              cdataaf text)
LANGUAGE plpgsql AS $$
DECLARE
  bits bigint := coalesce(aux_int(ctipo), 0);
  r integer;
BEGIN
  ret := sqlavisa_cpbb_novell_tcp(pt_aviso);
  IF ret < 0 THEN
    RETURN;
  END IF;
  IF bits & 1 <> 0 THEN
    r := sqlapl_recarga(cendip);
    IF r = 1 THEN
      ret := sqlatu_forcdat07(cendip, '01010', cdataaf);
      IF ret < 0 THEN
        RETURN;
      END IF;
    END IF;
  END IF;
  IF bits & 2 <> 0 THEN
    ret := sqlapl_dig002(cendip);
  END IF;
END $$;
