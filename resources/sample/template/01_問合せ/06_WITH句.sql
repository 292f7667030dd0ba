WITH 問合せ名 (列名1, 件数) AS (
    SELECT 列名1, COUNT(*) FROM 表名 GROUP BY 列名1
)
SELECT 列名1, 件数
  FROM 問合せ名
 ORDER BY 件数 DESC
