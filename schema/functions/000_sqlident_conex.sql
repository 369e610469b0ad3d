-- Session identifier of the calling connection, asked by the server right after each
-- log-on of the main account and kept with its database context. It is the backend's
-- process id, so that a supervisor (or a test) can find and end that session.
CREATE OR REPLACE FUNCTION sqlident_conex(uid text, OUT retorno integer)
LANGUAGE sql STABLE
AS $$ SELECT pg_backend_pid() $$;
