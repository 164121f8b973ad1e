DATALOGSCHEMA emp(name, floor, dept), dept(dname, boss);
-- the first query's answer is printed: short values get two tabs
SELECT e.floor, e.dept, d.boss FROM emp e, dept d WHERE e.dept = d.dname;
SELECT name FROM emp;
