-- pgbench: the calls the server makes for the W after a V of the site (scripts/bench.sh):
-- the write-back of a released passage (every tenth person's validity has ended: the
-- terminal refuses them and nothing is written back), then the passage stored in a
-- transaction of its own.
\set p random(1, :pessoas)
\set t random(0, :terminais - 1)
\if :p % 10 != 0
SELECT * FROM sqlat_tab_acesso_intj2('0002' || lpad(:p::text, 8, '0') || '0' || '01' || '001' || to_char(localtimestamp, 'DDMMYYHH24MI') || '127.001.' || lpad(((:t + 1) / 256)::text, 3, '0') || '.' || lpad(((:t + 1) % 256)::text, 3, '0') || '0' || '0000000000' || '00' || '000000000000' || '          ' || '001', '                         ', '000000000000000000000000000000000000000000000000010106000000');
\endif
BEGIN;
SELECT * FROM sqlbloco_col_dam00_tcp('0002' || lpad(:p::text, 8, '0') || to_char(localtimestamp, 'DDMMYYHH24MI') || '99' || CASE WHEN :p % 10 = 0 THEN '15' ELSE '01' END || '0' || '127.001.' || lpad(((:t + 1) / 256)::text, 3, '0') || '.' || lpad(((:t + 1) % 256)::text, 3, '0') || '00' || '1', 1);
COMMIT;
