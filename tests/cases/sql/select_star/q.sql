DATALOGSCHEMA r(a, b), s(b);
SELECT * FROM r;
