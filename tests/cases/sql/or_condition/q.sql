DATALOGSCHEMA r(a, b), s(b);
SELECT a FROM r WHERE a = b OR b = a;
