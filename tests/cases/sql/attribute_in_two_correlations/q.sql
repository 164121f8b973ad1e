DATALOGSCHEMA r(a, b), s(b);
SELECT a FROM r x, r y;
