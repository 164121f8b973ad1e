DATALOGSCHEMA r(a, b), s(b);
SELECT x.a FROM r x, s x;
