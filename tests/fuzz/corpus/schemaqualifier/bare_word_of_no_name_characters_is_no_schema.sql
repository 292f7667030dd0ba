SCOTÎ
xzzzzzzzÙzzzzzTR
xxzzz~zzzzTT
xzzz:zELECT ** FROM SCOTÿ.EM XT""P, sco
SEšLECT F1"SCOTT".X"SCOTT".tt.dept, szzz