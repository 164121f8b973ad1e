DATALOGSCHEMA r(a, b), s(b);
SELECT a + b FROM r;
