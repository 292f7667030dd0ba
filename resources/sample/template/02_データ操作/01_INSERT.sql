INSERT INTO 表名 (列名1, 列名2)
VALUES (値1, 値2)
