-- Access groups and their time bands.
--
-- A band set is 7 bands written as 56 decimal digits, each band hhmmhhmm (start hour,
-- start minute, end hour, end minute); a band whose start equals its end is empty, and a
-- band whose end is before its start crosses midnight. This is the text form that the
-- server reads (pairs of digits, one byte each).

CREATE DOMAIN conjunto_faixas AS char(56)
  CHECK (VALUE ~ '^(([01][0-9]|2[0-3])[0-5][0-9]([01][0-9]|2[0-3])[0-5][0-9]){7}$');
CREATE DOMAIN faixa AS char(8)
  CHECK (VALUE ~ '^([01][0-9]|2[0-3])[0-5][0-9]([01][0-9]|2[0-3])[0-5][0-9]$');

-- A group (horário): the band set of each weekday, the meal bands (band k = the meal
-- window of weekday k, Sunday first) and the six intervals of interval terminals. A person
-- has a weekday group whose sets the consultation returns; the group rule asks for the
-- band set of a group code at a terminal (sqlgrp_set_fx_tcp).
CREATE TABLE grupo (
  codigo    cod_grupo PRIMARY KEY CHECK (codigo <> '000'),
  descricao varchar(60) NOT NULL,
  fx_dom    conjunto_faixas NOT NULL DEFAULT repeat('0', 56),
  fx_seg    conjunto_faixas NOT NULL DEFAULT repeat('0', 56),
  fx_ter    conjunto_faixas NOT NULL DEFAULT repeat('0', 56),
  fx_qua    conjunto_faixas NOT NULL DEFAULT repeat('0', 56),
  fx_qui    conjunto_faixas NOT NULL DEFAULT repeat('0', 56),
  fx_sex    conjunto_faixas NOT NULL DEFAULT repeat('0', 56),
  fx_sab    conjunto_faixas NOT NULL DEFAULT repeat('0', 56),
  fx_ref    conjunto_faixas NOT NULL DEFAULT repeat('0', 56),
  fx_int1   faixa NOT NULL DEFAULT '00000000',
  fx_int2   faixa NOT NULL DEFAULT '00000000',
  fx_int3   faixa NOT NULL DEFAULT '00000000',
  fx_int4   faixa NOT NULL DEFAULT '00000000',
  fx_int5   faixa NOT NULL DEFAULT '00000000',
  fx_int6   faixa NOT NULL DEFAULT '00000000'
);
COMMENT ON TABLE grupo IS 'Groups: band set per weekday, meal band set, six interval bands; code 000 means no group';

-- Terminals where a group may be used. A group without rows here is valid at every
-- terminal; a group with rows only at the terminals listed.
CREATE TABLE grupo_terminal (
  grupo  cod_grupo NOT NULL REFERENCES grupo (codigo) ON DELETE CASCADE,
  end_ip cod_end_ip NOT NULL REFERENCES terminal (end_ip) ON DELETE CASCADE,
  PRIMARY KEY (grupo, end_ip)
);
COMMENT ON TABLE grupo_terminal IS 'Restriction of a group to some terminals (no rows = every terminal)';
