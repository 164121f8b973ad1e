DATALOGSCHEMA r(a, b), s(b);
VALUES a, b;
