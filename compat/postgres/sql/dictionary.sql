-- The HiRDB data dictionary, presented as views of schema MASTER over the PostgreSQL catalogue.
--
-- Names. The program sends HiRDB SQL with unquoted upper-case identifiers
-- (SELECT TABLE_NAME FROM MASTER.SQL_TABLES), which PostgreSQL folds to lower case; so the
-- schema is master, the views sql_tables and so on, and their columns are lower case (ODBC
-- reports them so; the program reads columns by position or compares names without regard to
-- case). The VALUES are HiRDB's: a name that has no upper-case letter is shown in upper case
-- (scott.emp, created by unquoted SQL, appears as SCOTT / EMP), a name with an upper-case letter
-- was quoted on purpose and appears as it is (lumara_sys.hname). Roles are created upper case
-- ("SCOTT") and so appear unchanged. User schemas are lower case (scott) so that unquoted
-- SCOTT.EMP reaches them.
--
-- Shapes. HiRDB type names in DATA_TYPE; lengths as text ("10", "7,2"); IS_NULLABLE YES/NO;
-- flags Y/N; privileges Y (granted), G (held as the owner), N; times as 14
-- characters YYYYMMDDHHMISS (trigger creation times 16, with hundredths); indexes that back a
-- constraint are named with a leading "("; the dictionary views themselves are listed as base
-- tables of schema MASTER. Partitions of a partitioned table are not tables of their own: they
-- are the table's RD areas.
--
-- Rebuilt from scratch by the start script whenever this file changes.

DROP SCHEMA IF EXISTS master CASCADE;
DROP SCHEMA IF EXISTS lumara_dict CASCADE;
CREATE SCHEMA master;
CREATE SCHEMA lumara_dict;
GRANT USAGE ON SCHEMA lumara_dict TO PUBLIC;

-- ---------------------------------------------------------------------------------------------
-- Helpers (schema lumara_dict, rebuilt with the views and not shown in the dictionary)

CREATE FUNCTION lumara_dict.shown_schema(name) RETURNS boolean
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    AS $$ SELECT $1 NOT IN ('pg_catalog', 'information_schema', 'pg_toast', 'lumara_sys', 'lumara_dict')
                 AND $1 !~ '^pg_(toast_)?temp_' $$;

-- A name as it must be written in SQL for PostgreSQL to find it, in HiRDB's spelling:
-- unquoted upper case where folding gives it back, else quoted.
CREATE FUNCTION lumara_dict.hquote(text) RETURNS varchar
    LANGUAGE sql STABLE STRICT PARALLEL SAFE
AS $$
    SELECT (CASE
        WHEN $1 = lower($1) AND $1 ~ '^[a-z_\u0080-\uffff][a-z0-9_$\u0080-\uffff]*$'
             AND NOT EXISTS (SELECT 1 FROM pg_get_keywords() k WHERE k.word = $1 AND k.catcode <> 'U')
        THEN upper($1)
        ELSE '"' || replace($1, '"', '""') || '"' END)::varchar
$$;

-- A view made as HiRDB's READ ONLY VIEW: the server adapter creates it with security_barrier,
-- the one view option that changes no result.
CREATE FUNCTION lumara_dict.read_only_view(oid) RETURNS boolean
    LANGUAGE sql STABLE STRICT PARALLEL SAFE
    AS $$ SELECT coalesce((SELECT option_value::boolean FROM pg_class c, pg_options_to_table(c.reloptions)
                            WHERE c.oid = $1 AND option_name = 'security_barrier'), false) $$;

-- Expression text without PostgreSQL's casts ('abc'::character varying -> 'abc'), for default
-- values and check conditions.
CREATE FUNCTION lumara_dict.strip_casts(text) RETURNS text
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$
    SELECT regexp_replace($1,
        '::(character varying|bit varying|double precision'
        '|time(stamp)?(\([0-9]\))? with(out)? time zone'
        '|"?[a-z_][a-z0-9_]*"?(\."?[a-z_][a-z0-9_]*"?)?)(\([0-9, ]*\))?(\[\])?',
        '', 'g')
$$;

-- HiRDB type of a PostgreSQL type. decimal_parens gives DECIMAL lengths as "(7,2)", the form
-- that the routine and type definitions write right after the type name.
CREATE FUNCTION lumara_dict.htype(typid oid, typmod integer, decimal_parens boolean DEFAULT false,
        OUT data_type varchar, OUT data_length varchar, OUT lob_length varchar, OUT lob_length_type varchar)
    LANGUAGE plpgsql STABLE PARALLEL SAFE
AS $$
DECLARE
    t   pg_type%ROWTYPE;
    p   integer;
BEGIN
    SELECT * INTO t FROM pg_type WHERE oid = typid;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    IF t.typtype = 'd' THEN
        IF typmod = -1 THEN typmod := t.typtypmod; END IF;
        SELECT * INTO t FROM pg_type WHERE oid = t.typbasetype;
    END IF;
    CASE t.typname
    WHEN 'bpchar' THEN
        data_type := 'CHAR';
        data_length := CASE WHEN typmod > 4 THEN (typmod - 4)::text ELSE '1' END;
    WHEN 'varchar' THEN
        data_type := 'VARCHAR';
        data_length := CASE WHEN typmod > 4 THEN (typmod - 4)::text ELSE '32000' END;
    WHEN 'text' THEN
        data_type := 'VARCHAR'; data_length := '32000';
    WHEN 'numeric' THEN
        data_type := 'DECIMAL';
        data_length := CASE WHEN typmod > 4
                            THEN (((typmod - 4) >> 16) & 65535)::text || ',' || ((typmod - 4) & 65535)::text
                            ELSE '38,0' END;
        IF decimal_parens THEN data_length := '(' || data_length || ')'; END IF;
    WHEN 'int2' THEN data_type := 'SMALLINT'; data_length := '2';
    WHEN 'int4' THEN data_type := 'INTEGER'; data_length := '4';
    WHEN 'int8' THEN data_type := 'BIGINT'; data_length := '8';
    WHEN 'float4' THEN data_type := 'SMALLFLT'; data_length := '4';
    WHEN 'float8' THEN data_type := 'FLOAT'; data_length := '8';
    WHEN 'date' THEN data_type := 'DATE'; data_length := '4';
    WHEN 'time', 'timetz' THEN data_type := 'TIME'; data_length := '3';
    WHEN 'timestamp', 'timestamptz' THEN
        -- Bytes as HiRDB counts them: 7, plus one per two fractional digits.
        p := CASE WHEN typmod >= 0 THEN typmod ELSE 6 END;
        data_type := 'TIMESTAMP'; data_length := (7 + (p + 1) / 2)::text;
    WHEN 'interval' THEN data_type := 'INTERVAL YEAR TO DAY'; data_length := '5';
    WHEN 'bytea' THEN
        data_type := 'BINARY'; lob_length := '1073741823';
    WHEN 'bool' THEN data_type := 'BOOLEAN'; data_length := '1';
    ELSE
        IF t.typtype = 'c' THEN
            data_type := lumara_sys.hname(t.typname);
        ELSE
            data_type := upper(format_type(t.oid, NULL));
        END IF;
    END CASE;
END
$$;

CREATE VIEW lumara_dict.database_tablespace AS
    SELECT dattablespace AS spc FROM pg_database WHERE datname = current_database();

CREATE VIEW lumara_dict.rdarea AS
    SELECT t.oid AS spc, lumara_sys.rdarea_name(t.spcname) AS rdarea_name
      FROM pg_tablespace t;

-- Relations that the dictionary shows: tables, partitioned tables, views, foreign tables, and
-- the dictionary views of MASTER. spc is the tablespace (the database's default resolved),
-- NULL for views and partitioned tables.
CREATE VIEW lumara_dict.shown_rel AS
    SELECT c.oid, c.relname, n.nspname, c.relkind, c.relowner, c.relpersistence, c.reloptions,
           c.relacl,
           lumara_sys.hname(n.nspname) AS schema_name,
           lumara_sys.hname(c.relname) AS rel_name,
           CASE WHEN c.relkind IN ('r', 'm')
                THEN CASE WHEN c.reltablespace = 0 THEN (SELECT spc FROM lumara_dict.database_tablespace)
                          ELSE c.reltablespace END END AS spc
      FROM pg_class c
      JOIN pg_namespace n ON n.oid = c.relnamespace
     WHERE lumara_dict.shown_schema(n.nspname)
       AND c.relkind IN ('r', 'p', 'v', 'm', 'f')
       AND NOT c.relispartition;

CREATE VIEW lumara_dict.times AS
    SELECT classid, objid,
           lumara_sys.htime(create_time) AS create_time,
           to_char(create_time, 'YYYYMMDDHH24MISSFF2')::varchar AS create_time16,
           lumara_sys.htime(change_time) AS change_time
      FROM lumara_sys.object_times;

-- Relations a view reads (from its rewrite rule's dependencies).
CREATE VIEW lumara_dict.view_deps AS
    SELECT DISTINCT rw.ev_class AS view_oid, d.refobjid AS base_oid
      FROM pg_rewrite rw
      JOIN pg_depend d ON d.classid = 'pg_rewrite'::regclass AND d.objid = rw.oid
                      AND d.refclassid = 'pg_class'::regclass AND d.refobjid <> rw.ev_class
      JOIN pg_class b ON b.oid = d.refobjid AND b.relkind IN ('r', 'p', 'v', 'm', 'f')
     WHERE rw.rulename = '_RETURN';

-- View level: 1 for a view on tables only, else one more than the highest view it reads.
CREATE VIEW lumara_dict.view_levels AS
    WITH RECURSIVE paths (view_oid, base_oid, depth) AS (
        SELECT view_oid, base_oid, 1 FROM lumara_dict.view_deps
        UNION ALL
        SELECT p.view_oid, d.base_oid, p.depth + 1
          FROM paths p JOIN lumara_dict.view_deps d ON d.view_oid = p.base_oid
         WHERE p.depth < 64)
    SELECT view_oid, max(depth) AS view_level FROM paths GROUP BY view_oid;

-- Partitions of shown partitioned tables in creation order (which is bound order for tables
-- created one partition after the other), with their bounds taken apart.
CREATE VIEW lumara_dict.partitions AS
    SELECT i.inhparent AS parent, c.oid AS child, c.relname,
           row_number() OVER (PARTITION BY i.inhparent ORDER BY c.oid)::integer AS div_no,
           CASE WHEN c.reltablespace = 0 THEN (SELECT spc FROM lumara_dict.database_tablespace)
                ELSE c.reltablespace END AS spc,
           pg_get_expr(c.relpartbound, c.oid) AS bound
      FROM pg_inherits i
      JOIN pg_class c ON c.oid = i.inhrelid AND c.relispartition
      JOIN pg_partitioned_table pt ON pt.partrelid = i.inhparent;

-- A literal of a partition bound as HiRDB keeps it: without quotes.
CREATE FUNCTION lumara_dict.bound_value(text) RETURNS varchar
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$
    SELECT (CASE WHEN $1 ~ '^''.*''$' THEN replace(substr($1, 2, length($1) - 2), '''''', '''')
                 WHEN upper($1) = 'MAXVALUE' THEN NULL
                 ELSE $1 END)::varchar
$$;

-- One row per RD area boundary: range partitions give "<" and their upper bound, list
-- partitions "=" and each value, hash and default partitions no condition.
CREATE VIEW lumara_dict.partition_conditions AS
    SELECT p.parent, p.child, p.div_no, p.spc, 1 AS value_no,
           CASE WHEN lumara_dict.bound_value(substring(p.bound from 'TO \((.*)\)$')) IS NOT NULL
                THEN '<' END::varchar AS dcond,
           lumara_dict.bound_value(substring(p.bound from 'TO \((.*)\)$')) AS dcvalues
      FROM lumara_dict.partitions p
     WHERE p.bound NOT LIKE 'FOR VALUES IN %'
    UNION ALL
    SELECT p.parent, p.child, p.div_no, p.spc, v.n::integer, '='::varchar, lumara_dict.bound_value(v.value)
      FROM lumara_dict.partitions p,
           regexp_split_to_table(substring(p.bound from '^FOR VALUES IN \((.*)\)$'),
                                 ', (?=(?:[^'']*''[^'']*'')*[^'']*$)') WITH ORDINALITY AS v (value, n)
     WHERE p.bound LIKE 'FOR VALUES IN %';

CREATE VIEW lumara_dict.constraint_index AS
    SELECT conindid AS index_oid FROM pg_constraint WHERE contype IN ('p', 'u', 'x') AND conindid <> 0;

-- ---------------------------------------------------------------------------------------------
-- Tables, columns, views

CREATE VIEW master.sql_tables AS
    SELECT r.schema_name::varchar(128)                     AS table_schema,
           r.rel_name::varchar(128)                        AS table_name,
           r.oid::bigint                                   AS table_id,
           (CASE WHEN r.nspname = 'master' THEN 'BASE TABLE'
                 WHEN r.relkind IN ('r', 'p') THEN 'BASE TABLE'
                 WHEN r.relkind = 'v' AND lumara_dict.read_only_view(r.oid) THEN 'READ ONLY VIEW'
                 WHEN r.relkind IN ('v', 'm') THEN 'VIEW'
                 ELSE 'FOREIGN TABLE' END)::varchar(20)    AS table_type,
           (SELECT count(*) FROM pg_attribute a
             WHERE a.attrelid = r.oid AND a.attnum > 0 AND NOT a.attisdropped)::integer AS n_cols,
           (CASE WHEN r.relkind IN ('r', 'p')
                 THEN (SELECT count(*) FROM pg_index i WHERE i.indrelid = r.oid) END)::integer AS n_index,
           (SELECT cardinality(k.conkey) FROM pg_constraint k
             WHERE k.conrelid = r.oid AND k.contype = 'p')::integer AS n_pk_columns,
           ra.rdarea_name::varchar(128)                    AS rdarea_name,
           (CASE WHEN r.relkind = 'p' THEN (SELECT count(*) FROM lumara_dict.partitions p WHERE p.parent = r.oid)
                 WHEN r.relkind IN ('r', 'm') THEN 1 END)::integer AS n_rdarea,
           (CASE WHEN r.relkind IN ('r', 'p')
                 THEN 100 - coalesce((SELECT option_value::integer FROM pg_options_to_table(r.reloptions)
                                       WHERE option_name = 'fillfactor'), 100) END)::smallint AS free_area,
           NULL::smallint                                  AS free_page,
           (SELECT string_agg(lumara_sys.hname(a.attname), ',' ORDER BY k.n)
              FROM pg_partitioned_table pt, unnest(pt.partattrs::int2[]) WITH ORDINALITY AS k (attnum, n),
                   pg_attribute a
             WHERE pt.partrelid = r.oid AND a.attrelid = r.oid AND a.attnum = k.attnum)::varchar(128) AS dcolumn_name,
           (SELECT CASE pt.partstrat WHEN 'r' THEN 'P' WHEN 'h' THEN 'H' END
              FROM pg_partitioned_table pt WHERE pt.partrelid = r.oid)::char(1) AS div_type,
           (SELECT CASE pt.partstrat WHEN 'h' THEN 'HASH6' END
              FROM pg_partitioned_table pt WHERE pt.partrelid = r.oid)::varchar(8) AS hash_name,
           NULL::smallint                                  AS n_div_dimension,
           NULL::char(1)                                   AS fix_table,
           (CASE WHEN r.relkind IN ('r', 'p') THEN 'N' END)::char(1) AS insert_only,
           (CASE WHEN r.relkind IN ('r', 'p') THEN 'N' END)::char(1) AS segment_reuse,
           NULL::varchar(10)                               AS reuse_segment_size,
           NULL::char(1)                                   AS reuse_segment_size_type,
           (CASE WHEN r.relkind IN ('r', 'p') THEN 'R' END)::char(1) AS enq_resource_size,
           -- An unlogged table is the nearest thing to a table without rollback.
           (CASE WHEN r.relkind NOT IN ('r', 'p') THEN NULL
                 WHEN r.relpersistence = 'u' THEN 'Y' ELSE 'N' END)::char(1) AS without_rollback,
           (CASE WHEN r.relkind IN ('v', 'm') AND r.nspname <> 'master'
                 THEN coalesce(vl.view_level, 1) ELSE 0 END)::integer AS view_level,
           lumara_sys.hname(o.rolname)::varchar(128)       AS owner,
           t.create_time::varchar(14)                      AS create_time,
           t.change_time::varchar(14)                      AS change_time,
           obj_description(r.oid, 'pg_class')::varchar(1024) AS table_comment
      FROM lumara_dict.shown_rel r
      JOIN pg_roles o ON o.oid = r.relowner
      LEFT JOIN lumara_dict.rdarea ra ON ra.spc = r.spc
      LEFT JOIN lumara_dict.view_levels vl ON vl.view_oid = r.oid
      LEFT JOIN lumara_dict.times t ON t.classid = 'pg_class'::regclass AND t.objid = r.oid;

CREATE VIEW master.sql_columns AS
    SELECT r.schema_name::varchar(128)                     AS table_schema,
           r.rel_name::varchar(128)                        AS table_name,
           r.oid::bigint                                   AS table_id,
           lumara_sys.hname(a.attname)::varchar(128)       AS column_name,
           -- counted, not numbered by a window, so filters on the table reach the scan
           (SELECT count(*) FROM pg_attribute a2
             WHERE a2.attrelid = a.attrelid AND a2.attnum > 0 AND NOT a2.attisdropped
               AND a2.attnum <= a.attnum)::integer         AS column_id,
           ty.data_type::varchar(64)                       AS data_type,
           ty.data_length::varchar(12)                     AS data_length,
           ty.lob_length::varchar(12)                      AS lob_length,
           ty.lob_length_type::char(1)                     AS lob_length_type,
           (CASE WHEN a.attnotnull THEN 'NO' ELSE 'YES' END)::varchar(3) AS is_nullable,
           lumara_dict.strip_casts(pg_get_expr(d.adbin, d.adrelid))::varchar(1024) AS default_value,
           col_description(a.attrelid, a.attnum)::varchar(1024) AS column_comment,
           (CASE WHEN EXISTS (SELECT 1 FROM pg_constraint k
                               WHERE k.conrelid = r.oid AND k.contype = 'p' AND a.attnum = ANY (k.conkey))
                 THEN 'Y' ELSE 'N' END)::char(1)           AS primary_key,
           (CASE WHEN a.attnum = ANY (pt.partattrs::int2[]) THEN 'Y' ELSE 'N' END)::char(1) AS divided_key,
           (CASE WHEN pt.partstrat = 'h' AND a.attnum = ANY (pt.partattrs::int2[])
                 THEN 'Y' ELSE 'N' END)::char(1)           AS hash_key
      FROM lumara_dict.shown_rel r
      JOIN pg_attribute a ON a.attrelid = r.oid AND a.attnum > 0 AND NOT a.attisdropped
      LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
      LEFT JOIN pg_partitioned_table pt ON pt.partrelid = r.oid
      LEFT JOIN LATERAL lumara_dict.htype(a.atttypid, a.atttypmod) ty ON true;

CREATE VIEW master.sql_views AS
    SELECT r.schema_name::varchar(128)                     AS view_schema,
           r.rel_name::varchar(128)                        AS view_name,
           r.oid::bigint                                   AS view_id,
           -- Views of the schema public are HiRDB's public views, written without a qualifier.
           ('CREATE '
               || (CASE WHEN lumara_dict.read_only_view(r.oid) THEN 'READ ONLY ' ELSE '' END)
               || (CASE WHEN r.relkind = 'm' THEN 'MATERIALIZED VIEW '
                        WHEN r.nspname = 'public' THEN 'PUBLIC VIEW ' ELSE 'VIEW ' END)
               || (CASE WHEN r.nspname = 'public' AND r.relkind = 'v' THEN ''
                        ELSE lumara_dict.hquote(r.nspname) || '.' END)
               || lumara_dict.hquote(r.relname) || ' AS' || chr(10)
               || rtrim(rtrim(pg_get_viewdef(r.oid, true)), ';'))::text AS view_definition
      FROM lumara_dict.shown_rel r
     WHERE r.relkind IN ('v', 'm') AND r.nspname <> 'master';

CREATE VIEW master.sql_view_table_usage AS
    SELECT v.schema_name::varchar(128)                     AS view_schema,
           v.rel_name::varchar(128)                        AS view_name,
           lumara_sys.hname(bn.nspname)::varchar(128)      AS base_owner,
           lumara_sys.hname(b.relname)::varchar(128)       AS base_table_name,
           (CASE WHEN bn.nspname = 'master' THEN 'R'
                 WHEN b.relkind IN ('v', 'm') THEN 'V'
                 WHEN b.relkind = 'f' THEN 'F'
                 ELSE 'R' END)::char(1)                    AS base_type
      FROM lumara_dict.shown_rel v
      JOIN lumara_dict.view_deps d ON d.view_oid = v.oid
      JOIN pg_class b ON b.oid = d.base_oid
      JOIN pg_namespace bn ON bn.oid = b.relnamespace
     WHERE v.relkind IN ('v', 'm') AND v.nspname <> 'master';

-- ---------------------------------------------------------------------------------------------
-- Indexes and partitions

CREATE VIEW master.sql_indexes AS
    SELECT lumara_sys.hname(ixn.nspname)::varchar(128)     AS index_schema,
           ((CASE WHEN ci.index_oid IS NOT NULL THEN '(' ELSE '' END)
               || lumara_sys.hname(ix.relname)
               || (CASE WHEN ci.index_oid IS NOT NULL THEN ')' ELSE '' END))::varchar(130) AS index_name,
           i.indexrelid::bigint                            AS index_id,
           r.schema_name::varchar(128)                     AS table_schema,
           r.rel_name::varchar(128)                        AS table_name,
           i.indnkeyatts::integer                          AS column_count,
           (CASE WHEN i.indisunique THEN 'U' ELSE 'N' END)::char(1) AS unique_type,
           (CASE WHEN i.indisclustered THEN 'Y' ELSE 'N' END)::char(1) AS cluster_key,
           (CASE WHEN i.indisprimary THEN 'Y' ELSE 'N' END)::char(1) AS primary_key,
           -- HiRDB's default free ratio of an index is 30; an index made without PCTFREE shows it.
           (100 - coalesce((SELECT option_value::integer FROM pg_options_to_table(ix.reloptions)
                             WHERE option_name = 'fillfactor'), 70))::smallint AS free_area,
           (CASE WHEN ix.relkind = 'I' THEN NULL
                 ELSE (SELECT ra.rdarea_name FROM lumara_dict.rdarea ra
                        WHERE ra.spc = CASE WHEN ix.reltablespace = 0
                                            THEN (SELECT spc FROM lumara_dict.database_tablespace)
                                            ELSE ix.reltablespace END) END)::varchar(128) AS rdarea_name,
           (CASE WHEN ix.relkind = 'I' THEN 'Y' ELSE 'N' END)::char(1) AS div_in_srv,
           upper(am.amname)::varchar(16)                   AS index_type,
           t.create_time::varchar(14)                      AS create_time
      FROM pg_index i
      JOIN lumara_dict.shown_rel r ON r.oid = i.indrelid
      JOIN pg_class ix ON ix.oid = i.indexrelid
      JOIN pg_namespace ixn ON ixn.oid = ix.relnamespace
      JOIN pg_am am ON am.oid = ix.relam
      LEFT JOIN lumara_dict.constraint_index ci ON ci.index_oid = i.indexrelid
      LEFT JOIN lumara_dict.times t ON t.classid = 'pg_class'::regclass AND t.objid = i.indexrelid;

CREATE VIEW master.sql_index_colinf AS
    SELECT x.index_schema, x.index_name, x.index_id, x.table_schema, x.table_name,
           lumara_sys.hname(a.attname)::varchar(128)       AS column_name,
           k.n::integer                                    AS index_order,
           (CASE WHEN (i.indoption[k.n - 1] & 1) = 1 THEN 'D' ELSE 'A' END)::char(1) AS asc_desc
      FROM master.sql_indexes x
      JOIN pg_index i ON i.indexrelid = x.index_id
      CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY AS k (attnum, n)
      JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum
     WHERE k.n <= i.indnkeyatts AND k.attnum > 0;

CREATE VIEW master.sql_div_table AS
    SELECT r.schema_name::varchar(128)                     AS table_schema,
           r.rel_name::varchar(128)                        AS table_name,
           row_number() OVER (PARTITION BY c.parent ORDER BY c.div_no, c.value_no)::integer AS div_no,
           ra.rdarea_name::varchar(128)                    AS rdarea_name,
           c.dcond::varchar(4)                             AS dcond,
           c.dcvalues::varchar(1024)                       AS dcvalues,
           NULL::varchar(1024)                             AS dcvalues2,
           lumara_sys.hname(p.relname)::varchar(128)       AS partition_name
      FROM lumara_dict.partition_conditions c
      JOIN lumara_dict.shown_rel r ON r.oid = c.parent
      JOIN pg_class p ON p.oid = c.child
      LEFT JOIN lumara_dict.rdarea ra ON ra.spc = c.spc;

CREATE VIEW master.sql_div_type AS
    SELECT r.schema_name::varchar(128)                     AS table_schema,
           r.rel_name::varchar(128)                        AS table_name,
           (CASE pt.partstrat WHEN 'r' THEN 'P' WHEN 'h' THEN 'H' END)::char(1) AS div_type,
           (CASE pt.partstrat WHEN 'h' THEN 'HASH6' END)::varchar(8) AS hash_name
      FROM pg_partitioned_table pt
      JOIN lumara_dict.shown_rel r ON r.oid = pt.partrelid;

CREATE VIEW master.sql_div_index AS
    SELECT x.table_schema, x.table_name, x.index_schema, x.index_name,
           p.div_no,
           ra.rdarea_name::varchar(128)                    AS rdarea_name
      FROM master.sql_indexes x
      JOIN pg_inherits ih ON ih.inhparent = x.index_id
      JOIN pg_class ci ON ci.oid = ih.inhrelid
      JOIN pg_index ii ON ii.indexrelid = ci.oid
      JOIN lumara_dict.partitions p ON p.child = ii.indrelid
      LEFT JOIN lumara_dict.rdarea ra
             ON ra.spc = CASE WHEN ci.reltablespace = 0 THEN (SELECT spc FROM lumara_dict.database_tablespace)
                              ELSE ci.reltablespace END
     WHERE x.div_in_srv = 'Y';

-- ---------------------------------------------------------------------------------------------
-- Constraints. The table constraints are the check and referential ones; primary keys and
-- unique constraints are their indexes (named "(...)" in SQL_INDEXES), as in HiRDB.

CREATE VIEW lumara_dict.shown_constraint AS
    SELECT k.oid, k.contype, k.conname, k.conrelid, k.conkey, k.confrelid, k.confkey,
           k.confdeltype, k.confupdtype, r.schema_name, r.rel_name,
           lumara_sys.hname(k.conname) AS constraint_name,
           coalesce(t.create_time, tt.create_time) AS create_time
      FROM pg_constraint k
      JOIN lumara_dict.shown_rel r ON r.oid = k.conrelid
      LEFT JOIN lumara_dict.times t ON t.classid = 'pg_constraint'::regclass AND t.objid = k.oid
      LEFT JOIN lumara_dict.times tt ON tt.classid = 'pg_class'::regclass AND tt.objid = k.conrelid
     WHERE k.contype IN ('c', 'f');

CREATE VIEW master.sql_table_constraints AS
    SELECT k.schema_name::varchar(128)                     AS constraint_schema,
           k.constraint_name::varchar(128)                 AS constraint_name,
           (CASE k.contype WHEN 'c' THEN 'CHECK' ELSE 'FOREIGN KEY' END)::varchar(16) AS constraint_type,
           k.schema_name::varchar(128)                     AS table_schema,
           k.rel_name::varchar(128)                        AS table_name,
           k.create_time::varchar(14)                      AS create_time
      FROM lumara_dict.shown_constraint k;

CREATE FUNCTION lumara_dict.fk_rule("char") RETURNS varchar
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    AS $$ SELECT (CASE $1 WHEN 'c' THEN 'CASCADE' WHEN 'n' THEN 'SET NULL' WHEN 'd' THEN 'SET DEFAULT'
                          ELSE 'RESTRICT' END)::varchar $$;

CREATE VIEW master.sql_referential_constraints AS
    SELECT k.schema_name::varchar(128)                     AS constraint_schema,
           k.constraint_name::varchar(128)                 AS constraint_name,
           k.schema_name::varchar(128)                     AS table_schema,
           k.rel_name::varchar(128)                        AS table_name,
           lumara_sys.hname(a.attname)::varchar(128)       AS column_name,
           c.n::integer                                    AS column_order,
           cardinality(k.conkey)::integer                  AS column_count,
           lumara_sys.hname(fn.nspname)::varchar(128)      AS r_owner,
           lumara_sys.hname(f.relname)::varchar(128)       AS r_table_name,
           lumara_sys.hname(fa.attname)::varchar(128)      AS r_column_name,
           lumara_dict.fk_rule(k.confdeltype)::varchar(12)  AS delete_rule,
           lumara_dict.fk_rule(k.confupdtype)::varchar(12)  AS update_rule,
           k.create_time::varchar(14)                      AS constraint_time
      FROM lumara_dict.shown_constraint k
      CROSS JOIN LATERAL unnest(k.conkey, k.confkey) WITH ORDINALITY AS c (attnum, fattnum, n)
      JOIN pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = c.attnum
      JOIN pg_class f ON f.oid = k.confrelid
      JOIN pg_namespace fn ON fn.oid = f.relnamespace
      JOIN pg_attribute fa ON fa.attrelid = k.confrelid AND fa.attnum = c.fattnum
     WHERE k.contype = 'f';

CREATE VIEW master.sql_keycolumn_usage AS
    SELECT constraint_schema, constraint_name, table_schema, table_name, column_name, column_order
      FROM master.sql_referential_constraints;

CREATE VIEW master.sql_checks AS
    SELECT k.schema_name::varchar(128)                     AS constraint_schema,
           k.constraint_name::varchar(128)                 AS constraint_name,
           k.schema_name::varchar(128)                     AS table_schema,
           k.rel_name::varchar(128)                        AS table_name,
           -- The bare condition, with IN lists written as such rather than = ANY (ARRAY[...]).
           regexp_replace(
               lumara_dict.strip_casts(
                   regexp_replace(regexp_replace(pg_get_constraintdef(k.oid, true),
                                                 ' NOT VALID$', ''),
                                  '^CHECK \((.*)\)$', '\1')),
               ' = ANY \(ARRAY\[([^]]*)\]\)', ' IN (\1)', 'g')::text AS chk_source,
           k.create_time::varchar(14)                      AS create_time
      FROM lumara_dict.shown_constraint k
     WHERE k.contype = 'c';

CREATE VIEW master.sql_check_columns AS
    SELECT k.schema_name::varchar(128)                     AS constraint_schema,
           k.constraint_name::varchar(128)                 AS constraint_name,
           k.schema_name::varchar(128)                     AS table_schema,
           k.rel_name::varchar(128)                        AS table_name,
           lumara_sys.hname(a.attname)::varchar(128)       AS column_name
      FROM lumara_dict.shown_constraint k
      CROSS JOIN LATERAL unnest(k.conkey) AS c (attnum)
      JOIN pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = c.attnum
     WHERE k.contype = 'c';

-- ---------------------------------------------------------------------------------------------
-- Routines and types

CREATE VIEW lumara_dict.shown_proc AS
    SELECT p.oid, p.proname, p.prokind, p.prorettype, p.proargnames, p.proargmodes,
           coalesce(p.proallargtypes, p.proargtypes::oid[]) AS argtypes,
           lumara_sys.hname(n.nspname) AS schema_name,
           lumara_sys.hname(p.proname) AS routine_name
      FROM pg_proc p
      JOIN pg_namespace n ON n.oid = p.pronamespace
     WHERE lumara_dict.shown_schema(n.nspname) AND n.nspname <> 'master'
       AND p.prokind IN ('f', 'p')
       AND NOT EXISTS (SELECT 1 FROM pg_depend d
                        WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e');

CREATE VIEW master.sql_routines AS
    SELECT p.schema_name::varchar(128)                     AS routine_schema,
           p.routine_name::varchar(128)                    AS routine_name,
           (p.routine_name || '_' || p.oid)::varchar(140)  AS specific_name,
           p.oid::bigint                                   AS routine_id,
           (CASE p.prokind WHEN 'p' THEN 'P' ELSE 'F' END)::char(1) AS routine_type,
           NULL::char(1)                                   AS routine_body,
           NULL::varchar(128)                              AS routine_adt_owner,
           NULL::varchar(128)                              AS routine_adt_name,
           NULL::varchar(128)                              AS return_udt_owner,
           NULL::varchar(128)                              AS return_udt_name,
           (CASE WHEN p.prokind = 'f' THEN ty.data_type END)::varchar(64) AS return_data_type,
           cardinality(p.argtypes)::integer                AS n_param,
           'Y'::char(1)                                    AS routine_valid,
           t.create_time::varchar(14)                      AS create_time,
           t.change_time::varchar(14)                      AS alter_time,
           obj_description(p.oid, 'pg_proc')::varchar(1024) AS routine_comment,
           pg_get_functiondef(p.oid)::text                 AS def_source
      FROM lumara_dict.shown_proc p
      LEFT JOIN LATERAL lumara_dict.htype(p.prorettype, -1) ty ON true
      LEFT JOIN lumara_dict.times t ON t.classid = 'pg_proc'::regclass AND t.objid = p.oid;

CREATE VIEW master.sql_routine_params AS
    SELECT p.schema_name::varchar(128)                     AS routine_schema,
           p.routine_name::varchar(128)                    AS routine_name,
           (p.routine_name || '_' || p.oid)::varchar(140)  AS specific_name,
           a.n::integer                                    AS parameter_no,
           lumara_sys.hname(nullif(p.proargnames[a.n], ''))::varchar(128) AS parameter_name,
           (CASE coalesce(p.proargmodes[a.n], 'i') WHEN 'o' THEN 'OUT' WHEN 'b' THEN 'INOUT'
                 WHEN 't' THEN 'OUT' ELSE 'IN' END)::varchar(5) AS parameter_mode,
           ty.data_type::varchar(64)                       AS data_type,
           -- Argument types carry no length here; the program then writes the bare type.
           (CASE WHEN ty.data_type IN ('CHAR', 'VARCHAR', 'DECIMAL') THEN NULL
                 ELSE ty.data_length END)::varchar(12)     AS data_length,
           NULL::varchar(12)                               AS lob_length,
           NULL::char(1)                                   AS lob_length_type
      FROM lumara_dict.shown_proc p
      CROSS JOIN LATERAL unnest(p.argtypes) WITH ORDINALITY AS a (typid, n)
      LEFT JOIN LATERAL lumara_dict.htype(a.typid, -1) ty ON true;

CREATE VIEW master.sql_datatypes AS
    SELECT lumara_sys.hname(n.nspname)::varchar(128)       AS type_schema,
           lumara_sys.hname(ty.typname)::varchar(128)      AS type_name,
           ty.oid::bigint                                  AS type_id,
           NULL::varchar(128)                              AS source_schema,
           NULL::varchar(128)                              AS source_name,
           NULL::bigint                                    AS source_type_id,
           (SELECT count(*) FROM pg_attribute a
             WHERE a.attrelid = ty.typrelid AND a.attnum > 0 AND NOT a.attisdropped)::integer AS n_attributes,
           coalesce(t.create_time, tc.create_time)::varchar(14) AS create_time,
           obj_description(ty.oid, 'pg_type')::varchar(1024) AS type_comment
      FROM pg_type ty
      JOIN pg_namespace n ON n.oid = ty.typnamespace
      JOIN pg_class c ON c.oid = ty.typrelid AND c.relkind = 'c'
      LEFT JOIN lumara_dict.times t ON t.classid = 'pg_type'::regclass AND t.objid = ty.oid
      LEFT JOIN lumara_dict.times tc ON tc.classid = 'pg_class'::regclass AND tc.objid = c.oid
     WHERE ty.typtype = 'c' AND lumara_dict.shown_schema(n.nspname);

CREATE VIEW master.sql_datatype_descriptors AS
    SELECT d.type_schema, d.type_name, d.type_id,
           lumara_sys.hname(a.attname)::varchar(128)       AS object_name,
           a.attnum::integer                               AS ordinal_position,
           'PUBLIC'::varchar(10)                           AS encapsulation_level,
           ty.data_type::varchar(64)                       AS data_type,
           ty.data_length::varchar(12)                     AS data_length,
           ty.lob_length::varchar(12)                      AS lob_length,
           ty.lob_length_type::char(1)                     AS lob_length_type,
           'N'::char(1)                                    AS no_split
      FROM master.sql_datatypes d
      JOIN pg_type pt ON pt.oid = d.type_id
      JOIN pg_attribute a ON a.attrelid = pt.typrelid AND a.attnum > 0 AND NOT a.attisdropped
      LEFT JOIN LATERAL lumara_dict.htype(a.atttypid, a.atttypmod, true) ty ON true;

-- ---------------------------------------------------------------------------------------------
-- Triggers

CREATE VIEW lumara_dict.shown_trigger AS
    SELECT g.oid, g.tgname, g.tgtype, g.tgenabled, g.tgattr, g.tgrelid, g.tgfoid,
           r.nspname, r.relname, r.schema_name, r.rel_name,
           lumara_sys.hname(g.tgname) AS trigger_name
      FROM pg_trigger g
      JOIN lumara_dict.shown_rel r ON r.oid = g.tgrelid
     WHERE NOT g.tgisinternal;

CREATE VIEW master.sql_triggers AS
    SELECT g.schema_name::varchar(128)                     AS trigger_schema,
           g.trigger_name::varchar(128)                    AS trigger_name,
           g.schema_name::varchar(128)                     AS table_schema,
           g.rel_name::varchar(128)                        AS table_name,
           (CASE WHEN g.tgtype & 2 <> 0 THEN 'B' WHEN g.tgtype & 64 <> 0 THEN 'I' ELSE 'A' END)::char(1)
                                                           AS action_time,
           (CASE g.tgtype & 60 WHEN 4 THEN 'I' WHEN 16 THEN 'U' WHEN 8 THEN 'D'
                 ELSE array_to_string(ARRAY[
                          CASE WHEN g.tgtype & 4 <> 0 THEN 'INSERT' END,
                          CASE WHEN g.tgtype & 16 <> 0 THEN 'UPDATE' END,
                          CASE WHEN g.tgtype & 8 <> 0 THEN 'DELETE' END,
                          CASE WHEN g.tgtype & 32 <> 0 THEN 'TRUNCATE' END], ' OR ') END)::varchar(40)
                                                           AS event,
           (CASE WHEN g.tgtype & 1 <> 0 THEN 'ROW' ELSE 'STATEMENT' END)::varchar(9) AS action_orientation,
           (CASE WHEN g.tgenabled = 'D' THEN 'N' ELSE 'Y' END)::char(1) AS trigger_valid,
           lumara_sys.hname(fn.nspname)::varchar(128)      AS routine_schema,
           lumara_sys.hname(f.proname)::varchar(128)       AS routine_name,
           cardinality(g.tgattr::int2[])::integer          AS n_update_columns,
           t.create_time16::varchar(16)                    AS create_time,
           t.change_time::varchar(14)                      AS alter_time
      FROM lumara_dict.shown_trigger g
      JOIN pg_proc f ON f.oid = g.tgfoid
      JOIN pg_namespace fn ON fn.oid = f.pronamespace
      LEFT JOIN lumara_dict.times t ON t.classid = 'pg_trigger'::regclass AND t.objid = g.oid;

CREATE VIEW master.sql_trigger_def_source AS
    SELECT g.schema_name::varchar(128)                     AS trigger_schema,
           g.trigger_name::varchar(128)                    AS trigger_name,
           1::integer                                      AS source_order,
           pg_get_triggerdef(g.oid, true)::text            AS def_source
      FROM lumara_dict.shown_trigger g;

CREATE VIEW master.sql_trigger_columns AS
    SELECT g.schema_name::varchar(128)                     AS trigger_schema,
           g.trigger_name::varchar(128)                    AS trigger_name,
           g.schema_name::varchar(128)                     AS table_schema,
           g.rel_name::varchar(128)                        AS table_name,
           lumara_sys.hname(a.attname)::varchar(128)       AS column_name
      FROM lumara_dict.shown_trigger g
      CROSS JOIN LATERAL unnest(g.tgattr::int2[]) AS c (attnum)
      JOIN pg_attribute a ON a.attrelid = g.tgrelid AND a.attnum = c.attnum;

CREATE FUNCTION lumara_dict.regex_quote(text) RETURNS text
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    AS $$ SELECT regexp_replace($1, '([.$^*+?()\[\]{}|\\])', '\\\1', 'g') $$;

-- What a trigger uses: its own table, and every shown table or view that its function names,
-- qualified, or unqualified when in the trigger's schema. PostgreSQL records no dependencies
-- of function bodies, so the names are looked for in the source text.
CREATE VIEW master.sql_trigger_usage AS
    SELECT g.schema_name::varchar(128)                     AS trigger_schema,
           g.trigger_name::varchar(128)                    AS trigger_name,
           g.schema_name::varchar(128)                     AS table_schema,
           g.rel_name::varchar(128)                        AS table_name,
           b.schema_name::varchar(128)                     AS base_schema,
           b.rel_name::varchar(128)                        AS base_table,
           (CASE WHEN b.relkind IN ('v', 'm') THEN 'V' ELSE 'R' END)::char(1) AS base_type
      FROM lumara_dict.shown_trigger g
      JOIN pg_proc f ON f.oid = g.tgfoid
      JOIN lumara_dict.shown_rel b
        ON b.oid = g.tgrelid
        OR (b.nspname <> 'master'
            AND (f.prosrc ~* ('(^|[^a-z0-9_$."])"?' || lumara_dict.regex_quote(b.nspname) || '"?\."?'
                              || lumara_dict.regex_quote(b.relname) || '($|[^a-z0-9_$"])')
                 OR (b.nspname = g.nspname
                     AND f.prosrc ~* ('(^|[^a-z0-9_$."])' || lumara_dict.regex_quote(b.relname)
                                      || '($|[^a-z0-9_$".])'))));

-- ---------------------------------------------------------------------------------------------
-- Sequences

CREATE VIEW master.sql_sequences AS
    SELECT lumara_sys.hname(n.nspname)::varchar(128)       AS sequence_schema,
           -- Sequences behind identity columns are the server's own, hence the "(".
           (CASE WHEN EXISTS (SELECT 1 FROM pg_depend d
                               WHERE d.classid = 'pg_class'::regclass AND d.objid = c.oid
                                 AND d.deptype = 'i') THEN '(' || lumara_sys.hname(c.relname) || ')'
                 ELSE lumara_sys.hname(c.relname) END)::varchar(130) AS sequence_name,
           c.oid::bigint                                   AS sequence_id,
           (CASE WHEN has_sequence_privilege('public', c.oid, 'USAGE') THEN 'Y' ELSE 'N' END)::char(1)
                                                           AS public_usage,
           -- HiRDB's sequences are SMALLINT, INTEGER or DECIMAL(n,0): a BIGINT one is the
           -- decimal that holds its values.
           (CASE ty.data_type WHEN 'BIGINT' THEN 'DECIMAL' ELSE ty.data_type END)::varchar(64)
                                                           AS data_type,
           (CASE ty.data_type WHEN 'BIGINT' THEN '19,0' ELSE ty.data_length END)::varchar(12)
                                                           AS data_length,
           s.seqstart::varchar(40)                         AS start_value,
           s.seqmax::varchar(40)                           AS maximum_value,
           s.seqmin::varchar(40)                           AS minimum_value,
           s.seqincrement::varchar(40)                     AS increment,
           (CASE WHEN s.seqcycle THEN 'Y' ELSE 'N' END)::char(1) AS cycle_option,
           s.seqcache::integer                             AS loginterval,
           ra.rdarea_name::varchar(128)                    AS rdarea_name,
           t.create_time::varchar(14)                      AS create_time,
           t.change_time::varchar(14)                      AS alter_time
      FROM pg_sequence s
      JOIN pg_class c ON c.oid = s.seqrelid
      JOIN pg_namespace n ON n.oid = c.relnamespace
      LEFT JOIN LATERAL lumara_dict.htype(s.seqtypid, -1) ty ON true
      LEFT JOIN lumara_dict.rdarea ra
             ON ra.spc = CASE WHEN c.reltablespace = 0 THEN (SELECT spc FROM lumara_dict.database_tablespace)
                              ELSE c.reltablespace END
      LEFT JOIN lumara_dict.times t ON t.classid = 'pg_class'::regclass AND t.objid = c.oid
     WHERE lumara_dict.shown_schema(n.nspname);

-- ---------------------------------------------------------------------------------------------
-- Users and privileges

CREATE VIEW master.sql_users AS
    SELECT lumara_sys.hname(a.rolname)::varchar(128)       AS user_id,
           (CASE WHEN a.rolsuper OR pg_has_role(a.oid, 'lumara_dba', 'MEMBER') THEN 'Y'
                 ELSE 'N' END)::char(1)                    AS dba_privilege,
           -- S: the user's schema exists; Y: may create it; N: may not.
           (CASE WHEN s.oid IS NOT NULL THEN 'S'
                 WHEN has_database_privilege(a.oid, current_database(), 'CREATE') THEN 'Y'
                 ELSE 'N' END)::char(1)                    AS schema_privilege,
           t.create_time::varchar(14)                      AS create_time
      FROM pg_roles a
      LEFT JOIN pg_namespace s ON s.nspname = lower(a.rolname) OR s.nspname = a.rolname
      LEFT JOIN lumara_dict.times t ON t.classid = 'pg_namespace'::regclass AND t.objid = s.oid
     WHERE a.rolcanlogin AND a.oid <> 10 AND a.rolname !~ '^pg_';

CREATE VIEW master.sql_table_privileges AS
    WITH grants AS (
        SELECT r.oid, r.schema_name, r.rel_name, r.relowner, g.grantor, g.grantee,
               g.privilege_type, g.is_grantable
          FROM lumara_dict.shown_rel r,
               aclexplode(coalesce(r.relacl, acldefault('r', r.relowner))) g
         WHERE r.nspname <> 'master')
    SELECT lumara_sys.hname(gr.rolname)::varchar(128)      AS grantor,
           (CASE WHEN x.grantee = 0 THEN 'PUBLIC' ELSE lumara_sys.hname(ge.rolname) END)::varchar(128)
                                                           AS grantee,
           x.schema_name::varchar(128)                     AS table_schema,
           x.rel_name::varchar(128)                        AS table_name,
           x.sel::char(1) AS select_privilege,
           x.ins::char(1) AS insert_privilege,
           x.del::char(1) AS delete_privilege,
           x.upd::char(1) AS update_privilege,
           x.ref::char(1) AS references_privilege
      FROM (SELECT oid, schema_name, rel_name, grantor, grantee,
                   -- G only for the owner ("allowed as the table's owner"); a grant made WITH
                   -- GRANT OPTION is Y, so that rebuilding a table re-grants it.
                   CASE WHEN bool_or(privilege_type = 'SELECT' AND grantee = relowner) THEN 'G'
                        WHEN bool_or(privilege_type = 'SELECT') THEN 'Y' ELSE 'N' END AS sel,
                   CASE WHEN bool_or(privilege_type = 'INSERT' AND grantee = relowner) THEN 'G'
                        WHEN bool_or(privilege_type = 'INSERT') THEN 'Y' ELSE 'N' END AS ins,
                   CASE WHEN bool_or(privilege_type = 'DELETE' AND grantee = relowner) THEN 'G'
                        WHEN bool_or(privilege_type = 'DELETE') THEN 'Y' ELSE 'N' END AS del,
                   CASE WHEN bool_or(privilege_type = 'UPDATE' AND grantee = relowner) THEN 'G'
                        WHEN bool_or(privilege_type = 'UPDATE') THEN 'Y' ELSE 'N' END AS upd,
                   CASE WHEN bool_or(privilege_type = 'REFERENCES' AND grantee = relowner) THEN 'G'
                        WHEN bool_or(privilege_type = 'REFERENCES') THEN 'Y' ELSE 'N' END AS ref
              FROM grants
             GROUP BY oid, schema_name, rel_name, relowner, grantor, grantee) x
      JOIN pg_roles gr ON gr.oid = x.grantor
      LEFT JOIN pg_roles ge ON ge.oid = x.grantee;

-- ---------------------------------------------------------------------------------------------
-- RD areas, HiRDB files, foreign servers

CREATE VIEW master.sql_rdareas AS
    WITH areas AS (
        SELECT sp.oid AS spc, lumara_sys.rdarea_name(sp.spcname) AS rdarea_name, a.*,
               row_number() OVER (ORDER BY a.rdarea_id NULLS LAST, sp.spcname) AS pos
          FROM pg_tablespace sp
          LEFT JOIN lumara_sys.rdarea_attributes a ON a.tablespace_name = sp.spcname),
    rels AS (
        SELECT CASE WHEN c.reltablespace = 0 THEN (SELECT spc FROM lumara_dict.database_tablespace)
                    ELSE c.reltablespace END AS spc, c.relkind
          FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
         WHERE lumara_dict.shown_schema(n.nspname) AND c.relkind IN ('r', 'i', 'S', 'm'))
    SELECT a.rdarea_name::varchar(128)                     AS rdarea_name,
           coalesce(a.rdarea_id, 1000 + a.pos)::integer    AS rdarea_id,
           coalesce(a.rdarea_type, 'U')::char(1)           AS rdarea_type,
           coalesce(a.server_name, 'sds01')::char(8)       AS server_name,
           coalesce(a.page_size, 4096)::integer            AS page_size,
           coalesce(a.segment_size, 10)::integer           AS segment_size,
           a.extension_segment_size::integer               AS extension_segment_size,
           (1 + (SELECT count(*) FROM lumara_sys.rdarea_files f
                  WHERE f.tablespace_name = a.tablespace_name))::integer AS n_hirdb_files,
           (SELECT count(*) FROM rels WHERE rels.spc = a.spc AND rels.relkind IN ('r', 'm'))::integer AS n_table,
           (SELECT count(*) FROM rels WHERE rels.spc = a.spc AND rels.relkind = 'i')::integer AS n_index,
           (SELECT count(*) FROM rels WHERE rels.spc = a.spc AND rels.relkind = 'S')::integer AS n_sequence
      FROM areas a;

CREATE VIEW master.sql_physical_files AS
    SELECT coalesce(f.physical_file_name, a.physical_file_name,
                    '/lumara/rdarea/' || lower(r.rdarea_name) || '/' || lower(r.rdarea_name) || '01')::varchar(167)
                                                           AS physical_file_name,
           -- The first file keeps the area's number; further files number on from it.
           (CASE WHEN f.file_no IS NULL THEN r.rdarea_id
                 ELSE r.rdarea_id * 1000 + f.file_no END)::integer AS physical_file_id,
           r.rdarea_name,
           r.server_name,
           coalesce(f.initial_size, a.initial_size, 100)::integer AS initial_size
      FROM master.sql_rdareas r
      LEFT JOIN lumara_sys.rdarea_attributes a ON lumara_sys.rdarea_name(a.tablespace_name) = r.rdarea_name
      LEFT JOIN LATERAL (SELECT NULL::integer AS file_no, NULL::varchar AS physical_file_name,
                                NULL::integer AS initial_size
                         UNION ALL
                         SELECT x.file_no, x.physical_file_name, x.initial_size
                           FROM lumara_sys.rdarea_files x
                          WHERE x.tablespace_name = a.tablespace_name) f ON true;

CREATE VIEW master.sql_foreign_servers AS
    SELECT lumara_sys.hname(s.srvname)::varchar(128)       AS foreign_server_name,
           lumara_sys.hname(o.rolname)::varchar(128)       AS authorization_identifier,
           upper(coalesce(s.srvtype, 'HIRDB'))::varchar(30) AS foreign_server_type,
           s.srvversion::varchar(30)                       AS foreign_server_version,
           (SELECT count(*) FROM pg_foreign_table ft WHERE ft.ftserver = s.oid)::integer AS n_foreign_table,
           t.create_time::varchar(14)                      AS create_time,
           t.change_time::varchar(14)                      AS change_time
      FROM pg_foreign_server s
      JOIN pg_roles o ON o.oid = s.srvowner
      LEFT JOIN lumara_dict.times t ON t.classid = 'pg_foreign_server'::regclass AND t.objid = s.oid;

-- ---------------------------------------------------------------------------------------------

GRANT USAGE ON SCHEMA master TO PUBLIC;
GRANT SELECT ON ALL TABLES IN SCHEMA master TO PUBLIC;
