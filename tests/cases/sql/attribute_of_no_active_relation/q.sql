DATALOGSCHEMA r(a, b), s(b);
SELECT a FROM s;
