CASE
    WHEN 列名 < 0 THEN 'マイナス'
    WHEN 列名 = 0 THEN 'ゼロ'
    ELSE 'プラス'
END
