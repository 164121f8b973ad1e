DATALOGSCHEMA r(a, b), s(b);
SELECT a FROM r WHERE a = 'x';
