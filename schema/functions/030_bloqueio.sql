-- Blocking lists.

-- Description of a blocking field ("SAD" or "TIPO"): 1 with three digits, the 1-based
-- position (2 digits) and the length (1 digit) of the field in the matrícula; 0 when the
-- field is not described.
CREATE FUNCTION sqlle_info_bloq(OUT retorno integer, cnomebloq text, OUT registro text)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  SELECT 1, aux_d(b.posicao, 2) || b.tamanho::text INTO retorno, registro
    FROM bloqueio_info b WHERE b.nome = upper(btrim(cnomebloq));
  IF NOT FOUND THEN
    retorno := 0;
  END IF;
END $$;

-- SAD check: 1 the unit is blocked, 0 listed but not blocked, -2 not listed. cNumSad is
-- the field taken from the matrícula, cTamSad its length.
CREATE FUNCTION sqlcon_sad_bloq(OUT retorno integer, cnumsad text, ctamsad text,
                                OUT mensagem text)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  SELECT CASE WHEN b.bloqueado THEN 1 ELSE 0 END, b.mensagem INTO retorno, mensagem
    FROM bloqueio_sad b
   WHERE b.sad = upper(left(btrim(cnumsad), coalesce(aux_int(ctamsad)::integer, 9)));
  IF NOT FOUND THEN
    retorno := -2;
  END IF;
END $$;

-- SAD exception: 0 the credential is exempted, -2 not.
CREATE FUNCTION sqllst_exc_sad(OUT retorno integer, cmatric text, OUT mensagem text)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  SELECT 0, e.mensagem INTO retorno, mensagem
    FROM bloqueio_excecao e WHERE e.lista = 'SAD' AND e.matricula = aux_mat(cmatric);
  IF NOT FOUND THEN
    retorno := -2;
  END IF;
END $$;

-- TIPO check: 1 blocked, 0 listed but not blocked, -2 not listed.
CREATE FUNCTION sqlcon_tipo_bloq(OUT retorno integer, ctipo text, ctamtipo text,
                                 OUT mensagem text)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  SELECT CASE WHEN b.bloqueado THEN 1 ELSE 0 END, b.mensagem INTO retorno, mensagem
    FROM bloqueio_tipo b
   WHERE b.tipo = upper(left(btrim(ctipo), coalesce(aux_int(ctamtipo)::integer, 9)));
  IF NOT FOUND THEN
    retorno := -2;
  END IF;
END $$;

-- TIPO exception: 0 exempted, -2 not.
CREATE FUNCTION sqllst_exc_tipo(OUT retorno integer, cmatric text, OUT mensagem text)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  SELECT 0, e.mensagem INTO retorno, mensagem
    FROM bloqueio_excecao e WHERE e.lista = 'TIPO' AND e.matricula = aux_mat(cmatric);
  IF NOT FOUND THEN
    retorno := -2;
  END IF;
END $$;

-- Black/white list: 0 the credential is listed (with its message), -2 not listed.
CREATE FUNCTION sqlcon_lista_negra(OUT retorno integer, cmatric text, OUT mensagem text)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  SELECT 0, l.mensagem INTO retorno, mensagem
    FROM lista_negra l WHERE l.matricula = aux_mat(cmatric);
  IF NOT FOUND THEN
    retorno := -2;
  END IF;
END $$;
