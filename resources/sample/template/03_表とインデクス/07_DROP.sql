DROP INDEX 所有者.インデクス名
;
DROP TABLE 所有者.表名
