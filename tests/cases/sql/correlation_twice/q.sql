DATALOGSCHEMA r(a, b), s(b);
SELECT a FROM r, r;
