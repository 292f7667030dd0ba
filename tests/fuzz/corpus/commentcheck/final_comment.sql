BEGIN
END; -- last