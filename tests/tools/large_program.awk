# Writes a large program that mixes what reaches the names table and the
# program records: integers (negative and far apart), constants, nested
# function terms, lists, arithmetic, recursion, negation, disjunction,
# aggregates over decided and undecided atoms, constraints, weak constraints
# and hidden atoms. Used by large_output_checksum.sh.
BEGIN {
  n = 20000;
  for (i = 0; i < n; i++) {
    printf "e(%d,%d).\n", i, (i * 7 + 3) % n;
    if (i % 3 == 0) printf "e(%d,%d).\n", i, (i * 13 + 5) % n;
    printf "w(c%d,%d).\n", i % 97, (i * 100003) % 900000000 - 450000000;
  }
  for (i = 0; i < 200; i++) printf "num(%d).\n", i;
  print "nat(z).";
  print "nat(s(X)) :- nat(X), depth(X, D), D < 150.";
  print "depth(z, 0).";
  print "depth(s(X), D1) :- nat(s(X)), depth(X, D), D1 = D + 1.";
  print "lst([X,Y]) :- num(X), num(Y), X < Y, Y < X + 3.";
  print "pair(f(X, [X, Y]), g(Y)) :- lst([X, Y]).";
  print "r(X, Y) :- e(X, Y).";
  print "r(X, Z) :- r(X, Y), e(Y, Z), X < 3.";
  print "in(X) v out(X) :- e(X, Y), Y < 3000.";
  print "sel(X) :- in(X), not blocked(X).";
  print "blocked(X) :- out(X), e(X, Y), in(Y).";
  print "cnt(X, C) :- num(X), #count{Y : e(X, Y)} = C.";
  print "big(X) :- num(X), #sum{Y : e(X, Y)} > 2000.";
  print "tot(C, S) :- w(C, _), #sum{V : w(C, V)} = S.";
  print "few(C) :- num(C), C < 5, #count{X : in(X), X < 200} < C.";
  print "heavy :- #sum{X : sel(X), X < 300} > 1000.";
  print ":- in(X), in(Y), e(X, Y), X < 100.";
  print ":~ in(X), num(X). [X:1]";
  print ":~ out(X), e(X, Y), Y < 30. [2:2]";
}
