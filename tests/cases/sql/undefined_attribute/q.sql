DATALOGSCHEMA r(a, b), s(b);
SELECT z FROM r;
