A /* open
  inside

close */ B
C