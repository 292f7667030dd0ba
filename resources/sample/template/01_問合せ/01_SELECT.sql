SELECT 列名1, 列名2
  FROM 表名
 WHERE 条件
 ORDER BY 列名1
