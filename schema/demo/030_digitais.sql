-- Demo templates: made-up hexadecimal data of the right sizes.
--   000100000025 omok (family 3): titular, alternate and coercion
--   000100000026 handkey (family 1): titular
--   000100000027 veri (family 2): titular only
--   000100000028 sagem (family 4): alternate only; kvr1 (family 5): titular and alternate
--   000100000037 omok (family 3): titular and alternate

INSERT INTO digital_pessoa (matricula, familia, nivel, dedo_tit, dedo_alt) VALUES
  ('000100000025', 3, '2', '01', '06'),
  ('000100000026', 1, '1', NULL, NULL),
  ('000100000027', 2, '3', '02', NULL),
  ('000100000028', 4, '5', NULL, '07'),
  ('000100000028', 5, '1', '01', '06'),
  ('000100000037', 3, '2', '01', '06');

INSERT INTO digital (matricula, familia, tipo, indice, dado)
SELECT v.m, v.f, v.t, i,
       upper(left(repeat(md5(v.m || v.f || v.t || i), 6),
                  CASE WHEN v.f = 1 THEN 18
                       WHEN v.f = 2 AND i = 5 THEN 56
                       WHEN i = 6 THEN 26 ELSE 160 END))
  FROM (VALUES ('000100000025', 3, 'T', 6), ('000100000025', 3, 'A', 6),
               ('000100000025', 3, 'C', 6),
               ('000100000026', 1, 'T', 1),
               ('000100000027', 2, 'T', 5),
               ('000100000028', 4, 'A', 6),
               ('000100000028', 5, 'T', 6), ('000100000028', 5, 'A', 6),
               ('000100000037', 3, 'T', 6), ('000100000037', 3, 'A', 6)) AS v(m, f, t, n),
       generate_series(1, v.n) AS i;
