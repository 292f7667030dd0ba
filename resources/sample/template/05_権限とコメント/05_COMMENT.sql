COMMENT ON TABLE 所有者.表名 IS '表のコメント'
;
COMMENT ON COLUMN 所有者.表名.列名 IS '列のコメント'
