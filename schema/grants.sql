-- Rights of the two login roles, run after every table and function exists. Both work
-- through the stored functions and the scanner's queries, which run with the caller's
-- rights, so both need the data rights on every table.
GRANT USAGE ON SCHEMA public TO "NODAR", "CAUSU";
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO "NODAR", "CAUSU";
GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO "NODAR", "CAUSU";
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA public TO "NODAR", "CAUSU";
