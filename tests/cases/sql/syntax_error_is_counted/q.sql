DATALOGSCHEMA r(a);
Select a From r;
