-- Who is whose boss?
DATALOGSCHEMA emp(name, dept), dept(dname, head);
SELECT e.name, d.head FROM emp e, dept d WHERE e.dept = d.dname;
