datalog schema edge(src, dst);
with recursive path(src, dst) as (
  select src, dst from edge
  union
  select p.src, e.dst from path p, edge e where p.dst = e.src)
select src, dst from path; -- every pair connected by a path