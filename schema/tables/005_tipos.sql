-- Types of the keys.
--
-- Every key that the stored functions look up is text of a fixed form. The functions take
-- their arguments as text (the server's call convention) and compare them with these
-- columns as text, so that each lookup goes through the key's index; a char(n) column
-- compared with text would be cast row by row and read whole.

-- A credential (matrícula): 12 characters, decimal or upper-case hexadecimal digits.
CREATE DOMAIN cod_matricula AS text CHECK (VALUE ~ '^[0-9A-F]{12}$');

-- A terminal's address in the 15-character zero-padded dotted form (010.001.020.005).
CREATE DOMAIN cod_end_ip AS text
  CHECK (VALUE ~ '^[0-9]{3}\.[0-9]{3}\.[0-9]{3}\.[0-9]{3}$');

-- A group or plant code: three digits.
CREATE DOMAIN cod_grupo AS text CHECK (VALUE ~ '^[0-9]{3}$');
CREATE DOMAIN cod_planta AS text CHECK (VALUE ~ '^[0-9]{3}$');
