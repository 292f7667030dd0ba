SELECT SUBSTR(列名, 1, 3), LENGTH(列名), UPPER(列名), LOWER(列名),
       LTRIM(列名), RTRIM(列名), 列名1 || 列名2
  FROM 表名
