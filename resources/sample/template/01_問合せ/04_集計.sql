SELECT 列名1, COUNT(*), SUM(列名2), AVG(列名2), MAX(列名2), MIN(列名2)
  FROM 表名
 GROUP BY 列名1
HAVING COUNT(*) > 1
