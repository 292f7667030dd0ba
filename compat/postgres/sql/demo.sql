-- Demo content of the compatibility database: users SCOTT, HANAKO and LUMADBA with their
-- schemas (TARO has none), tables with primary, foreign, unique and check constraints,
-- defaults and Japanese comments, indexes, views over views, procedures and functions,
-- triggers, sequences, a composite type, a partitioned table, a foreign server, grants, and a
-- few thousand rows. Objects are created by their owners (SET ROLE), so grantors and owners are
-- the demo users. Rerunning drops and rebuilds the demo schemas; the data is generated
-- deterministically, so every build holds the same rows.

DROP SCHEMA IF EXISTS scott, hanako, lumadba CASCADE;
DROP SERVER IF EXISTS osaka_db CASCADE;
DROP FOREIGN DATA WRAPPER IF EXISTS lumara_link CASCADE;
DROP FUNCTION IF EXISTS public.format_yen(numeric);

CREATE SCHEMA scott AUTHORIZATION "SCOTT";
CREATE SCHEMA hanako AUTHORIZATION "HANAKO";
CREATE SCHEMA lumadba AUTHORIZATION "LUMADBA";
GRANT USAGE ON SCHEMA scott, hanako TO PUBLIC;

-- A link to another database: HiRDB's foreign server. The wrapper has no handler; the server
-- is there to be listed.
CREATE FOREIGN DATA WRAPPER lumara_link;
GRANT USAGE ON FOREIGN DATA WRAPPER lumara_link TO "SCOTT";
CREATE SERVER osaka_db TYPE 'HIRDB' VERSION '09-65' FOREIGN DATA WRAPPER lumara_link
    OPTIONS (host 'osaka.example.jp', port '22200');
ALTER SERVER osaka_db OWNER TO "SCOTT";
COMMENT ON SERVER osaka_db IS '大阪支社データベース';

-- A routine of PUBLIC (HiRDB's public function), usable by every user.
CREATE FUNCTION public.format_yen(p_amount numeric) RETURNS varchar
    LANGUAGE sql IMMUTABLE
    AS $$ SELECT '￥' || to_char(p_amount, 'FM999,999,999,990') $$;
COMMENT ON FUNCTION public.format_yen(numeric) IS '金額を円表記の文字列にする';

-- =============================================================================================
SET ROLE "SCOTT";

CREATE SEQUENCE scott.customer_seq START WITH 1 INCREMENT BY 1 CACHE 1;
CREATE SEQUENCE scott.order_seq AS integer START WITH 10001 INCREMENT BY 1 MAXVALUE 99999999 CACHE 20;
CREATE SEQUENCE scott.invoice_seq AS integer START WITH 1 INCREMENT BY 1 MINVALUE 1 MAXVALUE 99999 CYCLE;
GRANT USAGE ON SEQUENCE scott.invoice_seq TO PUBLIC;

CREATE TYPE scott.address_t AS (
    postal_code char(8),
    prefecture  varchar(10),
    city        varchar(40),
    street      varchar(80),
    latitude    numeric(9,6)
);
COMMENT ON TYPE scott.address_t IS '住所';

CREATE TABLE scott.dept (
    deptno  numeric(2)  NOT NULL,
    dname   varchar(14) NOT NULL,
    loc     varchar(13) DEFAULT '東京',
    CONSTRAINT pk_dept PRIMARY KEY (deptno) USING INDEX TABLESPACE rdindx01,
    CONSTRAINT uq_dept_dname UNIQUE (dname)
) TABLESPACE rddata01;
COMMENT ON TABLE scott.dept IS '部門マスタ';
COMMENT ON COLUMN scott.dept.deptno IS '部門番号';
COMMENT ON COLUMN scott.dept.dname IS '部門名';
COMMENT ON COLUMN scott.dept.loc IS '所在地';

CREATE TABLE scott.emp (
    empno    numeric(4)  NOT NULL,
    ename    varchar(10) NOT NULL,
    job      varchar(9),
    mgr      numeric(4),
    hiredate date        DEFAULT CURRENT_DATE,
    sal      numeric(7,2),
    comm     numeric(7,2),
    deptno   numeric(2),
    CONSTRAINT pk_emp PRIMARY KEY (empno) USING INDEX TABLESPACE rdindx01,
    CONSTRAINT fk_emp_dept FOREIGN KEY (deptno) REFERENCES scott.dept (deptno) ON DELETE CASCADE,
    CONSTRAINT fk_emp_mgr FOREIGN KEY (mgr) REFERENCES scott.emp (empno),
    CONSTRAINT ck_emp_sal CHECK (sal > 0),
    CONSTRAINT ck_emp_comm CHECK (comm IS NULL OR comm >= 0)
) TABLESPACE rddata01;
COMMENT ON TABLE scott.emp IS '社員';
COMMENT ON COLUMN scott.emp.empno IS '社員番号';
COMMENT ON COLUMN scott.emp.ename IS '氏名';
COMMENT ON COLUMN scott.emp.job IS '職種';
COMMENT ON COLUMN scott.emp.mgr IS '上司の社員番号';
COMMENT ON COLUMN scott.emp.hiredate IS '入社日';
COMMENT ON COLUMN scott.emp.sal IS '月給';
COMMENT ON COLUMN scott.emp.comm IS '歩合';
COMMENT ON COLUMN scott.emp.deptno IS '所属部門';
CREATE INDEX ix_emp_ename ON scott.emp (ename) TABLESPACE rdindx01;
CREATE INDEX ix_emp_dept_job ON scott.emp (deptno, job DESC) WITH (fillfactor = 70) TABLESPACE rdindx01;

CREATE TABLE scott.salgrade (
    grade  integer      NOT NULL PRIMARY KEY,
    losal  numeric(7,2) NOT NULL,
    hisal  numeric(7,2) NOT NULL,
    CONSTRAINT ck_salgrade_range CHECK (losal <= hisal)
);
COMMENT ON TABLE scott.salgrade IS '給与等級';

CREATE TABLE scott.emp_history (
    hist_id    serial       PRIMARY KEY,
    empno      numeric(4)   NOT NULL,
    old_sal    numeric(7,2),
    new_sal    numeric(7,2),
    changed_at timestamp(0) NOT NULL DEFAULT CURRENT_TIMESTAMP,
    changed_by varchar(30)  NOT NULL DEFAULT CURRENT_USER
);
COMMENT ON TABLE scott.emp_history IS '給与変更履歴';

CREATE TABLE scott.customers (
    customer_id integer      NOT NULL DEFAULT nextval('scott.customer_seq'),
    name        varchar(40)  NOT NULL,
    kana        varchar(60),
    email       varchar(80),
    prefecture  varchar(10),
    phone       varchar(20),
    address     scott.address_t,
    registered  date         NOT NULL DEFAULT CURRENT_DATE,
    CONSTRAINT pk_customers PRIMARY KEY (customer_id),
    CONSTRAINT uq_customers_email UNIQUE (email)
);
COMMENT ON TABLE scott.customers IS '顧客';
COMMENT ON COLUMN scott.customers.name IS '顧客名';
COMMENT ON COLUMN scott.customers.kana IS 'フリガナ';
COMMENT ON COLUMN scott.customers.email IS 'メールアドレス';
COMMENT ON COLUMN scott.customers.prefecture IS '都道府県';
ALTER SEQUENCE scott.customer_seq OWNED BY scott.customers.customer_id;

CREATE TABLE scott.products (
    product_id   integer      NOT NULL PRIMARY KEY,
    product_name varchar(60)  NOT NULL,
    category     char(3)      NOT NULL,
    unit_price   numeric(9,0) NOT NULL CONSTRAINT ck_products_price CHECK (unit_price >= 0),
    stock        smallint     NOT NULL DEFAULT 0,
    released     timestamp(2),
    image        bytea,
    note         text
) TABLESPACE rddata02;
COMMENT ON TABLE scott.products IS '商品';
COMMENT ON COLUMN scott.products.product_name IS '商品名';
COMMENT ON COLUMN scott.products.category IS '商品分類コード';
COMMENT ON COLUMN scott.products.unit_price IS '単価（税抜）';
COMMENT ON COLUMN scott.products.stock IS '在庫数';

CREATE TABLE scott.orders (
    order_id    integer      NOT NULL DEFAULT nextval('scott.order_seq') PRIMARY KEY,
    customer_id integer      NOT NULL,
    order_date  date         NOT NULL,
    status      char(1)      NOT NULL DEFAULT 'N',
    total       numeric(11,0),
    updated_at  timestamp(0),
    CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES scott.customers (customer_id),
    CONSTRAINT ck_orders_status CHECK (status IN ('N', 'S', 'C'))
) TABLESPACE rddata02;
COMMENT ON TABLE scott.orders IS '受注';
COMMENT ON COLUMN scott.orders.status IS '状態（N:新規 S:出荷済 C:取消）';
CREATE INDEX ix_orders_customer ON scott.orders (customer_id, order_date) TABLESPACE rdindx01;
CREATE INDEX ix_orders_date ON scott.orders (order_date DESC);

CREATE TABLE scott.order_items (
    order_id   integer      NOT NULL,
    line_no    smallint     NOT NULL,
    product_id integer      NOT NULL,
    quantity   integer      NOT NULL,
    unit_price numeric(9,0) NOT NULL,
    CONSTRAINT pk_order_items PRIMARY KEY (order_id, line_no),
    CONSTRAINT fk_items_order FOREIGN KEY (order_id) REFERENCES scott.orders (order_id) ON DELETE CASCADE,
    CONSTRAINT fk_items_product FOREIGN KEY (product_id) REFERENCES scott.products (product_id),
    CONSTRAINT ck_items_quantity CHECK (quantity > 0)
);
COMMENT ON TABLE scott.order_items IS '受注明細';
CREATE UNIQUE INDEX ux_items_order_product ON scott.order_items (order_id, product_id);

-- Sales by year, one RD area per year (a partitioned table).
CREATE TABLE scott.sales (
    sale_id    integer      NOT NULL,
    sale_date  date         NOT NULL,
    product_id integer      NOT NULL,
    amount     numeric(11,0) NOT NULL,
    CONSTRAINT pk_sales PRIMARY KEY (sale_id, sale_date)
) PARTITION BY RANGE (sale_date);
CREATE TABLE scott.sales_2023 PARTITION OF scott.sales
    FOR VALUES FROM (MINVALUE) TO ('2024-01-01') TABLESPACE rddata01;
CREATE TABLE scott.sales_2024 PARTITION OF scott.sales
    FOR VALUES FROM ('2024-01-01') TO ('2025-01-01') TABLESPACE rddata02;
CREATE TABLE scott.sales_later PARTITION OF scott.sales
    FOR VALUES FROM ('2025-01-01') TO (MAXVALUE);
COMMENT ON TABLE scott.sales IS '売上（年別に分割）';

-- Regional offices by list of prefectures.
CREATE TABLE scott.branches (
    branch_code char(4)     NOT NULL,
    region      varchar(10) NOT NULL,
    branch_name varchar(30) NOT NULL
) PARTITION BY LIST (region);
CREATE TABLE scott.branches_east PARTITION OF scott.branches FOR VALUES IN ('関東', '東北') TABLESPACE rddata01;
CREATE TABLE scott.branches_west PARTITION OF scott.branches FOR VALUES IN ('関西', '九州') TABLESPACE rddata02;
CREATE TABLE scott.branches_other PARTITION OF scott.branches DEFAULT;
COMMENT ON TABLE scott.branches IS '支店';

-- Views over views: level 1 on tables, 2 on a level-1 view, 3 on a level-2 view.
CREATE VIEW scott.v_emp AS
    SELECT e.empno, e.ename, e.job, e.sal, e.comm, d.deptno, d.dname, d.loc
      FROM scott.emp e JOIN scott.dept d ON d.deptno = e.deptno;
COMMENT ON VIEW scott.v_emp IS '社員と部門';
CREATE VIEW scott.v_dept_sal AS
    SELECT deptno, dname, count(*) AS emp_count, sum(sal) AS total_sal, avg(sal)::numeric(9,2) AS avg_sal
      FROM scott.v_emp GROUP BY deptno, dname;
COMMENT ON VIEW scott.v_dept_sal IS '部門別給与集計';
CREATE VIEW scott.v_dept_top AS
    SELECT * FROM scott.v_dept_sal WHERE total_sal >= 10000;
CREATE VIEW scott.v_order_summary AS
    SELECT o.order_id, o.order_date, c.customer_id, c.name AS customer_name,
           count(i.line_no) AS lines, sum(i.quantity * i.unit_price) AS amount
      FROM scott.orders o
      JOIN scott.customers c ON c.customer_id = o.customer_id
      LEFT JOIN scott.order_items i ON i.order_id = o.order_id
     GROUP BY o.order_id, o.order_date, c.customer_id, c.name;
COMMENT ON VIEW scott.v_order_summary IS '受注集計';
CREATE VIEW scott.v_customer_sales AS
    SELECT customer_id, customer_name, count(*) AS orders, sum(amount) AS amount
      FROM scott.v_order_summary GROUP BY customer_id, customer_name;

-- Routines.
CREATE FUNCTION scott.get_dept_name(p_deptno numeric) RETURNS varchar
    LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_name varchar(14);
BEGIN
    SELECT dname INTO v_name FROM scott.dept WHERE deptno = p_deptno;
    RETURN v_name;
END
$$;
COMMENT ON FUNCTION scott.get_dept_name(numeric) IS '部門名を返す';

CREATE FUNCTION scott.tax_included(p_price numeric, p_rate numeric DEFAULT 0.10) RETURNS numeric
    LANGUAGE sql IMMUTABLE
    AS $$ SELECT round(p_price * (1 + p_rate)) $$;
COMMENT ON FUNCTION scott.tax_included(numeric, numeric) IS '税込金額';

CREATE FUNCTION scott.emp_count(p_deptno numeric) RETURNS integer
    LANGUAGE sql STABLE
    AS $$ SELECT count(*)::integer FROM scott.emp WHERE deptno = p_deptno $$;

CREATE PROCEDURE scott.raise_salary(IN p_deptno numeric, IN p_rate numeric)
    LANGUAGE plpgsql
AS $$
BEGIN
    UPDATE scott.emp SET sal = round(sal * (1 + p_rate), 2) WHERE deptno = p_deptno;
END
$$;
COMMENT ON PROCEDURE scott.raise_salary(numeric, numeric) IS '部門の給与を一律に上げる';

CREATE PROCEDURE scott.add_order(IN p_customer integer, IN p_product integer, IN p_quantity integer,
                                 INOUT p_order_id integer)
    LANGUAGE plpgsql
AS $$
DECLARE
    v_price numeric(9,0);
BEGIN
    SELECT unit_price INTO v_price FROM scott.products WHERE product_id = p_product;
    INSERT INTO scott.orders (customer_id, order_date, total)
         VALUES (p_customer, CURRENT_DATE, v_price * p_quantity)
      RETURNING order_id INTO p_order_id;
    INSERT INTO scott.order_items (order_id, line_no, product_id, quantity, unit_price)
         VALUES (p_order_id, 1, p_product, p_quantity, v_price);
END
$$;

-- A procedure with IN, OUT and INOUT parameters.
CREATE PROCEDURE scott.split_amount(IN p_total numeric, OUT p_share numeric, INOUT p_parts integer)
    LANGUAGE plpgsql
AS $$
BEGIN
    IF p_parts IS NULL OR p_parts < 1 THEN
        p_parts := 1;
    END IF;
    p_share := round(p_total / p_parts, 2);
END
$$;
COMMENT ON PROCEDURE scott.split_amount(numeric, numeric, integer) IS '金額を等分する';

-- An overloaded function: each overload is a routine of its own (its SPECIFIC_NAME).
CREATE FUNCTION scott.fmt_amount(p_amount numeric) RETURNS varchar
    LANGUAGE sql IMMUTABLE
    AS $$ SELECT to_char(p_amount, 'FM999,999,999,990') $$;
CREATE FUNCTION scott.fmt_amount(p_amount numeric, p_unit varchar) RETURNS varchar
    LANGUAGE sql IMMUTABLE
    AS $$ SELECT to_char(p_amount, 'FM999,999,999,990') || p_unit $$;
COMMENT ON FUNCTION scott.fmt_amount(numeric) IS '金額を桁区切りで表す';
COMMENT ON FUNCTION scott.fmt_amount(numeric, varchar) IS '金額を桁区切りと単位で表す';

-- Triggers.
CREATE FUNCTION scott.emp_sal_audit() RETURNS trigger
    LANGUAGE plpgsql
AS $$
BEGIN
    INSERT INTO scott.emp_history (empno, old_sal, new_sal) VALUES (NEW.empno, OLD.sal, NEW.sal);
    RETURN NEW;
END
$$;
CREATE TRIGGER trg_emp_sal AFTER UPDATE OF sal ON scott.emp
    FOR EACH ROW WHEN (OLD.sal IS DISTINCT FROM NEW.sal) EXECUTE FUNCTION scott.emp_sal_audit();

CREATE FUNCTION scott.orders_touch() RETURNS trigger
    LANGUAGE plpgsql
AS $$
BEGIN
    NEW.updated_at := CURRENT_TIMESTAMP;
    RETURN NEW;
END
$$;
CREATE TRIGGER trg_orders_touch BEFORE INSERT OR UPDATE ON scott.orders
    FOR EACH ROW EXECUTE FUNCTION scott.orders_touch();

CREATE FUNCTION scott.items_stock() RETURNS trigger
    LANGUAGE plpgsql
AS $$
BEGIN
    UPDATE scott.products SET stock = stock - NEW.quantity WHERE product_id = NEW.product_id;
    RETURN NEW;
END
$$;
CREATE TRIGGER trg_items_stock AFTER INSERT ON scott.order_items
    FOR EACH ROW EXECUTE FUNCTION scott.items_stock();

-- Data.
INSERT INTO scott.dept VALUES
    (10, '経理部', '東京'), (20, '研究開発部', '大阪'), (30, '営業部', '名古屋'), (40, '総務部', '福岡');

INSERT INTO scott.emp VALUES
    (7839, 'KING',   'PRESIDENT', NULL, '1991-11-17', 5000, NULL, 10),
    (7566, 'JONES',  'MANAGER',   7839, '1991-04-02', 2975, NULL, 20),
    (7698, 'BLAKE',  'MANAGER',   7839, '1991-05-01', 2850, NULL, 30),
    (7782, 'CLARK',  'MANAGER',   7839, '1991-06-09', 2450, NULL, 10),
    (7788, 'SCOTT',  'ANALYST',   7566, '1997-04-19', 3000, NULL, 20),
    (7902, 'FORD',   'ANALYST',   7566, '1991-12-03', 3000, NULL, 20),
    (7369, 'SMITH',  'CLERK',     7902, '1990-12-17',  800, NULL, 20),
    (7499, 'ALLEN',  'SALESMAN',  7698, '1991-02-20', 1600,  300, 30),
    (7521, 'WARD',   'SALESMAN',  7698, '1991-02-22', 1250,  500, 30),
    (7654, 'MARTIN', 'SALESMAN',  7698, '1991-09-28', 1250, 1400, 30),
    (7844, 'TURNER', 'SALESMAN',  7698, '1991-09-08', 1500,    0, 30),
    (7876, 'ADAMS',  'CLERK',     7788, '1997-05-23', 1100, NULL, 20),
    (7900, 'JAMES',  'CLERK',     7698, '1991-12-03',  950, NULL, 30),
    (7934, 'MILLER', 'CLERK',     7782, '1992-01-23', 1300, NULL, 10);
INSERT INTO scott.emp
SELECT 8000 + i,
       left((ARRAY['SATO','SUZUKI','TAKAHASHI','TANAKA','ITO','WATANABE','YAMAMOTO','NAKAMURA',
                   'KOBAYASHI','KATO'])[1 + i % 10], 7) || i,
       (ARRAY['CLERK','SALESMAN','ANALYST','ENGINEER'])[1 + i % 4],
       (ARRAY[7566, 7698, 7782])[1 + i % 3],
       DATE '2000-04-01' + (i * 37) % 8000,
       1000 + (i * 53) % 3000,
       CASE WHEN i % 4 = 1 THEN (i * 7) % 500 END,
       (ARRAY[10, 20, 30, 40])[1 + i % 4]
  FROM generate_series(1, 186) AS i;

INSERT INTO scott.salgrade VALUES
    (1, 700, 1200), (2, 1201, 1400), (3, 1401, 2000), (4, 2001, 3000), (5, 3001, 9999);

INSERT INTO scott.customers (name, kana, email, prefecture, phone, address, registered)
SELECT f.family || ' ' || g.given,
       f.kana || ' ' || g.kana,
       'customer' || i || '@example.jp',
       (ARRAY['東京都','大阪府','愛知県','福岡県','北海道','宮城県','広島県','京都府'])[1 + i % 8],
       '0' || (3 + i % 6) || '-' || lpad(((i * 7919) % 10000)::text, 4, '0') || '-' || lpad(i::text, 4, '0'),
       ROW(lpad(((i * 104729) % 10000000)::text, 7, '0'),
           (ARRAY['東京都','大阪府','愛知県','福岡県','北海道','宮城県','広島県','京都府'])[1 + i % 8],
           '中央区', i || '番地', 35 + (i % 100) / 100.0)::scott.address_t,
       DATE '2015-01-01' + (i * 13) % 3000
  FROM generate_series(1, 500) AS i
  CROSS JOIN LATERAL (SELECT (ARRAY['佐藤','鈴木','高橋','田中','伊藤','渡辺','山本','中村','小林','加藤'])[1 + i % 10] AS family,
                             (ARRAY['サトウ','スズキ','タカハシ','タナカ','イトウ','ワタナベ','ヤマモト','ナカムラ','コバヤシ','カトウ'])[1 + i % 10] AS kana) f
  CROSS JOIN LATERAL (SELECT (ARRAY['太郎','花子','一郎','美咲','健太','陽子','翔','さくら','大輔','直美','誠','由美'])[1 + (i / 10) % 12] AS given,
                             (ARRAY['タロウ','ハナコ','イチロウ','ミサキ','ケンタ','ヨウコ','ショウ','サクラ','ダイスケ','ナオミ','マコト','ユミ'])[1 + (i / 10) % 12] AS kana) g;

INSERT INTO scott.products
SELECT i,
       (ARRAY['ボールペン','ノート','ファイル','ホチキス','付箋','クリップ','電卓','マーカー','定規','はさみ'])[1 + i % 10]
           || ' ' || (ARRAY['A','B','C','S','X'])[1 + (i / 10) % 5] || '-' || i,
       (ARRAY['STA','OFF','TOY','PAP'])[1 + i % 4],
       100 + (i * 37) % 4900,
       500 + (i * 11) % 300,
       TIMESTAMP '2020-01-01 09:00:00' + (i * 3) * INTERVAL '1 day' + (i % 100) * INTERVAL '10 ms',
       CASE WHEN i % 20 = 0 THEN decode(md5(i::text), 'hex') END,
       CASE WHEN i % 7 = 0 THEN '限定品。在庫限りで販売終了。' END
  FROM generate_series(1, 200) AS i;

-- The stock trigger stays disabled: the demo rows keep the stock as listed, and the trigger
-- list has one that is not valid.
ALTER TABLE scott.order_items DISABLE TRIGGER trg_items_stock;
INSERT INTO scott.orders (order_id, customer_id, order_date, status, total)
SELECT 10000 - 3000 + i, 1 + (i * 17) % 500, DATE '2023-01-01' + (i * 7) % 730,
       (ARRAY['N','S','S','S','C'])[1 + i % 5], NULL
  FROM generate_series(1, 3000) AS i;
INSERT INTO scott.order_items
SELECT o.order_id, l.line_no, p.product_id, 1 + (o.order_id * l.line_no) % 9, p.unit_price
  FROM scott.orders o
 CROSS JOIN LATERAL generate_series(1, 1 + o.order_id % 5) AS l (line_no)
  JOIN scott.products p ON p.product_id = 1 + (o.order_id * 31 + l.line_no * 7) % 200;
UPDATE scott.orders o SET total = s.amount
  FROM (SELECT order_id, sum(quantity * unit_price) AS amount FROM scott.order_items GROUP BY order_id) s
 WHERE s.order_id = o.order_id;

INSERT INTO scott.sales
SELECT i, DATE '2023-01-01' + (i * 3) % 1000, 1 + i % 200, 1000 + (i * 389) % 50000
  FROM generate_series(1, 2400) AS i;

INSERT INTO scott.branches VALUES
    ('T001', '関東', '東京本社'), ('T002', '関東', '横浜支店'), ('S001', '東北', '仙台支店'),
    ('O001', '関西', '大阪支店'), ('K001', '関西', '京都支店'), ('F001', '九州', '福岡支店'),
    ('N001', '中部', '名古屋支店'), ('H001', '北海道', '札幌支店');

SELECT setval('scott.customer_seq', 500);
SELECT setval('scott.order_seq', 10001, false);

-- Grants.
GRANT SELECT ON scott.dept, scott.emp TO "HANAKO";
GRANT SELECT, INSERT, UPDATE ON scott.orders TO "HANAKO" WITH GRANT OPTION;
GRANT SELECT ON scott.v_emp TO PUBLIC;
GRANT SELECT ON scott.products TO "TARO";
GRANT DELETE ON scott.order_items TO "HANAKO";
GRANT EXECUTE ON FUNCTION scott.get_dept_name(numeric) TO PUBLIC;

RESET ROLE;

-- =============================================================================================
SET ROLE "HANAKO";

CREATE TABLE hanako.商品分類 (
    分類コード char(3)     NOT NULL PRIMARY KEY,
    分類名     varchar(30) NOT NULL
);
COMMENT ON TABLE hanako.商品分類 IS '商品分類マスタ';
COMMENT ON COLUMN hanako.商品分類.分類コード IS '分類コード（3桁）';

CREATE TABLE hanako.inventory (
    item_code char(8)     NOT NULL,
    item_name varchar(40) NOT NULL,
    category  char(3)     NOT NULL,
    quantity  integer     NOT NULL DEFAULT 0,
    location  varchar(20) DEFAULT '第一倉庫',
    counted   timestamp(0),
    CONSTRAINT pk_inventory PRIMARY KEY (item_code),
    CONSTRAINT fk_inventory_category FOREIGN KEY (category) REFERENCES hanako.商品分類 (分類コード),
    CONSTRAINT ck_inventory_quantity CHECK (quantity >= 0)
) TABLESPACE rddata02;
COMMENT ON TABLE hanako.inventory IS '在庫';
COMMENT ON COLUMN hanako.inventory.quantity IS '数量';
CREATE INDEX ix_inventory_category ON hanako.inventory (category);

-- A name written quoted on purpose keeps its letter case.
CREATE TABLE hanako."DailyReport" (
    "ReportDate" date    NOT NULL PRIMARY KEY,
    body         text,
    author       varchar(30) DEFAULT CURRENT_USER
);
COMMENT ON TABLE hanako."DailyReport" IS '日報';

CREATE SEQUENCE hanako.report_seq START WITH 100 INCREMENT BY 10;

CREATE VIEW hanako.v_low_stock AS
    SELECT i.item_code, i.item_name, c.分類名, i.quantity
      FROM hanako.inventory i JOIN hanako.商品分類 c ON c.分類コード = i.category
     WHERE i.quantity < 20;
COMMENT ON VIEW hanako.v_low_stock IS '在庫僅少品';
CREATE VIEW hanako.v_sales_staff AS
    SELECT empno, ename, dname FROM scott.v_emp WHERE job = 'SALESMAN';

CREATE FUNCTION hanako.stock_value(p_category char) RETURNS bigint
    LANGUAGE sql STABLE
    AS $$ SELECT coalesce(sum(quantity), 0) FROM hanako.inventory WHERE category = p_category $$;

INSERT INTO hanako.商品分類 VALUES
    ('STA', '文房具'), ('OFF', '事務用品'), ('TOY', '玩具'), ('PAP', '紙製品'), ('ETC', 'その他');
INSERT INTO hanako.inventory
SELECT 'IT' || lpad(i::text, 6, '0'),
       (ARRAY['ボールペン','ノート','ファイル','ホチキス','付箋','クリップ','電卓','マーカー'])[1 + i % 8] || ' ' || i,
       (ARRAY['STA','OFF','TOY','PAP','ETC'])[1 + i % 5],
       (i * 37) % 200,
       (ARRAY['第一倉庫','第二倉庫','大阪倉庫'])[1 + i % 3],
       TIMESTAMP '2024-03-31 18:00:00' - (i % 30) * INTERVAL '1 day'
  FROM generate_series(1, 1000) AS i;
INSERT INTO hanako."DailyReport" ("ReportDate", body, author)
SELECT DATE '2024-04-01' + i, '本日の作業報告 ' || i, 'HANAKO' FROM generate_series(0, 29) AS i;

GRANT SELECT ON hanako.inventory TO "SCOTT";
GRANT SELECT ON hanako.v_low_stock TO "SCOTT", "TARO";

RESET ROLE;

-- =============================================================================================
SET ROLE "LUMADBA";

CREATE TABLE lumadba.maintenance_log (
    log_id    integer      GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    logged_at timestamp(0) NOT NULL DEFAULT CURRENT_TIMESTAMP,
    action    varchar(200) NOT NULL
);
COMMENT ON TABLE lumadba.maintenance_log IS '保守作業記録';
INSERT INTO lumadba.maintenance_log (action) VALUES ('デモデータベース作成');

RESET ROLE;

-- =============================================================================================
-- Views and indexes as the definition windows show them: a read-only view (made with
-- security_barrier, which the dictionary reports as READ ONLY VIEW), a public view (the schema
-- public, where every user may create one, as in HiRDB), a view over a view, and a unique
-- index over two columns with its RD area and free ratio.
DROP VIEW IF EXISTS public.v_dept_public;
GRANT CREATE ON SCHEMA public TO PUBLIC;
SET ROLE "SCOTT";
CREATE VIEW scott.v_emp_readonly WITH (security_barrier) AS
    SELECT empno, ename, dname FROM scott.v_emp;
COMMENT ON VIEW scott.v_emp_readonly IS '社員一覧（読取専用）';
CREATE VIEW public.v_dept_public AS
    SELECT deptno, dname, loc FROM scott.dept;
COMMENT ON VIEW public.v_dept_public IS '部門（公開）';
CREATE UNIQUE INDEX ux_products_category_name ON scott.products (category, product_name)
    WITH (fillfactor = 80) TABLESPACE rdindx01;
RESET ROLE;

-- =============================================================================================
-- A table with every column type the dictionary presents, in RD area RDDATA02 with partitions
-- of SALES and BRANCHES, for the round trips of backup and restore, unload and load: NULLs,
-- empty strings, Japanese text, the extreme values of each type, text that COPY and CSV must
-- escape, and a row with every column NULL.
SET ROLE "SCOTT";
CREATE TABLE scott.all_types (
    id           integer,
    c_char       char(10),
    c_varchar    varchar(40),
    c_nchar      national character(5),
    c_nvarchar   national character varying(20),
    c_text       text,
    c_decimal    decimal(15,3),
    c_decimal38  numeric(38,0),
    c_smallint   smallint,
    c_integer    integer,
    c_bigint     bigint,
    c_smallflt   real,
    c_float      double precision,
    c_date       date,
    c_time       time(0),
    c_timestamp  timestamp(6),
    c_interval   interval,
    c_binary     bytea,
    c_boolean    boolean
) TABLESPACE rddata02;
COMMENT ON TABLE scott.all_types IS '全データ型見本';
INSERT INTO scott.all_types VALUES
    (1, 'ABC', '日本語の文字列', '全角', 'ｶﾀｶﾅと漢字', '長い' || repeat('テキスト', 100),
     12345.678, 42, 7, 1000, 10000000000, 1.5, 3.141592653589793,
     DATE '2024-04-01', TIME '09:30:00', TIMESTAMP '2024-04-01 09:30:00.123456',
     INTERVAL '1 year 2 days', '\x00ff10'::bytea, true),
    (2, repeat('W', 10), repeat('あ', 40), repeat('漢', 5), repeat('ﾃ', 20), repeat('x', 32000),
     999999999999.999, 99999999999999999999999999999999999999, 32767, 2147483647,
     9223372036854775807, 3.4028235e38, 1.7976931348623157e308,
     DATE '9999-12-31', TIME '23:59:59', TIMESTAMP '9999-12-31 23:59:59.999999',
     INTERVAL '178000000 years', (SELECT string_agg(set_byte('\x00'::bytea, 0, b), ''::bytea)
                                  FROM generate_series(0, 255) AS b), false),
    (3, '', '', '', '', '', -999999999999.999, -99999999999999999999999999999999999999,
     -32768, -2147483648, -9223372036854775808, -1.175494e-38, -2.2250738585072014e-308,
     DATE '0001-01-01', TIME '00:00:00', TIMESTAMP '0001-01-01 00:00:00',
     INTERVAL '-178000000 years', ''::bytea, NULL),
    (4, 'a,b"c', E'tab\there, line\nbreak', E'\\', 'quote''s', E'back\\slash\r\ncr lf "q"',
     0, 0, 0, 0, 0, 'Infinity', 'NaN', NULL, NULL, NULL, NULL, '\x5c2c0a0d09'::bytea, NULL),
    (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
     NULL, NULL, NULL, NULL),
    (6, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '-Infinity', '-0', NULL,
     NULL, NULL, NULL, NULL, NULL);
RESET ROLE;

ANALYZE;
