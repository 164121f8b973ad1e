DATALOGSCHEMA r(a, b), s(b);
SELECT s.a FROM s;
