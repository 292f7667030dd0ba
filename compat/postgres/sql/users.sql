-- HiRDB's user statements (GRANT CONNECT/DBA/SCHEMA, their REVOKEs, CREATE and DROP SCHEMA
-- AUTHORIZATION), which the session's adapter sends as CALLs of the procedures below. No login
-- may create roles, so the procedures run as lumara_user_admin: a NOLOGIN role with CREATEROLE
-- that nobody is a member of. On PostgreSQL 15 CREATEROLE also grants every pg_* role, so no
-- procedure takes a role to grant: the only role granted is lumara_dba, and a user's own role
-- to lumara_user_admin for the length of one statement. Every procedure checks that the
-- session's login holds the DBA privilege; EXECUTE goes to lumara_dba only.
-- Passwords arrive as SCRAM-SHA-256 verifiers, so no statement text holds one in clear.
-- Runs on every start after system.sql (schema lumara_sys); re-runnable.

SELECT 'CREATE ROLE lumara_user_admin NOLOGIN'
 WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'lumara_user_admin')
\gexec
ALTER ROLE lumara_user_admin NOSUPERUSER CREATEROLE NOCREATEDB NOLOGIN INHERIT NOREPLICATION
    NOBYPASSRLS;
-- Nobody acts as it, and it is a member of nothing (a membership left by a failed statement
-- included).
SELECT format('REVOKE %I FROM %I CASCADE', g.rolname, m.rolname)
  FROM pg_auth_members a
  JOIN pg_roles g ON g.oid = a.roleid
  JOIN pg_roles m ON m.oid = a.member
 WHERE g.rolname = 'lumara_user_admin' OR m.rolname = 'lumara_user_admin'
\gexec
-- CREATE for the users' schemas; the grant option for a new user's CONNECT and TEMPORARY and
-- for the schema privilege.
SELECT format('GRANT CREATE, CONNECT, TEMPORARY ON DATABASE %I TO lumara_user_admin'
              ' WITH GRANT OPTION', current_database())
\gexec

-- The kit's own logins, which other work relies on: never changed through the procedures.
CREATE TABLE IF NOT EXISTS lumara_sys.kit_users (rolname name PRIMARY KEY);
INSERT INTO lumara_sys.kit_users
SELECT r FROM unnest(ARRAY[:'user', :'dba', 'HANAKO', 'TARO']) AS r
    ON CONFLICT DO NOTHING;
REVOKE ALL ON lumara_sys.kit_users FROM PUBLIC;
GRANT SELECT ON lumara_sys.kit_users TO lumara_user_admin;

-- The session's login must hold the DBA privilege (session_user: inside the procedures
-- current_user is lumara_user_admin).
CREATE OR REPLACE FUNCTION lumara_sys.require_dba() RETURNS void
    LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF NOT pg_has_role(session_user, 'lumara_dba', 'MEMBER') THEN
        RAISE EXCEPTION 'user % has no DBA privilege', session_user
            USING ERRCODE = 'insufficient_privilege';
    END IF;
END
$$;

-- The role of a user the procedures may change: a plain login of its own, not a reserved,
-- system or kit name, without special attributes and a member of no role but lumara_dba.
-- With may_be_new a name without a role passes too. Returns true when the role exists.
CREATE OR REPLACE FUNCTION lumara_sys.check_user(username text, may_be_new boolean) RETURNS boolean
    LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    r pg_roles%ROWTYPE;
BEGIN
    IF username IS NULL OR username = '' OR octet_length(username) > 63 THEN
        RAISE EXCEPTION 'invalid user name' USING ERRCODE = 'invalid_name';
    END IF;
    IF username ~* '^(pg_|lumara_)' OR lower(username) = 'public' THEN
        RAISE EXCEPTION 'user name % is reserved', quote_ident(username)
            USING ERRCODE = 'reserved_name';
    END IF;
    IF EXISTS (SELECT 1 FROM lumara_sys.kit_users k WHERE k.rolname = username) THEN
        RAISE EXCEPTION 'user % belongs to the demo kit and is not changed', quote_ident(username)
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    SELECT * INTO r FROM pg_roles WHERE rolname = username;
    IF NOT FOUND THEN
        IF may_be_new THEN
            RETURN false;
        END IF;
        RAISE EXCEPTION 'user % does not exist', quote_ident(username)
            USING ERRCODE = 'undefined_object';
    END IF;
    IF NOT r.rolcanlogin OR r.rolsuper OR r.rolcreaterole OR r.rolcreatedb OR r.rolreplication
            OR r.rolbypassrls OR r.oid < 16384
            OR EXISTS (SELECT 1 FROM pg_auth_members a JOIN pg_roles g ON g.oid = a.roleid
                        WHERE a.member = r.oid AND g.rolname <> 'lumara_dba') THEN
        RAISE EXCEPTION 'role % is not a user that can be changed here', quote_ident(username)
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    RETURN true;
END
$$;

-- GRANT CONNECT: a new login with the settings of the demo users, or a new password. Without
-- a verifier an existing user is left as it is.
CREATE OR REPLACE PROCEDURE lumara_sys.grant_connect(username text, verifier text)
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    PERFORM lumara_sys.require_dba();
    -- A malformed verifier would be stored as a clear-text password; the text is never echoed.
    IF verifier IS NOT NULL AND verifier !~
            '^SCRAM-SHA-256\$[0-9]+:[A-Za-z0-9+/]+=*\$[A-Za-z0-9+/]+=*:[A-Za-z0-9+/]+=*$' THEN
        RAISE EXCEPTION 'the password must be given as a SCRAM-SHA-256 verifier'
            USING ERRCODE = 'invalid_password';
    END IF;
    IF lumara_sys.check_user(username, true) THEN
        IF verifier IS NOT NULL THEN
            EXECUTE format('ALTER ROLE %I PASSWORD %L', username, verifier);
        END IF;
        RETURN;
    END IF;
    IF verifier IS NULL THEN
        RAISE EXCEPTION 'a new user needs a password (IDENTIFIED BY)'
            USING ERRCODE = 'invalid_password';
    END IF;
    -- The user's schema is its lower-case name: another user's, or a schema that is there
    -- already, would be taken for it.
    IF EXISTS (SELECT 1 FROM pg_roles WHERE lower(rolname) = lower(username))
            OR EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = lower(username)) THEN
        RAISE EXCEPTION 'user name % is taken by another user or a schema', quote_ident(username)
            USING ERRCODE = 'duplicate_object';
    END IF;
    EXECUTE format('CREATE ROLE %I LOGIN NOSUPERUSER NOCREATEROLE NOCREATEDB NOREPLICATION'
                   ' NOBYPASSRLS PASSWORD %L', username, verifier);
    EXECUTE format('ALTER ROLE %I IN DATABASE %I SET search_path = %I, public',
                   username, current_database(), lower(username));
    EXECUTE format('GRANT CONNECT, TEMPORARY ON DATABASE %I TO %I', current_database(), username);
END
$$;

-- REVOKE CONNECT: the login is dropped with the privileges granted to it. A user who still
-- owns objects (its schema) keeps them, as does the caller.
CREATE OR REPLACE PROCEDURE lumara_sys.revoke_connect(username text)
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    PERFORM lumara_sys.require_dba();
    PERFORM lumara_sys.check_user(username, false);
    IF username = session_user THEN
        RAISE EXCEPTION 'the CONNECT privilege of the logged-on user % is not revoked',
            quote_ident(username) USING ERRCODE = 'object_in_use';
    END IF;
    IF EXISTS (SELECT 1 FROM pg_shdepend d JOIN pg_roles r ON r.oid = d.refobjid
                WHERE d.refclassid = 'pg_authid'::regclass AND r.rolname = username
                  AND d.deptype = 'o') THEN
        RAISE EXCEPTION 'user % still owns objects; drop its schema first', quote_ident(username)
            USING ERRCODE = 'dependent_objects_still_exist';
    END IF;
    -- DROP OWNED (here: only the privileges granted to it) wants the user's own rights.
    EXECUTE format('GRANT %I TO lumara_user_admin', username);
    EXECUTE format('DROP OWNED BY %I', username);
    -- DROP OWNED revokes only what lumara_user_admin may revoke; a grantor revokes the rest.
    IF EXISTS (SELECT 1 FROM pg_shdepend d JOIN pg_roles r ON r.oid = d.refobjid
                WHERE d.refclassid = 'pg_authid'::regclass AND r.rolname = username) THEN
        RAISE EXCEPTION 'user % still holds privileges granted by other users, who must revoke'
            ' them first', quote_ident(username) USING ERRCODE = 'dependent_objects_still_exist';
    END IF;
    EXECUTE format('DROP ROLE %I', username);
END
$$;

CREATE OR REPLACE PROCEDURE lumara_sys.grant_dba(username text)
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    PERFORM lumara_sys.require_dba();
    PERFORM lumara_sys.check_user(username, false);
    EXECUTE format('GRANT lumara_dba TO %I', username);
END
$$;

CREATE OR REPLACE PROCEDURE lumara_sys.revoke_dba(username text)
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    PERFORM lumara_sys.require_dba();
    PERFORM lumara_sys.check_user(username, false);
    IF username = session_user THEN
        RAISE EXCEPTION 'the DBA privilege of the logged-on user % is not revoked',
            quote_ident(username) USING ERRCODE = 'object_in_use';
    END IF;
    EXECUTE format('REVOKE lumara_dba FROM %I', username);
END
$$;

-- The schema definition privilege is CREATE on the database.
CREATE OR REPLACE PROCEDURE lumara_sys.grant_schema(username text)
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    PERFORM lumara_sys.require_dba();
    PERFORM lumara_sys.check_user(username, false);
    EXECUTE format('GRANT CREATE ON DATABASE %I TO %I', current_database(), username);
END
$$;

CREATE OR REPLACE PROCEDURE lumara_sys.revoke_schema(username text)
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    PERFORM lumara_sys.require_dba();
    PERFORM lumara_sys.check_user(username, false);
    EXECUTE format('REVOKE CREATE ON DATABASE %I FROM %I', current_database(), username);
    IF has_database_privilege(username, current_database(), 'CREATE') THEN
        RAISE EXCEPTION 'user % keeps CREATE on the database through another grant',
            quote_ident(username) USING ERRCODE = 'insufficient_privilege';
    END IF;
END
$$;

-- CREATE SCHEMA AUTHORIZATION: the user's schema, named in lower case, owned by the user.
CREATE OR REPLACE PROCEDURE lumara_sys.create_schema(username text)
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    PERFORM lumara_sys.require_dba();
    PERFORM lumara_sys.check_user(username, false);
    IF NOT has_database_privilege(username, current_database(), 'CREATE') THEN
        RAISE EXCEPTION 'user % has no schema definition privilege', quote_ident(username)
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    -- A schema for another role needs that role's rights, for this statement only.
    EXECUTE format('GRANT %I TO lumara_user_admin', username);
    EXECUTE format('CREATE SCHEMA %I AUTHORIZATION %I', lower(username), username);
    EXECUTE format('REVOKE %I FROM lumara_user_admin', username);
END
$$;

-- DROP SCHEMA AUTHORIZATION: the user's schema (lower-case name, or the name as it is, as the
-- dictionary finds it) with everything in it, when the user owns it.
CREATE OR REPLACE PROCEDURE lumara_sys.drop_schema(username text)
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    target name;
BEGIN
    PERFORM lumara_sys.require_dba();
    PERFORM lumara_sys.check_user(username, false);
    SELECT n.nspname INTO target
      FROM pg_namespace n JOIN pg_roles r ON r.oid = n.nspowner
     WHERE r.rolname = username AND n.nspname IN (lower(username), username)
     ORDER BY n.nspname = lower(username) DESC
     LIMIT 1;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'user % has no schema', quote_ident(username)
            USING ERRCODE = 'undefined_schema';
    END IF;
    EXECUTE format('GRANT %I TO lumara_user_admin', username);
    EXECUTE format('DROP SCHEMA %I CASCADE', target);
    EXECUTE format('REVOKE %I FROM lumara_user_admin', username);
END
$$;

-- Owned by lumara_user_admin; callable by the DBA group only.
SELECT format('ALTER %s lumara_sys.%I(%s) OWNER TO lumara_user_admin', k, p.proname,
              pg_get_function_identity_arguments(p.oid)),
       format('REVOKE ALL ON %s lumara_sys.%I(%s) FROM PUBLIC', k, p.proname,
              pg_get_function_identity_arguments(p.oid)),
       format('GRANT EXECUTE ON %s lumara_sys.%I(%s) TO %s', k, p.proname,
              pg_get_function_identity_arguments(p.oid),
              CASE WHEN p.prokind = 'p' THEN 'lumara_dba' ELSE 'lumara_user_admin' END)
  FROM pg_proc p
  CROSS JOIN LATERAL (SELECT CASE WHEN p.prokind = 'p' THEN 'PROCEDURE' ELSE 'FUNCTION' END) AS x(k)
 WHERE p.pronamespace = 'lumara_sys'::regnamespace
   AND p.proname IN ('require_dba', 'check_user', 'grant_connect', 'revoke_connect', 'grant_dba',
                     'revoke_dba', 'grant_schema', 'revoke_schema', 'create_schema',
                     'drop_schema')
\gexec
