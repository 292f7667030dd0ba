SELECT A.列名1, B.列名2
  FROM 表名1 A
       LEFT OUTER JOIN 表名2 B ON A.キー列 = B.キー列
