UPDATE 表名
   SET 列名1 = 値1,
       列名2 = 値2
 WHERE 条件
