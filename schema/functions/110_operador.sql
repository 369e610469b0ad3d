-- What an operator (or an operating application) uses to hand commands to the terminals
-- and follow them without touching the tables: one call queues a command, and two views
-- show each command with its state and the notices the server wrote. They run with the
-- owner's rights; the role "VONEL_OPERADOR" may use them (grants.sql), and an installation
-- grants that role to the login roles of its operators.

-- Queues command `comando` (0..99) for the terminal at `end_ip` (either address form:
-- 127.0.0.11 or 127.000.000.011), with its parameter text (at most 15 characters, blank-
-- padded by the server; a last character '1' marks an interruption request), list selector
-- and a description for the server's log. Returns the command's id. The server's scan
-- lists the terminal within two seconds and the terminal's next tick takes the command.
CREATE FUNCTION enfileira_comando(p_end_ip text, p_comando integer, p_parametro text DEFAULT '',
                                  p_lista text DEFAULT '0', p_mensagem text DEFAULT NULL)
RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  ip text := aux_end_ip(p_end_ip);
  novo bigint;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM terminal t WHERE t.end_ip = ip) THEN
    RAISE EXCEPTION 'terminal % desconhecido', p_end_ip USING ERRCODE = 'no_data_found';
  END IF;
  IF p_comando IS NULL OR p_comando NOT BETWEEN 0 AND 99 THEN
    RAISE EXCEPTION 'comando % fora de 0..99', p_comando USING ERRCODE = 'invalid_parameter_value';
  END IF;
  IF length(coalesce(p_parametro, '')) > 15 THEN
    RAISE EXCEPTION 'parametro com mais de 15 caracteres' USING ERRCODE = 'string_data_right_truncation';
  END IF;
  IF coalesce(p_lista, '') !~ '^.$' THEN
    RAISE EXCEPTION 'lista deve ter um caractere' USING ERRCODE = 'invalid_parameter_value';
  END IF;
  INSERT INTO cp_nb (end_ip, comando, lista, parametro, mensagem)
  VALUES (ip, lpad(p_comando::text, 2, '0'), p_lista, coalesce(p_parametro, ''),
          left(p_mensagem, 40))
  RETURNING id INTO novo;
  RETURN novo;
END $$;

-- Each command with its state ('em escrita' while the writing application holds it back,
-- 'pendente', 'em execucao', 'executado', 'falhou'), the answer text kept with it and the
-- last notice the server wrote about it (a command notice of the terminal with the
-- command's number, from the moment the command was taken until it ended): kind 8
-- executed, 9 failed, 2 progress.
CREATE VIEW comando_situacao AS
  SELECT c.id, c.end_ip, c.comando, c.lista, c.parametro, c.mensagem, c.st,
         CASE
           WHEN c.st = '1' AND c.blueb <> '00' THEN 'em escrita'
           WHEN c.st = '1' THEN 'pendente'
           WHEN c.st = '6' THEN 'em execucao'
           WHEN c.st = '0' THEN 'executado'
           WHEN c.st = '3' THEN 'falhou'
           ELSE 'estado ' || c.st
         END AS situacao, c.resposta,
         c.dt_inclusao, c.dt_inicio, c.dt_fim, a.tipo AS aviso_tipo, a.texto AS aviso_texto
    FROM cp_nb c
    LEFT JOIN LATERAL (
      SELECT b.tipo, b.texto FROM cp_bn b
       WHERE b.end_ip = c.end_ip AND b.codigo = c.comando AND b.tipo IN ('2', '8', '9')
         AND c.dt_inicio IS NOT NULL
         AND b.dt_chegada >= c.dt_inicio AND b.dt_chegada <= coalesce(c.dt_fim, 'infinity')
       ORDER BY b.id DESC LIMIT 1) a ON true;
COMMENT ON VIEW comando_situacao IS 'Commands with their state and the last notice about each';

-- The notices the server wrote, with what their kind means.
CREATE VIEW aviso_servidor AS
  SELECT b.id, b.end_ip, b.codigo, b.tipo,
         CASE b.tipo WHEN '1' THEN 'aviso' WHEN '2' THEN 'andamento'
                     WHEN '8' THEN 'comando executado' WHEN '9' THEN 'comando falhou'
                     ELSE 'tipo ' || coalesce(b.tipo, '?') END AS significado,
         b.texto, b.dt_aviso, b.matricula, b.dt_chegada
    FROM cp_bn b;
COMMENT ON VIEW aviso_servidor IS 'Notices from the server with the meaning of their kind';
