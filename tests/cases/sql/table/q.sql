DATALOGSCHEMA r(a, b), s(b);
TABLE r;
