DATALOGSCHEMA r(a, b), s(b);
SELECT a FROM r WHERE a = b AND b = -1.5e3;
