-- pgbench: the calls the server makes for one passage of the site (scripts/bench.sh), the
-- same person at the same terminal: the V (terminal lookup with the passage date,
-- consultation, plant validity, group rule), then the W (the write-back of a released
-- passage; every tenth person's validity has ended and the terminal refuses them), then
-- the passage stored in a transaction of its own. The site's people (pessoas, the
-- matrícula 0002 and eight digits) at its terminals (terminais, at 127.1.0.1 + t).
\set p random(1, :pessoas)
\set t random(0, :terminais - 1)
SELECT * FROM sqlcons_term_fer_tcp418('127.001.' || lpad(((:t + 1) / 256)::text, 3, '0') || '.' || lpad(((:t + 1) % 256)::text, 3, '0'), to_char(localtimestamp, 'DDMMYY'));
SELECT * FROM sqlcon_acesso8('0002' || lpad(:p::text, 8, '0'), '3', NULL);
SELECT * FROM sqlcons_contplanta('0002' || lpad(:p::text, 8, '0'), '001');
SELECT * FROM sqlgrp_set_fx_tcp('127.001.' || lpad(((:t + 1) / 256)::text, 3, '0') || '.' || lpad(((:t + 1) % 256)::text, 3, '0'), '001');
\if :p % 10 != 0
SELECT * FROM sqlat_tab_acesso_intj2('0002' || lpad(:p::text, 8, '0') || '0' || '01' || '001' || to_char(localtimestamp, 'DDMMYYHH24MI') || '127.001.' || lpad(((:t + 1) / 256)::text, 3, '0') || '.' || lpad(((:t + 1) % 256)::text, 3, '0') || '0' || '0000000000' || '00' || '000000000000' || '          ' || '001', '                         ', '000000000000000000000000000000000000000000000000010106000000');
\endif
BEGIN;
SELECT * FROM sqlbloco_col_dam00_tcp('0002' || lpad(:p::text, 8, '0') || to_char(localtimestamp, 'DDMMYYHH24MI') || '99' || CASE WHEN :p % 10 = 0 THEN '15' ELSE '01' END || '0' || '127.001.' || lpad(((:t + 1) / 256)::text, 3, '0') || '.' || lpad(((:t + 1) % 256)::text, 3, '0') || '00' || '1', 1);
COMMIT;
