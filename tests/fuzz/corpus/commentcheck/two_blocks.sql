BEGIN
  SET A = 1; /* one */ /* two */
END