#!/usr/bin/env python3
"""Random non-ground programs for the grounder's differential check, each
written twice: in zeb's core language and as the same program for clingo.
clingo's answer sets of the second are the expected answer sets of zeb's
ground output (which grounding_differential.py solves with clingo too).

The programs mix the shapes that have tripped the grounder: aggregates whose
set can be empty (a negated literal over a global variable, a predicate
without atoms) in bodies that bind through function terms; strict and
variable guards; assignment aggregates whose variable feeds a builtin or
another aggregate's guard; equalities that bind weak-constraint weights and
levels; constraints over disjunctive rules; choice rules with every bound
form; recursion, negation and disjunction. Builtins feed each other in
chains ("#int" with limits from other literals, arithmetic, comparisons,
"#succ", "#prec"), and bodies are written in any order, so that a literal
often comes before those that bind its variables. Function terms, also
nested, stand in heads, in positive and negated body literals and in
aggregate sets; rules come with siblings that differ from them only in
where their variables stand. Each option set of OPTION_SETS gets its own
programs: with a query, or without builtins.

usage: make_grounding_corpus.py OUT [COUNT] [SEED] [ZEB NUMERIC_TO_CLINGO]
  writes COUNT programs for each option set with clingo's answer sets
  ("program", "options", "answer" and "end" lines; see
  grounding_differential.py). Given zeb and the converter, it leaves out,
  and names on standard error, the programs that fail the check (while
  known faults are open, so that the corpus pins the rest)."""
import random
import re
import subprocess
import sys

# Weak-constraint levels are at most maxint + 1; every program with weak
# constraints gets a zero-weight entry on each level up to LEVELS, so that
# clingo lists the costs of all levels and of the same levels on both sides.
LEVELS = 8
LEVEL_PAD = "#minimize{%s}." % "; ".join("0@%d,pad" % l for l in range(1, LEVELS + 1))

# The option sets of the check: zeb's options and the kind of programs they
# get. -OGo0 and -OGo1 refuse builtins; magic sets rewrite programs with a
# query (by default, when they have no negation), and -ODMS- leaves them.
OPTION_SETS = {
    "default": ([], {}),
    "-OS": (["-OS"], {}),
    "-ORp-": (["-ORp-"], {}),
    "query": ([], {"query": True}),
    "-ODMS-": (["-ODMS-"], {"query": True}),
    "-OGo0": (["-OGo0"], {"builtins": False}),
    "-OGo1": (["-OGo1"], {"builtins": False}),
    "-OGo2": (["-OGo2"], {}),
    "-OGs-": (["-OGs-"], {}),
}

# Argument types. MIXED is the inner argument of f(...), which holds
# constants, integers and terms alike: such variables are only compared
# for equality and passed on into term positions.
INT, CONST, TERM, MIXED = "i", "c", "t", "m"
CONSTANTS = ["a", "b", "c"]


class Literal:
    """One body literal in both languages."""

    def __init__(self, zeb, clingo=None):
        self.zeb = zeb
        self.clingo = zeb if clingo is None else clingo


class Predicate:
    def __init__(self, name, types, level, edb=False, empty=False):
        self.name, self.types, self.level, self.edb, self.empty = name, types, level, edb, empty


class Body:
    """A rule body being built: its literals and the variables it binds,
    with their types."""

    def __init__(self, gen):
        self.gen = gen
        self.literals = []
        self.bound = {}
        self.assigned = set()  # variables an aggregate assigns (values may exceed maxint)
        self.preds = set()  # names of the predicates of its ordinary literals
        self.fixed = set()  # variables an equality binds to a constant (maybe 0)

    def var(self, vtype):
        choices = [v for v, t in self.bound.items() if t == vtype]
        return self.gen.rng.choice(choices) if choices else None

    def new_var(self, vtype):
        name = "V%d" % self.gen.counter
        self.gen.counter += 1
        self.bound[name] = vtype
        return name


class Generator:
    def __init__(self, rng, builtins=True, query=False):
        self.rng = rng
        self.counter = 0
        self.aggregates = 0
        self.maxint = rng.randint(3, 5)
        # Without builtins (for -OGo0 and -OGo1, which refuse them): no
        # builtin literal anywhere, also not inside aggregates.
        self.builtins = builtins
        # With a query: no weak constraints, negation more seldom (magic sets
        # are applied only to programs without it).
        self.query = query
        self.negation = not query or rng.random() < 0.5

    # ---- values and terms ------------------------------------------------

    def value(self, vtype):
        r = self.rng
        if vtype == INT:
            return str(r.randint(0, self.maxint))
        if vtype == CONST:
            return r.choice(CONSTANTS)
        return r.choice(["f(%s)" % r.choice(CONSTANTS), "f(%d)" % r.randint(0, 2),
                         "g(%s,%d)" % (r.choice(CONSTANTS), r.randint(0, 2)), "f(f(%s))" % r.choice(CONSTANTS)])

    def argument(self, body, vtype, bind):
        """An argument of a positive body atom: a known variable, a new one
        (when bind), a constant, or for terms a pattern that binds inner
        variables (f(X), g(X,Y))."""
        r = self.rng
        roll = r.random()
        known = body.var(vtype)
        if known and roll < 0.45:
            return known
        if vtype == TERM and bind and roll < 0.75:
            if r.random() < 0.15:
                # Nested: binds the innermost argument.
                return "f(f(%s))" % (body.var(CONST) if body.var(CONST) and r.random() < 0.3 else body.new_var(CONST))
            if r.random() < 0.5:
                return "f(%s)" % (body.var(MIXED) if body.var(MIXED) and r.random() < 0.3 else body.new_var(MIXED))
            return "g(%s,%s)" % (body.var(CONST) or body.new_var(CONST) if r.random() < 0.3 else body.new_var(CONST),
                                 body.new_var(INT))
        if bind and roll < 0.85:
            return body.new_var(vtype)
        return self.value(vtype)

    def bound_argument(self, body, vtype, terms=True):
        if vtype == TERM and terms and self.rng.random() < 0.3:
            # A function term over a bound variable.
            inner = body.var(self.rng.choice([MIXED, CONST, INT]))
            if inner:
                return "f(%s)" % inner
        known = body.var(vtype)
        if known and self.rng.random() < 0.75:
            return known
        return self.value(vtype)

    @staticmethod
    def atom(pred, args):
        return pred.name + ("(%s)" % ",".join(args) if args else "")

    # ---- program ---------------------------------------------------------

    def program(self):
        r = self.rng
        m = self.maxint
        zeb, clingo = ["#maxint = %d." % m], []
        self.edb = [Predicate("n", [INT], 0, True), Predicate("d", [CONST], 0, True),
                    Predicate("e", [CONST, CONST], 0, True), Predicate("c", [CONST, INT], 0, True),
                    Predicate("h", [TERM], 0, True), Predicate("k", [TERM, CONST], 0, True)]
        facts = []
        for p in self.edb:
            seen = set()
            for _ in range(r.randint(1, 4)):
                f = self.atom(p, [self.value(t) for t in p.types])
                if f not in seen:
                    seen.add(f)
                    facts.append(f + ".")
        # Predicates without any atom.
        self.edb += [Predicate("s", [INT, INT], 0, True, True), Predicate("z", [CONST], 0, True, True)]
        names = r.sample(["p", "q", "r", "t", "u", "w", "x", "y"], r.randint(3, 6))
        type_choices = [[], [INT], [CONST], [TERM], [INT, INT], [CONST, INT], [TERM, CONST]]
        self.idb = [Predicate(nm, r.choice(type_choices), r.randint(1, 3)) for nm in names]
        zeb += facts
        clingo += facts
        statements = []
        for p in self.idb:
            for _ in range(r.randint(1, 2)):
                statements.append(self.rule([p]))
                if r.random() < 0.3:
                    statements.append(self.sibling_rule(p))
        for _ in range(r.randint(0, 2)):
            statements.append(self.disjunctive_rule())
        for _ in range(r.choice([0, 0, 1, 1, 2])):
            statements.append(self.choice_rule())
        for _ in range(r.choice([0, 0, 1, 1, 2])):
            statements.append(self.constraint())
        weak = not self.query and r.random() < 0.4
        if weak:
            for _ in range(r.randint(1, 3)):
                statements.append(self.weak_constraint())
        # Rules that differ only in their variables' names would be written
        # twice, ground alike: each is kept once.
        seen = set()
        for s in statements:
            if s and s[0].startswith(":~") or s and canonical(s[0]) not in seen:
                seen.add(canonical(s[0]))
                zeb.append(s[0])
                clingo.append(s[1])
        mode = "weak" if weak else ""
        if weak:
            clingo.append(LEVEL_PAD)
        if self.query:
            query = None
            while query is None:
                query = self.query_statement()
            zeb.append(query[0])
            clingo.append(query[1])
            mode = "query"
        return " ".join(zeb), "\n".join(clingo), mode

    # ---- bodies ----------------------------------------------------------

    def positive(self, body, preds):
        p = self.rng.choice(preds)
        args = [self.argument(body, t, True) for t in p.types]
        body.literals.append(Literal(self.atom(p, args)))
        body.preds.add(p.name)

    def negative(self, body, preds):
        p = self.rng.choice(preds)
        args = [self.bound_argument(body, t) for t in p.types]
        body.literals.append(Literal("not " + self.atom(p, args)))
        body.preds.add(p.name)

    def builtin(self, body):
        """A builtin over the body's integer variables, often over the output
        of another builtin, so that builtins feed each other in chains. zeb
        computes no value above maxint (an aggregate's value can be larger):
        clingo gets that bound for every computed value."""
        if not self.builtins:
            return
        r = self.rng
        m = self.maxint
        x = body.var(INT)
        others = [v for v, t in body.bound.items() if t == INT and v != x]
        y = r.choice(others) if others else None
        # Variables that hold small values, not an aggregate's.
        small = [v for v, t in body.bound.items() if t == INT and v not in body.assigned]
        roll = r.random()
        if x is None:
            if roll < 0.5:
                v = body.new_var(INT)
                body.literals.append(Literal("#int(%s)" % v, "%s = 0..%d" % (v, m)))
            return
        if roll < 0.25:
            op = r.choice(["<", "<=", ">", ">=", "!=", "=="])
            other = y if y and r.random() < 0.6 else str(r.randint(0, m))
            if op == "==":
                body.fixed.update((x, other))  # eliminated like an equality
            if r.random() < 0.2 and op not in ("==",):
                # A negated comparison; clingo gets the complement.
                comp = {"<": ">=", "<=": ">", ">": "<=", ">=": "<", "!=": "=="}[op]
                body.literals.append(Literal("not %s %s %s" % (x, op, other), "%s %s %s" % (x, comp, other)))
            else:
                body.literals.append(Literal("%s %s %s" % (x, op, other)))
        elif roll < 0.4:
            z = body.new_var(INT)
            other = y if y and r.random() < 0.5 else str(r.randint(0, 2))
            body.literals.append(Literal("%s = %s + %s" % (z, x, other),
                                         "%s = %s + %s, %s <= %d" % (z, x, other, z, m)))
        elif roll < 0.52 and small:
            # "#int" with limits from the body, bound or still to be
            # computed (the body's order is shuffled); the value may be given.
            lower = r.choice(small) if r.random() < 0.6 else str(r.randint(0, 2))
            upper = r.choice(small) if r.random() < 0.6 else str(r.randint(1, m))
            if r.random() < 0.25:
                v = r.choice(small)
                clingo = "%s = %s..%s" % (v, lower, upper)
            else:
                # A limit from a derived atom can lie above maxint.
                v = body.new_var(INT)
                clingo = "%s = %s..%s, %s <= %d" % (v, lower, upper, v, m)
            body.literals.append(Literal("#int(%s,%s,%s)" % (lower, upper, v), clingo))
        elif roll < 0.6:
            z = body.new_var(INT)
            if r.random() < 0.5:
                body.literals.append(Literal("#succ(%s,%s)" % (x, z), "%s = %s + 1, %s <= %d" % (z, x, z, m)))
            else:
                body.literals.append(Literal("#prec(%s,%s)" % (x, z), "%s = %s - 1, %s > 0, %s <= %d" % (z, x, x, z, m)))
        elif roll < 0.7:
            z = body.new_var(INT)
            other = y if y and r.random() < 0.6 else str(r.randint(0, 3))
            op = r.choice(["*", "-", "#absdiff", "/", "#mod"])
            if op == "*":
                body.literals.append(Literal("%s = %s * %s" % (z, x, other),
                                             "%s = %s * %s, %s <= %d" % (z, x, other, z, m)))
            elif op == "-":
                # Kept non-negative by a comparison, so that no recursion
                # through it descends without end.
                body.literals.append(Literal("%s = %s - %s" % (z, x, other), "%s = %s - %s, %s <= %d" % (z, x, other, z, m)))
                body.literals.append(Literal("%s >= 0" % z))
            elif op == "#absdiff":
                body.literals.append(Literal("#absdiff(%s,%s,%s)" % (x, other, z), "%s = |%s - %s|, %s <= %d" % (z, x, other, z, m)))
            else:
                zeb = "%s = %s / %s" % (z, x, other) if op == "/" else "#mod(%s,%s,%s)" % (x, other, z)
                clingo = "%s = %s %s %s, %s <= %d" % (z, x, "/" if op == "/" else "\\", other, z, m)
                body.literals.append(Literal(zeb, clingo))
        elif roll < 0.8:
            # An equality with a constant on a bound variable: eliminated by
            # substitution, also into the head.
            body.literals.append(Literal("%s = %d" % (x, r.randint(0, m))))
            body.fixed.add(x)
        elif roll < 0.88:
            c = body.var(CONST)
            if c:
                body.literals.append(Literal("%s = %s" % (c, r.choice(CONSTANTS))))
        else:
            v = body.new_var(INT)
            body.literals.append(Literal("#int(%s)" % v, "%s = 0..%d" % (v, m)))

    def aggregate(self, body, lower_preds):
        """An aggregate literal over a predicate of a lower level (or one
        without atoms), maybe with a negated literal or a comparison over a
        global variable, with constant, variable or assignment guards."""
        r = self.rng
        self.aggregates += 1
        k = self.aggregates
        kind = r.choice(["count", "count", "sum", "sum", "min", "max"])
        candidates = [p for p in lower_preds if p.types and (kind == "count" or INT in p.types)]
        if not candidates:
            return
        p = r.choice(candidates)
        globals_used = set()
        value_pos = r.choice([i for i, t in enumerate(p.types) if kind == "count" or t == INT])
        terms = ["A%d" % k]
        args = []
        complete = True  # every atom of the predicate gives an element
        for i, t in enumerate(p.types):
            if i == value_pos:
                args.append("A%d" % k)
            elif r.random() < 0.35 and body.var(t):
                g = body.var(t)
                globals_used.add(g)
                args.append(g)
            elif t == TERM and r.random() < 0.25 and body.var(MIXED):
                # A function term over a global variable.
                g = body.var(MIXED)
                globals_used.add(g)
                args.append("f(%s)" % g)
            elif r.random() < 0.5:
                name = "B%d" % k
                if name in terms:
                    args.append("_")
                else:
                    terms.append(name)
                    args.append(name)
            elif t == TERM and r.random() < 0.5:
                inner = "C%d" % k
                pattern = "f(%s)" if r.random() < 0.7 else "f(f(%s))"
                args.append(pattern % inner if inner not in terms else "_")
                if inner not in terms:
                    terms.append(inner)
                complete = False
            else:
                args.append(self.value(t))
                complete = False  # a constant can leave the set empty
        conj = [self.atom(p, args)]
        extra = r.random()
        if extra < 0.3 and self.negation:
            # A negated literal over a global variable: the set is empty
            # whenever that literal is false.
            q = r.choice([x for x in self.edb + lower_preds if x.types])
            # (The reader's check of the aggregate's own conjunction takes a
            # function term over a global variable for unsafe.)
            qargs = [self.bound_argument(body, t, terms=False) for t in q.types]
            conj.append("not " + self.atom(q, qargs))
            complete = False
        elif extra < 0.55 and p.types[value_pos] == INT and self.builtins:
            bound = body.var(INT)
            op = r.choice(["<", "<=", ">", "!="])
            conj.append("A%d %s %s" % (k, op, bound if bound and r.random() < 0.6 else r.randint(0, 2)))
            complete = False
        if globals_used:
            complete = False
        inner = "#%s{%s : %s}" % (kind, ", ".join(terms), ", ".join(conj))
        negated = r.random() < 0.2
        if negated and kind in ("min", "max") and (not complete or p.empty or not p.edb):
            # zeb finds a #min or #max literal over a set it knows to be
            # empty false also when negated; clingo would call it true.
            negated = False
        guard_roll = r.random()
        guards = [v for v, t in body.bound.items() if t == INT]
        if guard_roll < 0.3 and not negated:
            z = body.new_var(INT)
            zeb = "%s = %s" % (z, inner)
            clingo = zeb
            if kind in ("min", "max"):
                # clingo's #min of an empty set is #sup; zeb's has no value.
                clingo += ", #count{%s : %s} > 0" % (", ".join(terms), ", ".join(conj))
            body.literals.append(Literal(zeb, clingo))
            body.assigned.add(z)
            return
        lower, upper, lower_strict, upper_strict = None, None, False, False
        if guard_roll < 0.55 and guards:
            v = r.choice(guards)
            if r.random() < 0.5:
                lower, lower_strict = v, r.random() < 0.6
            else:
                upper, upper_strict = v, r.random() < 0.6
            if r.random() < 0.3:
                if lower is None:
                    lower, lower_strict = str(r.randint(0, 2)), r.random() < 0.5
                else:
                    upper, upper_strict = str(r.randint(1, self.maxint)), r.random() < 0.5
        else:
            if r.random() < 0.7:
                lower, lower_strict = str(r.randint(0, 3)), r.random() < 0.5
            if lower is None or r.random() < 0.5:
                upper_strict = r.random() < 0.5
                upper = str(r.randint(1 if upper_strict else 0, self.maxint))
        text = inner
        if lower is not None:
            text = "%s %s %s" % (lower, "<" if lower_strict else "<=", text)
        if upper is not None:
            text = "%s %s %s" % (text, "<" if upper_strict else "<=", upper)
        clingo = "%s %s %s %s %s" % (lower if lower is not None else "0", "<" if lower_strict else "<=", inner,
                                     "<" if upper_strict else "<=", upper if upper is not None else "2147483647")
        if negated:
            body.literals.append(Literal("not " + text, "not " + clingo))
        else:
            body.literals.append(Literal(text, clingo))

    DOMAINS = {INT: "n", CONST: "d", TERM: "h"}

    def domain(self, body, types):
        """Literals over the facts that bind a variable of each type."""
        for t in types:
            if body.var(t) is None or self.rng.random() < 0.3:
                p = next(x for x in self.edb if x.name == self.DOMAINS[t])
                body.literals.append(Literal(self.atom(p, [body.new_var(t)])))

    def make_body(self, level, recursive_ok, aggregates=True, head_types=()):
        """A body for a statement at the given level; with aggregates it
        reads only predicates of lower levels. Bodies of rules begin, most
        of the time, with literals that bind variables for the head."""
        r = self.rng
        body = Body(self)
        use_aggregates = aggregates and r.random() < 0.45
        lower = [p for p in self.idb if p.level < level]
        same = [p for p in self.idb if p.level <= level] if recursive_ok and not use_aggregates else lower
        positives = [p for p in self.edb + same if p.types and not p.empty] or [self.edb[0]]
        if head_types and r.random() < 0.7:
            self.domain(body, head_types)
        for _ in range(r.choice([0, 1, 1, 2]) if body.literals else r.choice([1, 1, 2, 3])):
            self.positive(body, positives)
        if r.random() < 0.05:
            self.positive(body, [p for p in self.edb if p.empty])
        for _ in range(r.choice([0, 0, 1, 2, 3])):
            self.builtin(body)
        if use_aggregates:
            for _ in range(r.choice([1, 1, 2])):
                self.aggregate(body, self.edb + lower)
            if r.random() < 0.3:
                self.builtin(body)
        for _ in range(r.choice([0, 0, 1, 1, 2]) if self.negation else 0):
            self.negative(body, self.edb + same + [p for p in self.idb if p.level < level])
        if r.random() < 0.2:
            props = [p for p in same if not p.types]
            if props:
                p = r.choice(props)
                body.literals.append(Literal(("not " if r.random() < 0.5 and self.negation else "") + p.name))
        if r.random() < 0.6:
            # Any written order: a literal may come before those that bind
            # its variables.
            r.shuffle(body.literals)
        return body

    def head_atom(self, pred, body, recursive):
        args = []
        for t in pred.types:
            known = body.var(t)
            if t == TERM and not recursive and self.rng.random() < 0.4:
                inner = body.var(self.rng.choice([INT, CONST, TERM, MIXED]))
                args.append("f(%s)" % inner if inner else self.value(TERM))
            elif t == TERM and body.var(MIXED) and self.rng.random() < 0.2:
                args.append(body.var(MIXED))
            elif known and self.rng.random() < 0.85:
                args.append(known)
            else:
                args.append(self.value(t))
        return self.atom(pred, args)

    def rule(self, heads, body=None):
        level = max(p.level for p in heads)
        if body is None:
            body = self.make_body(level, True, head_types=sorted(set(t for p in heads for t in p.types)))
        self.last_body = body
        # Only rules over lower levels can build function terms in the head:
        # recursion through them would not terminate.
        recursive = any(p.name in body.preds for p in self.idb if p.level >= level)
        atoms = [self.head_atom(p, body, recursive) for p in heads]
        zeb_body = ", ".join(l.zeb for l in body.literals)
        clingo_body = ", ".join(l.clingo for l in body.literals)
        return ("%s :- %s." % (" v ".join(atoms), zeb_body), "%s :- %s." % (" ; ".join(atoms), clingo_body))

    def sibling_rule(self, pred):
        """Another rule for the predicate of the rule just made, over the same
        body in another order, maybe with one more literal, and with a head
        of its own: rules alike but for where their variables stand (inside
        function terms too), which subsumption must tell apart."""
        r = self.rng
        old = self.last_body
        body = Body(self)
        body.bound, body.assigned = dict(old.bound), set(old.assigned)
        body.preds, body.fixed = set(old.preds), set(old.fixed)
        body.literals = list(old.literals)
        if r.random() < 0.6:
            lower = [p for p in self.edb + self.idb if p.types and not p.empty and p.level < pred.level]
            self.positive(body, lower or [self.edb[0]])
        r.shuffle(body.literals)
        return self.rule([pred], body)

    def query_statement(self):
        """A query with variables over the derived predicates, in zeb's form,
        and clingo's rule that derives its answers as query/N atoms (the
        variables in the order they first appear, as zeb numbers them)."""
        r = self.rng
        body = Body(self)
        preds = [p for p in self.idb if p.types] or [p for p in self.edb if p.types and not p.empty]
        for _ in range(r.choice([1, 1, 2])):
            self.positive(body, preds)
        if self.negation and r.random() < 0.3:
            self.negative(body, self.edb + [p for p in self.idb if p.types])
        text = ", ".join(l.zeb for l in body.literals)
        names = list(dict.fromkeys(re.findall(r"\bV\d+\b", text)))
        if not names:
            return None
        return ("%s?" % text, "query(%s) :- %s." % (",".join(names), ", ".join(l.clingo for l in body.literals)))

    def disjunctive_rule(self):
        r = self.rng
        # Heads of one level: a disjunction joins its head predicates in one
        # component, and aggregates must stay below it.
        level = r.choice(self.idb).level
        preds = [p for p in self.idb if p.level == level]
        heads = [r.choice(preds) for _ in range(r.choice([2, 2, 3]))]
        text = self.rule(heads)
        # A constraint over two head atoms with the same argument.
        same = [p for p in heads if p.types == heads[0].types]
        if len(set(p.name for p in same)) >= 2 and r.random() < 0.6:
            a = same[0]
            b = next(p for p in same if p.name != a.name)
            body = Body(self)
            args = [body.new_var(t) for t in a.types]
            lits = "%s, %s" % (self.atom(a, args), self.atom(b, args))
            text = (text[0] + " :- %s." % lits, text[1] + "\n:- %s." % lits)
        return text

    def choice_rule(self):
        r = self.rng
        pred = r.choice(self.idb)
        body = self.make_body(pred.level, False, aggregates=False) if r.random() < 0.7 else Body(self)
        elements = []
        for _ in range(r.randint(1, 3)):
            if pred.types and r.random() < 0.6:
                cond = Body(self)
                cond.bound = dict(body.bound)
                domain = [p for p in self.edb if p.types == pred.types and not p.empty]
                if domain:
                    # Element variables named by position: equal elements
                    # come out as equal texts and are written once.
                    args = ["E%d" % i for i in range(len(pred.types))]
                    # Alone: an element that overlaps another one would be
                    # written twice, as two rules that ground alike.
                    elements = ["%s : %s" % (self.atom(pred, args), self.atom(domain[0], args))]
                    break
            element = self.head_atom(pred, Body(self) if elements else body, True)
            elements.append(element)
            if re.search(r"\bV\d", element):
                break  # alone, as above
        elements = list(dict.fromkeys(elements))

        def bound():
            v = body.var(INT)
            if v and r.random() < 0.3:
                return v
            return str(r.randint(0, 3))

        form = r.randint(0, 20)
        t1, t2 = bound(), bound()
        e = "{%s}" % "; ".join(elements)
        forms = ["%s" % e, "%s >= %s" % (e, t1), "%s > %s" % (e, t1), "%s <= %s" % (e, t1), "%s < %s" % (e, t1),
                 "%s = %s" % (e, t1), "%s != %s" % (e, t1), "%s >= %s" % (t1, e), "%s > %s" % (t1, e),
                 "%s <= %s" % (t1, e), "%s < %s" % (t1, e), "%s = %s" % (t1, e), "%s != %s" % (t1, e),
                 "%s <= %s <= %s" % (t1, e, t2), "%s < %s <= %s" % (t1, e, t2), "%s <= %s < %s" % (t1, e, t2),
                 "%s < %s < %s" % (t1, e, t2), "%s >= %s >= %s" % (t1, e, t2), "%s > %s >= %s" % (t1, e, t2),
                 "%s >= %s > %s" % (t1, e, t2), "%s > %s > %s" % (t1, e, t2)]
        head = forms[form]
        # Integer bounds that the reader refuses (a strict upper bound 0).
        if "0" in (t1, t2) and ("< 0" in head or "0 >" in head):
            head = forms[0]
        if body.literals:
            zeb = "%s :- %s." % (head, ", ".join(l.zeb for l in body.literals))
            clingo = "%s :- %s." % (head, ", ".join(l.clingo for l in body.literals))
        else:
            if any(v in head for v in body.bound):
                return None
            zeb = clingo = head + "."
        return zeb, clingo

    def constraint(self):
        body = self.make_body(self.rng.randint(1, 4), True)
        return (":- %s." % ", ".join(l.zeb for l in body.literals),
                ":- %s." % ", ".join(l.clingo for l in body.literals))

    def weak_constraint(self):
        r = self.rng
        body = self.make_body(r.randint(1, 4), True)
        ints = [v for v, t in body.bound.items() if t == INT]
        small = [v for v in ints if v not in body.assigned]
        weight, level = str(r.randint(0, 3)), str(r.randint(1, 2))
        if ints and r.random() < 0.6:
            x = r.choice(ints)
            if r.random() < 0.4 and self.builtins:
                # An equality binds the weight's variable to a constant.
                body.literals.append(Literal("%s = %d" % (x, r.randint(0, 2))))
            weight = x
        # Neither a weight nor a variable fixed by an equality, which may be 0.
        small = [v for v in small if v != weight and v not in body.fixed]
        if small and r.random() < 0.4 and self.builtins:
            y = r.choice(small)
            if r.random() < 0.5:
                body.literals.append(Literal("%s = %d" % (y, r.randint(1, 2))))
            else:
                body.literals.append(Literal("%s > 0" % y))
            level = y
        names = sorted(v for v in body.bound)
        zeb = ":~ %s. [%s:%s]" % (", ".join(l.zeb for l in body.literals), weight, level)
        # zeb counts every ground instance: the tuple holds all variables.
        clingo = ":~ %s. [%s@%s, w%d%s]" % (", ".join(l.clingo for l in body.literals), weight, level,
                                           self.counter, "".join("," + v for v in names))
        self.counter += 1
        return zeb, clingo


def canonical(text):
    """The statement with its variables renamed in order of appearance."""
    names = {}
    return re.sub(r"\bV\d+\b", lambda m: names.setdefault(m.group(0), "V%d" % len(names)), text)


def random_program(rng, builtins=True, query=False):
    """(zeb text, clingo text, mode): mode is "weak" for a program with weak
    constraints, "query" for one with a query, else empty."""
    return Generator(rng, builtins, query).program()


def clingo_answers(program, weak, timeout=20):
    """clingo's answer sets of a program, each its atoms sorted and joined by
    blanks, with " cost=" and the costs from the highest level down under
    weak constraints; sorted. None when clingo fails or takes too long."""
    options = ["clingo", "0", "-V0"]
    if weak:
        options += ["--opt-mode=optN", "--quiet=1"]
    try:
        run = subprocess.run(options, input=program, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    if run.returncode not in (10, 20, 30) or "error" in run.stderr:
        return None
    models = []
    for line in run.stdout.splitlines():
        if line in ("SATISFIABLE", "UNSATISFIABLE", "OPTIMUM FOUND", "UNKNOWN"):
            continue
        if line.startswith("Optimization: "):
            models[-1] += " cost=" + line[len("Optimization: "):]
            continue
        models.append(" ".join(sorted(line.replace('"', "").split())))
    return sorted(models)


def query_answers(models):
    """The answers to a query, from answer sets whose query/N atoms hold the
    query's answers: the brave ones (in some answer set) and the cautious
    ones (in all); both empty when there is no answer set."""
    sets = [set(a for a in m.split() if a.startswith("query(")) for m in models] or [set()]
    return ["brave " + " ".join(sorted(set.union(*sets))), "cautious " + " ".join(sorted(set.intersection(*sets)))]


def expected_answers(program, mode, timeout=20):
    """The corpus's answer lines for a program in clingo's language: its
    answer sets, or under a query the query's answers. None when clingo
    fails or takes too long."""
    models = clingo_answers(program, mode == "weak", timeout)
    if models is None or mode != "query":
        return models
    return query_answers(models)


def program_mode(zeb):
    """The mode of a program in zeb's language (see random_program)."""
    return "query" if zeb.rstrip().endswith("?") else "weak" if ":~" in zeb else ""


def option_set_program(name, seed, index):
    """Random program number index of one option set: the same seed gives
    the same programs."""
    return random_program(random.Random("%d/%s/%d" % (seed, name, index)), **OPTION_SETS[name][1])


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 30
    checker = None
    if len(sys.argv) > 5:
        import grounding_differential
        checker = lambda zeb, answers, options: grounding_differential.check(sys.argv[4], sys.argv[5], zeb, answers,
                                                                             options)
    with open(out, "w") as f:
        f.write("# Random non-ground programs and clingo's answer sets (optimal ones with the costs of\n"
                "# levels %d down to 1; under a query its brave and cautious answers), each with the\n"
                "# options zeb grounds it with. Written by tests/tools/make_grounding_corpus.py.\n" % LEVELS)
        for name, (options, _) in OPTION_SETS.items():
            written, index = 0, 0
            while written < count:
                zeb, clingo, mode = option_set_program(name, seed, index)
                index += 1
                answers = expected_answers(clingo, mode)
                if answers is None or len(answers) > 64:
                    continue
                if checker:
                    kind, detail = checker(zeb, answers, options)
                    if kind in ("mismatch", "duplicate"):
                        print("left out: %s\n  %s" % (detail, zeb), file=sys.stderr)
                        continue
                f.write("program " + zeb + "\n")
                if options:
                    f.write("options " + " ".join(options) + "\n")
                for a in answers:
                    f.write("answer " + a + "\n")
                f.write("end\n")
                written += 1


if __name__ == "__main__":
    main()
