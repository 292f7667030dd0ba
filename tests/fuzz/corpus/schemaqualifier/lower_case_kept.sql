SCOTT
COPY
select * from scott.emp, Scott.dept