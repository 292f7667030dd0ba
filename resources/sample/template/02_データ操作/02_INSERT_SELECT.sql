INSERT INTO 表名1 (列名1, 列名2)
SELECT 列名1, 列名2
  FROM 表名2
 WHERE 条件
