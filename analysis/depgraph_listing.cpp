// The --depgraph listing: the non-ground graphs of the program and the
// ground graphs of the ground program, each with its nodes, adjacency
// matrix and components.
#include "analysis/depgraph_listing.h"

#include <iostream>
#include <sstream>
#include <string>

#include "analysis/depgraph.h"
#include "analysis/gdg.h"
#include "core/print.h"
#include "core/store.h"

namespace zeb {

namespace {

const char* truth(bool b) { return b ? "true" : "false"; }

// The rule and constraint lines of one component, each indented by three
// spaces.
template <class Graph, class AppendRule, class AppendConstraint>
void appendStatements(std::string& out, const Graph& g, unsigned c, AppendRule appendRule,
                      AppendConstraint appendConstraint) {
    // The list holds exit and recursive rules together; the split between them is not shown in the
    // listing.
    for (const auto* r : g.componentRules[c].rules) {
        out += "   ";
        appendRule(out, *r);
        out += '\n';
    }
    // The constraint lists are optional: a graph built with DG_SKIP_CONSTRAINT_COMPONENTS has
    // none, and reading them unchecked would be undefined.
    if (g.componentConstraints)
        for (const auto& k : (*g.componentConstraints)[c]) {
            out += "   ";
            appendConstraint(out, k);
            out += '\n';
        }
}

// The lines both graphs share; `node` writes one node's text, `statements`
// writes the rule and constraint lines of one component.
template <class WriteNode, class WriteComponentNode, class WriteStatements>
void printGraph(std::string& out, const GRAPH_CORE& g, size_t nodeCount, WriteNode node,
                WriteComponentNode componentNode, WriteStatements statements) {
    // The atom count is the number of node slots. Gaps are included, so it can exceed the number
    // of atoms printed on the node line.
    out += "DEPGRAPH: (" + std::to_string(nodeCount) + " atoms, " + std::to_string(g.componentCount()) +
           " components)\n";
    // The same switch decides the flags printed per component further down, so the summary and the
    // component lines always speak of the same properties.
    if (!g.negationAndDisjunction) {
        out += "DEPGRAPH::isCyclic() : ";
        out += truth(g.isCyclic());
        out += "\nDEPGRAPH::isHCF() : ";
        out += truth(g.isHCF());
        out += "\nDEPGRAPH::isStronglyHCF() : ";
        out += truth(g.isStronglyHCF());
        out += '\n';
    }
    out += '\n';
    // `node` answers false for a gap and writes nothing, so no stray blank appears for it.
    for (size_t i = 0; i < nodeCount; ++i)
        if (node(out, i)) out += ' ';
    out += '\n';
    printAdjacencyLists(out, g.adjacency);
    out += '\n';
    // Stands before the loop because the loop reads `notStratified`, `disjunctive` and `cyclic` by
    // component number.
    g.computeComponentFlags();
    for (unsigned c = 0; c < g.componentCount(); ++c) {
        // Components are printed from 1 but indexed from 0, so component 0 appears as COMPONENT 1.
        out += "COMPONENT " + std::to_string(c + 1) + ":";
        if (g.negationAndDisjunction) {
            out += g.notStratified[c] ? "  not stratified" : "  stratified";
            out += g.disjunctive[c] ? "  disjunctive" : "  not disjunctive";
        } else {
            const bool hcf = g.isComponentHCF(c);
            out += hcf ? "  hcf" : "  not hcf";
            // Strongly hcf takes both hcf and the absence of a cycle; an hcf component with its
            // cyclic flag set reads "hcf  not strongly hcf".
            out += hcf && !g.cyclic[c] ? "  strongly hcf" : "  not strongly hcf";
            out += g.isComponentCyclic(c) ? "  cyclic" : "  acyclic";
        }
        out += "\n   { ";
        const std::span<const unsigned> members = g.components[c];
        for (size_t k = 0; k < members.size(); ++k) {
            if (k) out += " , ";
            componentNode(out, members[k]);
        }
        out += " }\n";
        statements(out, c);
    }
}

}  // namespace

void printAdjacencyLists(std::string& out, const ADJACENCY& adjacency) {
    const size_t n = adjacency.size();
    // One row of counters serves all nodes. It must be all zero at the start of each row.
    std::vector<unsigned> counts(n, 0);
    for (size_t i = 0; i < n; ++i) {
        // Repeated edges add up: with 3 nodes and successors {1, 1}, the row is "0 2 0 ". Every
        // successor must be below n.
        for (unsigned j : adjacency[i]) ++counts[j];
        for (size_t j = 0; j < n; ++j) {
            out += std::to_string(counts[j]);
            out += ' ';
        }
        out += '\n';
        // Clears only the entries this row touched, which costs the length of the successor list
        // instead of another pass over all n.
        for (unsigned j : adjacency[i]) counts[j] = 0;
    }
}

// The text is built in a string and written in one go; the callbacks supply what differs from the
// ground graph.
void DEPGRAPH::print(std::ostream& os) const {
    std::string out;
    printGraph(
        out, *this, nodes.size(),
        [this](std::string& o, size_t i) {
            if (!nodes[i]) return false;
            appendAtom(o, *nodes[i]);
            return true;
        },
        [this](std::string& o, unsigned node) {
            // With predicate nodes, a member stands for the whole predicate, so its bare name is
            // printed. The representative atom would show the arguments of just one occurrence.
            // The node line above prints that atom in either case.
            if (predicateNodes)
                o += PREDICATE_TABLE.name(node);
            else
                appendAtom(o, *nodes[node]);
        },
        [this](std::string& o, unsigned c) {
            appendStatements(
                o, *this, c, [](std::string& t, const RULE& r) { appendRule(t, r); },
                [](std::string& t, const CONSTRAINT& k) { appendConstraint(t, k); });
        });
    os << out;
}

void GDG::print(std::ostream& os) const {
    std::string out;
    printGraph(
        out, *this, nodes.size(),
        [this](std::string& o, size_t i) {
            if (!nodes[i]) return false;
            // The slot index itself is the ground atom's id; the entry in `nodes` only tells
            // whether the atom is in the graph.
            appendGroundAtom(o, static_cast<uint32_t>(i));
            return true;
        },
        [](std::string& o, unsigned node) { appendGroundAtom(o, node); },
        [this](std::string& o, unsigned c) {
            appendStatements(
                o, *this, c, [](std::string& t, const GROUND_RULE& r) { appendGroundRule(t, r); },
                [](std::string& t, const GROUND_CONSTRAINT& k) {
                    // Written piece by piece from the body's literals: two literals a and b give
                    // ":- a, b."
                    t += ":- ";
                    appendGroundLiterals(t, k.body.literals, ", ");
                    t += '.';
                });
        });
    os << out;
}

// The non-ground graphs keep pointers into `programRules`, so that vector must not change between
// building and printing them.
void printDepGraphs() {
    // No graph here is built with DG_SKIP_CONSTRAINT_COMPONENTS, so the non-ground listings also
    // show the constraints of each component.
    DEPGRAPH with(programRules, programConstraints, DG_PREDICATE_NODES | DG_WITH_NEGATION_AND_DISJUNCTION);
    DEPGRAPH without(programRules, programConstraints, DG_PREDICATE_NODES | DG_ORDER_BY_NEGATION);
    GDG groundWith(groundRules, groundConstraints, DG_WITH_NEGATION_AND_DISJUNCTION);
    GDG groundWithout(groundRules, groundConstraints, 0);
    // All four listings are gathered first and reach standard output in a single write at the end.
    std::ostringstream os;
    os << "The nonground DG without negation and disjunction uses Velora's ordering.\n";
    os << "DG with negations and disjunctions:\n\n";
    with.print(os);
    os << "\n\nDG without negations and disjunctions:\n\n";
    without.print(os);
    os << "\n\nGDG with negations and disjunctions:\n\n";
    groundWith.print(os);
    os << "\n\nGDG without negations and disjunctions:\n\n";
    groundWithout.print(os);
    os << "\n\n";
    std::cout << os.str();
}

}  // namespace zeb
