-- Support objects of the compatibility database: state, creation and change times, RD area
-- attributes, and the HiRDB scalar functions. Schema lumara_sys is not shown in the dictionary.
-- Re-runnable: every object is created if missing or replaced.

CREATE SCHEMA IF NOT EXISTS lumara_sys;
REVOKE ALL ON SCHEMA lumara_sys FROM PUBLIC;
GRANT USAGE ON SCHEMA lumara_sys TO PUBLIC;

CREATE TABLE IF NOT EXISTS lumara_sys.compat_state (key text PRIMARY KEY, value text NOT NULL);
-- The demo DBA may mark the dictionary stale, so that the next start rebuilds it.
GRANT SELECT, UPDATE ON lumara_sys.compat_state TO lumara_dba;

-- Dictionary spelling of a name: PostgreSQL folds unquoted identifiers to lower case, HiRDB to
-- upper case. A name without upper-case letters was (as far as anyone can tell) created
-- unquoted, so it is shown in upper case; a name with an upper-case letter was quoted on purpose
-- and is shown as it is. SCOTT.EMP created unquoted lives as scott.emp and is shown as SCOTT.EMP;
-- "MixedCase" stays MixedCase. Names without letters (Japanese) are unchanged either way.
CREATE OR REPLACE FUNCTION lumara_sys.hname(text) RETURNS varchar
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    AS $$ SELECT (CASE WHEN $1 = lower($1) THEN upper($1) ELSE $1 END)::varchar $$;

-- The RD area a tablespace presents: the server's own two tablespaces under HiRDB's names (the
-- user RD area and the master directory), the others as names.
CREATE OR REPLACE FUNCTION lumara_sys.rdarea_name(text) RETURNS varchar
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    AS $$ SELECT (CASE $1 WHEN 'pg_default' THEN 'RDUSER01' WHEN 'pg_global' THEN 'RDMAST01'
                  ELSE lumara_sys.hname($1) END)::varchar $$;

-- Times as the dictionary shows them: 14 characters YYYYMMDDHHMISS.
CREATE OR REPLACE FUNCTION lumara_sys.htime(timestamp) RETURNS varchar
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    AS $$ SELECT to_char($1, 'YYYYMMDDHH24MISS')::varchar $$;

-- Creation and change times, which PostgreSQL does not keep. Filled by the event triggers below
-- for every object created after they exist; objects of the catalogue itself have no row.
CREATE TABLE IF NOT EXISTS lumara_sys.object_times (
    classid     oid NOT NULL,
    objid       oid NOT NULL,
    create_time timestamp(2) NOT NULL,
    change_time timestamp(0),
    PRIMARY KEY (classid, objid)
);

CREATE OR REPLACE FUNCTION lumara_sys.record_ddl() RETURNS event_trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    r record;
    -- The program keeps a transaction open for a whole session, so now() could be hours old.
    t timestamp(2) := clock_timestamp();
BEGIN
    FOR r IN SELECT * FROM pg_event_trigger_ddl_commands() LOOP
        CONTINUE WHEN r.classid IS NULL OR r.objid IS NULL OR r.classid = 0;
        -- Temporary objects vanish at disconnect without a drop event; they are not shown anyway.
        CONTINUE WHEN r.schema_name LIKE 'pg\_temp\_%' OR r.schema_name LIKE 'pg\_toast\_temp\_%';
        INSERT INTO lumara_sys.object_times AS o (classid, objid, create_time)
        VALUES (r.classid, r.objid, t)
        ON CONFLICT (classid, objid) DO UPDATE SET change_time = t
            WHERE o.create_time <> t
              AND (r.command_tag LIKE 'ALTER %' OR r.command_tag LIKE 'CREATE %');
        IF r.classid = 'pg_class'::regclass THEN
            -- Constraints and triggers made by CREATE or ALTER TABLE are not reported apart.
            INSERT INTO lumara_sys.object_times (classid, objid, create_time)
            SELECT 'pg_constraint'::regclass, c.oid, t FROM pg_constraint c WHERE c.conrelid = r.objid
            UNION ALL
            SELECT 'pg_trigger'::regclass, g.oid, t FROM pg_trigger g WHERE g.tgrelid = r.objid
            UNION ALL
            SELECT 'pg_class'::regclass, i.indexrelid, t FROM pg_index i WHERE i.indrelid = r.objid
            ON CONFLICT DO NOTHING;
        END IF;
    END LOOP;
EXCEPTION WHEN OTHERS THEN
    -- Bookkeeping must never make the user's DDL fail.
    RAISE LOG 'lumara record_ddl: %', SQLERRM;
END
$$;

CREATE OR REPLACE FUNCTION lumara_sys.forget_dropped() RETURNS event_trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    DELETE FROM lumara_sys.object_times o
     USING pg_event_trigger_dropped_objects() d
     WHERE o.classid = d.classid AND o.objid = d.objid;
EXCEPTION WHEN OTHERS THEN
    RAISE LOG 'lumara forget_dropped: %', SQLERRM;
END
$$;

-- Rows whose object went without a drop event (temporary objects recorded before they were left
-- out, objects of a failed run).
DELETE FROM lumara_sys.object_times o
 WHERE NOT CASE o.classid
           WHEN 'pg_class'::regclass THEN EXISTS (SELECT 1 FROM pg_class x WHERE x.oid = o.objid)
           WHEN 'pg_constraint'::regclass THEN EXISTS (SELECT 1 FROM pg_constraint x WHERE x.oid = o.objid)
           WHEN 'pg_trigger'::regclass THEN EXISTS (SELECT 1 FROM pg_trigger x WHERE x.oid = o.objid)
           WHEN 'pg_proc'::regclass THEN EXISTS (SELECT 1 FROM pg_proc x WHERE x.oid = o.objid)
           WHEN 'pg_type'::regclass THEN EXISTS (SELECT 1 FROM pg_type x WHERE x.oid = o.objid)
           WHEN 'pg_namespace'::regclass THEN EXISTS (SELECT 1 FROM pg_namespace x WHERE x.oid = o.objid)
           ELSE true END;

DROP EVENT TRIGGER IF EXISTS lumara_record_ddl;
CREATE EVENT TRIGGER lumara_record_ddl ON ddl_command_end EXECUTE FUNCTION lumara_sys.record_ddl();
DROP EVENT TRIGGER IF EXISTS lumara_forget_dropped;
CREATE EVENT TRIGGER lumara_forget_dropped ON sql_drop EXECUTE FUNCTION lumara_sys.forget_dropped();

-- RD areas are the tablespaces; what PostgreSQL has no notion of is kept here, per tablespace.
CREATE TABLE IF NOT EXISTS lumara_sys.rdarea_attributes (
    tablespace_name        name PRIMARY KEY,
    rdarea_id              integer NOT NULL UNIQUE,
    rdarea_type            char(1) NOT NULL DEFAULT 'U'
                           CHECK (rdarea_type IN ('M','D','S','W','U','P','L','R','K','A')),
    server_name            char(8) NOT NULL DEFAULT 'sds01',
    page_size              integer NOT NULL DEFAULT 4096,
    segment_size           integer NOT NULL DEFAULT 10,
    extension_segment_size integer,
    physical_file_name     varchar(167),
    initial_size           integer NOT NULL DEFAULT 100
);
-- The global buffer an RD area was defined with (pdmod's "globalbuffer"), and every HiRDB file
-- of an area after its first (the first stays in rdarea_attributes).
ALTER TABLE lumara_sys.rdarea_attributes ADD COLUMN IF NOT EXISTS global_buffer varchar(16);
CREATE TABLE IF NOT EXISTS lumara_sys.rdarea_files (
    tablespace_name    name NOT NULL REFERENCES lumara_sys.rdarea_attributes ON DELETE CASCADE,
    file_no            integer NOT NULL CHECK (file_no > 1),
    physical_file_name varchar(167) NOT NULL,
    initial_size       integer NOT NULL DEFAULT 100,
    PRIMARY KEY (tablespace_name, file_no)
);
GRANT SELECT ON lumara_sys.rdarea_attributes, lumara_sys.rdarea_files TO PUBLIC;

-- HiRDB format elements -> to_char/to_timestamp pattern. YYYY YY MM DD HH (24-hour) HH24 HH12
-- MI SS, N..NNNNNN (fraction digits) and AM/PM are elements; everything else is literal text.
CREATE OR REPLACE FUNCTION lumara_sys.pg_pattern(fmt text) RETURNS text
    LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE
AS $$
DECLARE
    i   integer := 1;
    n   integer := length(fmt);
    u   text := upper(fmt);
    out text := '';
    k   integer;
BEGIN
    WHILE i <= n LOOP
        IF substr(u, i, 4) = 'YYYY' THEN out := out || 'YYYY'; i := i + 4;
        ELSIF substr(u, i, 4) IN ('HH24', 'HH12') THEN out := out || substr(u, i, 4); i := i + 4;
        ELSIF substr(u, i, 2) IN ('YY', 'MM', 'DD', 'MI', 'SS', 'AM', 'PM') THEN
            out := out || substr(u, i, 2); i := i + 2;
        ELSIF substr(u, i, 2) = 'HH' THEN out := out || 'HH24'; i := i + 2;
        ELSIF substr(u, i, 1) = 'N' THEN
            k := 0;
            WHILE i <= n AND substr(u, i, 1) = 'N' LOOP k := k + 1; i := i + 1; END LOOP;
            out := out || 'FF' || least(k, 6);
        ELSE
            out := out || '"' || replace(replace(substr(fmt, i, 1), '\', '\\'), '"', '\"') || '"';
            i := i + 1;
        END IF;
    END LOOP;
    RETURN out;
END
$$;

-- HiRDB's VARCHAR_FORMAT and TIMESTAMP_FORMAT, in pg_catalog so that every role reaches them
-- unqualified whatever its search_path.
CREATE OR REPLACE FUNCTION pg_catalog.varchar_format(timestamp, text) RETURNS varchar
    LANGUAGE sql STABLE STRICT PARALLEL SAFE
    AS $$ SELECT to_char($1, lumara_sys.pg_pattern($2))::varchar $$;

-- CURRENT_TIMESTAMP is a timestamp with time zone here; shown in the session's time zone.
CREATE OR REPLACE FUNCTION pg_catalog.varchar_format(timestamptz, text) RETURNS varchar
    LANGUAGE sql STABLE STRICT PARALLEL SAFE
    AS $$ SELECT to_char($1, lumara_sys.pg_pattern($2))::varchar $$;

CREATE OR REPLACE FUNCTION pg_catalog.timestamp_format(text, text) RETURNS timestamp
    LANGUAGE sql STABLE STRICT PARALLEL SAFE
    AS $$ SELECT CASE WHEN btrim($1) = '' THEN NULL
                      ELSE to_timestamp(btrim($1), lumara_sys.pg_pattern($2))::timestamp END $$;
