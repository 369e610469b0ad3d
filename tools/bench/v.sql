-- pgbench: the calls the server makes for a V of the site (scripts/bench.sh): the terminal
-- lookup with the passage date, the consultation, the plant validity and the group rule.
-- The site's people (pessoas, the matrícula 0002 and eight digits) at its terminals
-- (terminais, at 127.1.0.1 + t).
\set p random(1, :pessoas)
\set t random(0, :terminais - 1)
SELECT * FROM sqlcons_term_fer_tcp418('127.001.' || lpad(((:t + 1) / 256)::text, 3, '0') || '.' || lpad(((:t + 1) % 256)::text, 3, '0'), to_char(localtimestamp, 'DDMMYY'));
SELECT * FROM sqlcon_acesso8('0002' || lpad(:p::text, 8, '0'), '3', NULL);
SELECT * FROM sqlcons_contplanta('0002' || lpad(:p::text, 8, '0'), '001');
SELECT * FROM sqlgrp_set_fx_tcp('127.001.' || lpad(((:t + 1) / 256)::text, 3, '0') || '.' || lpad(((:t + 1) % 256)::text, 3, '0'), '001');
