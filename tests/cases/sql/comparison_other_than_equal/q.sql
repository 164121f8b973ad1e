DATALOGSCHEMA r(a, b), s(b);
SELECT a FROM r WHERE a = a AND a < b;
