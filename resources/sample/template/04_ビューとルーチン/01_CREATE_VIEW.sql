CREATE VIEW 所有者.ビュー名 (列名1, 列名2)
    AS SELECT 列名1, 列名2
         FROM 表名
        WHERE 条件
