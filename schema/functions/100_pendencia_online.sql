-- The terminal's answer ('H') to the updates a pending identification carried ('G'
-- answer): cResp its result code (2 hex digits), cNSerial the batch's serial number,
-- nLivre its free on-line positions, cDataCod the identifier, cDataFim the time the answer
-- came (DDMMYYhhmmss), cEvento 19 (the card flagged its request) or 16. Recorded; result
-- code 0 closes the batch as applied at that terminal. Result 0.
CREATE FUNCTION sqlatu_atupendon(OUT retsql integer, cresp text, cnserial text, cendip text,
                                 nlivre bigint, cdatacod text, cdatafim text, cevento text)
LANGUAGE plpgsql AS $$
DECLARE
  ip text := aux_end_ip(cendip);
BEGIN
  INSERT INTO pendon_resposta (resposta, nserial, end_ip, livre, data_cod, data_fim, evento)
  VALUES (left(cresp, 2), left(cnserial, 15), ip, nlivre, left(cdatacod, 20),
          left(cdatafim, 20), left(cevento, 5));
  IF btrim(cresp) ~ '^0{1,2}$' THEN
    UPDATE atu_smart a SET status = '0', end_ip_atu = ip, livre = nlivre,
                           dt_fim = localtimestamp(0)
     WHERE a.nserial = aux_int(cnserial) AND a.status = '1';
  END IF;
  retsql := 0;
END $$;
