DATALOGSCHEMA r(a, b), s(b);
SELECT b FROM r, s;
