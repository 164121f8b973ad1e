#!/usr/bin/env python3
"""Writes one benchmark program: a family's rules and a random instance.

    bench/generate.py FAMILY [N] [--syntax core|gringo] [--seed S] [--density D]

The program goes to standard output: the rules, then the facts, one a line.
--syntax core writes ZEB's core language, --syntax gringo (the default)
gringo's; for one size and seed both describe the same instance with the
same answer sets on the predicates they share. The same family, size and
seed always give the same text.

Families (N is the size; the default in brackets):
  tc         transitive closure of a random digraph, N nodes, 2N edges [400]
  sg         same generation over a random shallow tree of N nodes [2000]
  triangle   triangles of a graph with N nodes, 10N edges, dense core [20000]
  color      3-colouring, N nodes, 2N edges, a planted colouring [10000]
  colorhard  3-colouring, N nodes, round(D*N) edges, nothing planted [300]
  hamcycle   Hamiltonian cycle, N nodes, planted cycle and 3N edges [100]
  queens     N queens [30]
  winmove    win-move game on a random DAG of N positions [100000]
  aggdeg     #count, #sum, #min, #max over a weighted digraph, 8N edges [50000]
  peano      addition table of the Peano numerals 0..N [100]
  vcover     vertex cover, N nodes, 2N edges, weak constraints [200]

The core versions need no option except peano, which needs -nofinitecheck
(its recursion builds ever deeper terms, yet stops at N). Where the two
languages differ: disjunction is " v " in the core language; queens ranges
over #int(X), 0 < X under #maxint = N and writes its diagonal test as
D = X2 - X1, D = Y2 - Y1; peano computes N+1 with #succ; vcover's weak
constraint is [C:1] where gringo's is [C@1,X] (every ground instance has its
own X, so both count the same).
"""
import argparse
import random
import sys


def random_edges(rng, n, count, directed):
    """`count` distinct random edges over the nodes 0..n-1, no loops; an
    undirected edge is kept as (smaller, larger). Sorted."""
    edges = set()
    while len(edges) < count:
        a, b = rng.randrange(n), rng.randrange(n)
        if a != b:
            edges.add((a, b) if directed else (min(a, b), max(a, b)))
    return sorted(edges)


def add_random_edges(rng, n, edges, target, keep=lambda a, b: True, directed=True):
    """Adds random edges that `keep` accepts until `edges` holds `target`,
    trying at most 50n pairs, so that a tiny n cannot loop forever."""
    for _ in range(50 * n):
        if len(edges) >= target:
            break
        a, b = rng.randrange(n), rng.randrange(n)
        if a != b and keep(a, b):
            edges.add((a, b) if directed else (min(a, b), max(a, b)))


def facts(name, tuples):
    return ["%s(%s)." % (name, ",".join(str(x) for x in t)) for t in tuples]


def disjunction(syntax):
    return " v " if syntax == "core" else " | "


# Each family takes (n, syntax, rng, options) and returns (rules, facts).

def tc(n, syntax, rng, options):
    rules = "path(X,Y) :- edge(X,Y).\npath(X,Z) :- path(X,Y), edge(Y,Z)."
    return rules, facts("edge", random_edges(rng, n, min(2 * n, n * (n - 1)), True))


def sg(n, syntax, rng, options):
    rules = "sg(X,X) :- node(X).\nsg(X,Y) :- par(X,XP), sg(XP,YP), par(Y,YP)."
    # Node i picks its parent among the nodes from i/8 on below it; node 1
    # has node 0.
    parents = [(i, rng.randrange(max(1, i // 8), i) if i > 1 else 0) for i in range(1, n)]
    return rules, facts("node", [(i,) for i in range(n)]) + facts("par", parents)


def triangle(n, syntax, rng, options):
    rules = "tri(X,Y,Z) :- e(X,Y), e(Y,Z), e(X,Z), X < Y, Y < Z."
    core = max(10, n // 20)
    edges = set()
    target = min(10 * n, n * (n - 1) // 2)
    while len(edges) < target:
        a, b = rng.randrange(n), rng.randrange(n)
        if rng.random() < 0.5:  # half of the edges fall into a dense core
            a, b = a % core, b % core
        if a != b:
            edges.add((min(a, b), max(a, b)))
    return rules, facts("e", sorted(edges))


def colouring_rules(syntax):
    return ("col(X,r)%scol(X,g)%scol(X,b) :- node(X).\n:- edge(X,Y), col(X,C), col(Y,C)."
            % (disjunction(syntax), disjunction(syntax)))


def color(n, syntax, rng, options):
    planted = [rng.randrange(3) for _ in range(n)]
    edges = set()
    add_random_edges(rng, n, edges, 2 * n, keep=lambda a, b: planted[a] != planted[b])
    return colouring_rules(syntax), facts("node", [(i,) for i in range(n)]) + facts("edge", sorted(edges))


def colorhard(n, syntax, rng, options):
    count = min(round(options.density * n), n * (n - 1) // 2)
    edges = random_edges(rng, n, count, False)
    return colouring_rules(syntax), facts("node", [(i,) for i in range(n)]) + facts("edge", edges)


def hamcycle(n, syntax, rng, options):
    rules = ("hc(X,Y)%snhc(X,Y) :- edge(X,Y).\n\n" % disjunction(syntax) +
             ":- hc(X,Y), hc(X,Z), Y < Z.\n"
             ":- hc(X,Y), hc(Z,Y), X < Z.\n"
             "reached(X) :- start(X).\n"
             "reached(Y) :- reached(X), hc(X,Y).\n"
             "hasin(Y) :- hc(X,Y).\n"
             ":- node(X), not reached(X).\n"
             ":- node(X), not hasin(X).")
    order = list(range(n))
    rng.shuffle(order)
    edges = {(order[i], order[(i + 1) % n]) for i in range(n)}  # the planted cycle
    add_random_edges(rng, n, edges, 4 * n)
    return rules, facts("node", [(i,) for i in range(n)]) + ["start(0)."] + facts("edge", sorted(edges))


def queens(n, syntax, rng, options):
    if syntax == "core":
        rules = ("#maxint = %d.\n"
                 "q(X,Y) v nq(X,Y) :- #int(X), #int(Y), 0 < X, 0 < Y.\n"
                 ":- q(X,Y1), q(X,Y2), Y1 < Y2.\n"
                 ":- q(X1,Y), q(X2,Y), X1 < X2.\n"
                 ":- q(X1,Y1), q(X2,Y2), X1 < X2, D = X2 - X1, D = Y2 - Y1.\n"
                 ":- q(X1,Y1), q(X2,Y2), X1 < X2, D = X2 - X1, D = Y1 - Y2.\n"
                 "hasq(X) :- q(X,Y).\n"
                 ":- #int(X), 0 < X, not hasq(X)." % n)
    else:
        rules = ("#const n=%d.\n"
                 "row(1..n).\n"
                 "q(X,Y) | nq(X,Y) :- row(X), row(Y).\n"
                 ":- q(X,Y1), q(X,Y2), Y1 < Y2.\n"
                 ":- q(X1,Y), q(X2,Y), X1 < X2.\n"
                 ":- q(X1,Y1), q(X2,Y2), X1 < X2, X2 - X1 = Y2 - Y1.\n"
                 ":- q(X1,Y1), q(X2,Y2), X1 < X2, X2 - X1 = Y1 - Y2.\n"
                 "hasq(X) :- q(X,Y).\n"
                 ":- row(X), not hasq(X)." % n)
    return rules, None


def winmove(n, syntax, rng, options):
    moves = []
    for x in range(n - 1):
        # up to three moves to the next 49 positions
        targets = {rng.randrange(x + 1, min(n, x + 50)) for _ in range(3)}
        moves += [(x, y) for y in sorted(targets)]
    return "win(X) :- move(X,Y), not win(Y).", facts("move", moves)


def aggdeg(n, syntax, rng, options):
    rules = ("outdeg(X,N) :- node(X), N = #count{Y : wedge(X,Y,W)}.\n"
             "wsum(X,S) :- node(X), S = #sum{W,Y : wedge(X,Y,W)}.\n"
             "wmin(X,M) :- node(X), M = #min{W : wedge(X,Y,W)}.\n"
             "wmax(X,M) :- node(X), M = #max{W : wedge(X,Y,W)}.\n"
             "hub(X) :- outdeg(X,N), N >= 12.\n"
             "heavy(X) :- node(X), #sum{W,Y : wedge(X,Y,W)} > 500.\n"
             "spread(X) :- wmin(X,A), wmax(X,B), B - A > 90.")
    weights = {}
    # Every node gets one out-edge first; a later edge between the same
    # nodes replaces its weight. The weight is drawn before the nodes.
    for x in range(n):
        w = rng.randrange(1, 101)
        weights[(x, rng.randrange(n))] = w
    for _ in range(50 * n):
        if len(weights) >= 8 * n:
            break
        w = rng.randrange(1, 101)
        a = rng.randrange(n)
        weights[(a, rng.randrange(n))] = w
    edges = [(a, b, w) for (a, b), w in sorted(weights.items())]
    return rules, facts("node", [(i,) for i in range(n)]) + facts("wedge", edges)


def peano(n, syntax, rng, options):
    if syntax == "core":
        rules = ("#maxint = %d.\n"
                 "num(z,0).\n"
                 "num(s(X),M) :- num(X,N), N < %d, #succ(N,M).\n"
                 "add(X,z,X) :- num(X,_).\n"
                 "add(X,s(Y),s(Z)) :- add(X,Y,Z), num(s(Y),_)." % (n, n))
    else:
        rules = ("#const n=%d.\n"
                 "num(z,0).\n"
                 "num(s(X),N+1) :- num(X,N), N < n.\n"
                 "add(X,z,X) :- num(X,_).\n"
                 "add(X,s(Y),s(Z)) :- add(X,Y,Z), num(s(Y),_)." % n)
    return rules, None


def vcover(n, syntax, rng, options):
    k = n // 2
    rules = ("in(X)%sout(X) :- node(X).\n"
             ":- edge(X,Y), out(X), out(Y).\n"
             ":- #count{X : in(X)} > %d.\n" % (disjunction(syntax), k) +
             (":~ in(X), cost(X,C). [C:1]" if syntax == "core" else ":~ in(X), cost(X,C). [C@1,X]"))
    cover = set(rng.sample(range(n), k))
    edges = set()
    add_random_edges(rng, n, edges, 2 * n, keep=lambda a, b: a in cover or b in cover, directed=False)
    costs = [(i, rng.randrange(1, 10)) for i in range(n)]
    return rules, facts("node", [(i,) for i in range(n)]) + facts("cost", costs) + facts("edge", sorted(edges))


FAMILIES = {
    "tc": (tc, 400), "sg": (sg, 2000), "triangle": (triangle, 20000), "color": (color, 10000),
    "colorhard": (colorhard, 300), "hamcycle": (hamcycle, 100), "queens": (queens, 30),
    "winmove": (winmove, 100000), "aggdeg": (aggdeg, 50000), "peano": (peano, 100), "vcover": (vcover, 200),
}


def program(family, n=None, syntax="gringo", seed=1, density=2.3):
    """The text of one program of `family`."""
    make, default = FAMILIES[family]
    rules, instance = make(default if n is None else n, syntax, random.Random(seed),
                           argparse.Namespace(density=density))
    if instance is None:
        return rules + "\n"
    return rules + "\n" + "\n".join(instance) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("family", choices=sorted(FAMILIES))
    parser.add_argument("n", type=int, nargs="?", help="instance size (default: the family's)")
    parser.add_argument("--syntax", choices=("gringo", "core"), default="gringo")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--density", type=float, default=2.3, help="edges per node of colorhard (default 2.3)")
    args = parser.parse_args()
    sys.stdout.write(program(args.family, args.n, args.syntax, args.seed, args.density))


if __name__ == "__main__":
    main()
