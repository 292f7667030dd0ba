My "S"
SCOTT
SELECT * FROM "My ""S""".T, "My ""S"" ".T