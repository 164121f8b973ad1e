DATALOGSCHEMA emp(name, dept), dept(dname, boss), contractor(cname);
-- who works under whom
SELECT e.name, d.boss FROM emp e, dept d WHERE e.dept = d.dname;
SELECT name FROM emp UNION SELECT cname FROM contractor;
WITH bosses(person) AS (SELECT boss FROM dept) SELECT person FROM bosses;
WITH staff(person, unit) AS (SELECT name, dept FROM emp)
SELECT s.person, t.person FROM staff s, staff t WHERE s.unit = t.unit;
