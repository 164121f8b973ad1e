DATALOGSCHEMA r(a, b), s(b);
SELECT r.a FROM r
WHERE q.b = r.a;
