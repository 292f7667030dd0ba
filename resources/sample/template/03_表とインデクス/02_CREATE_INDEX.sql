CREATE INDEX インデクス名
    ON 所有者.表名 (列名1 ASC, 列名2 DESC)
    IN (RDエリア名)
