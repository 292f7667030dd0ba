-- Login roles of the compatibility database. Names are upper case and created quoted, because
-- the program passes user names exactly as typed (SCOTT, not scott). Passwords come from the
-- start script as psql variables. Running this again resets the passwords and the rights.

SELECT format('CREATE ROLE %I LOGIN', r)
  FROM unnest(ARRAY[:'user', :'dba', 'HANAKO', 'TARO']) AS r
 WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r)
\gexec

-- HiRDB's DBA privilege is membership in lumara_dba, which the dictionary reports. No login is
-- a superuser or may create roles: either could run programs as the server account (COPY ...
-- TO PROGRAM, or granting itself pg_execute_server_program), and the passwords are fixed.
SELECT 'CREATE ROLE lumara_dba NOLOGIN'
 WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'lumara_dba')
\gexec
ALTER ROLE lumara_dba NOSUPERUSER NOCREATEROLE NOCREATEDB NOLOGIN;
-- The temporary logins the command server makes for a restore belong to lumara_utility, which
-- has no rights of its own; a safe-mode start lets its members in.
SELECT 'CREATE ROLE lumara_utility NOLOGIN'
 WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'lumara_utility')
\gexec
-- What the demo DBA does: sees and reads every user's objects, watches the sessions, and may
-- mark the dictionary stale so that the next start rebuilds it.
GRANT pg_read_all_data, pg_read_all_stats TO lumara_dba;

SELECT format('ALTER ROLE %I NOSUPERUSER NOCREATEROLE NOCREATEDB NOREPLICATION NOBYPASSRLS'
              ' LOGIN PASSWORD %L', r, p)
  FROM (VALUES (:'dba', :'dba_password'), (:'user', :'password'),
               ('HANAKO', 'SAKURA'), ('TARO', 'YAMADA')) AS v(r, p)
\gexec
SELECT format('GRANT lumara_dba TO %I', :'dba')
\gexec
SELECT format('REVOKE %I FROM %I CASCADE', g.rolname, m.rolname)
  FROM pg_auth_members a
  JOIN pg_roles g ON g.oid = a.roleid
  JOIN pg_roles m ON m.oid = a.member
 WHERE g.rolname IN ('pg_execute_server_program', 'pg_read_server_files', 'pg_write_server_files')
   AND m.rolname IN (:'user', :'dba', 'HANAKO', 'TARO', 'lumara_dba')
\gexec

-- Unqualified names of a user resolve in the user's own schema, which is the lower-case form of
-- the role name, so that unquoted upper-case SQL (CREATE TABLE EMP ...) lands there.
SELECT format('ALTER ROLE %I IN DATABASE %I SET search_path = %I, public', r, current_database(), lower(r))
  FROM unnest(ARRAY[:'user', :'dba', 'HANAKO', 'TARO']) AS r
\gexec

-- Users with the schema definition privilege; TARO has none.
SELECT format('GRANT CREATE, CONNECT, TEMPORARY ON DATABASE %I TO %I', current_database(), r)
  FROM unnest(ARRAY[:'user', :'dba', 'HANAKO']) AS r
\gexec
SELECT format('REVOKE CREATE ON DATABASE %I FROM %I, PUBLIC', current_database(), 'TARO')
\gexec
