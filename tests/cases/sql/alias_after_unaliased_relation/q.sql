DATALOGSCHEMA r(a, b), s(b);
SELECT a FROM r, s r;
