SET A = '--x';
SET B = "--y";
