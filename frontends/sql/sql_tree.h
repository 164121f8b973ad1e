// The trees that the SQL parser builds for select items and WHERE
// conditions, and the bindings of attributes to rule variables.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zeb {

enum SSC_OperatorCode : int32_t {
    SSC_EQUAL = 0,
    SSC_OR = 6,
    SSC_AND = 7,
    SSC_NOT = 8,
    SSC_PLUS = 9,
    SSC_MINUS = 10,
    SSC_TIMES = 11,
    SSC_DIVIDE = 12,
    SSC_NEGATE = 13,
};

class SSC_Node {
public:
    enum Kind : int32_t { REL_SPEC = 0, OPERATOR = 1 };

    explicit SSC_Node(int32_t k) : kind(k) {}
    // Turns the node, standing as a select item, into a binding of the
    // current block's select list; ends the run when it cannot.
    virtual void resolveSelectItem() = 0;
    virtual ~SSC_Node() = default;

    const int32_t kind;
};

// A column reference: correlation "" when unqualified, "*" for the select
// list "*" (whose attribute is empty).
class SSC_RelSpec : public SSC_Node {
public:
    SSC_RelSpec(std::string c, std::string a)
        : SSC_Node(REL_SPEC), correlation(std::move(c)), attribute(std::move(a)) {}
    void resolveSelectItem() override;

    std::string correlation;
    std::string attribute;
};

class SSC_Operator : public SSC_Node {
public:
    explicit SSC_Operator(int32_t code) : SSC_Node(OPERATOR), op(code) {}
    void resolveSelectItem() override;

    int32_t op;
};

// A node with up to two operands; an empty tree (no node) stands for an
// absent WHERE part. A chain of operators (a long sum, a long WHERE part) is
// as deep as it is long, so it is taken apart without recursion.
struct SSC_Tree {
    std::unique_ptr<SSC_Node> node;
    std::unique_ptr<SSC_Tree> left;
    std::unique_ptr<SSC_Tree> right;

    SSC_Tree() = default;
    SSC_Tree(SSC_Tree&&) noexcept = default;
    SSC_Tree& operator=(SSC_Tree&&) noexcept;
    ~SSC_Tree();

    bool empty() const { return node == nullptr; }
    static SSC_Tree columnReference(std::string correlation, std::string attribute);
    static SSC_Tree operation(int32_t op, SSC_Tree leftOperand);
    static SSC_Tree operation(int32_t op, SSC_Tree leftOperand, SSC_Tree rightOperand);
};

// A select list as it waits for its block's FROM list, which comes after it
// and decides what the items mean. A list of a million items must not cost a
// tree node each: an item is two numbers, the correlation and attribute
// names interned per list, or the mark of an expression (which the
// translation refuses when the block ends).
class SSC_SelectList {
public:
    struct Item {
        uint32_t correlation;
        uint32_t attribute;
        bool isExpression() const { return correlation == EXPRESSION; }
    };
    static constexpr uint32_t EXPRESSION = ~0u;

    // Adds a select item: a column reference keeps its two names, any other
    // tree only its place.
    void add(const SSC_Tree& item);
    void addColumn(const std::string& correlation, const std::string& attribute);
    const std::vector<Item>& items() const;
    const std::string& name(uint32_t number) const { return data_->names[number]; }
    size_t size() const { return data_ ? data_->items.size() : 0; }
    // Gives the memory back once the items are resolved.
    void release() { data_.reset(); }

private:
    // Behind one pointer, so that the parser moves a list at the cost of a
    // pointer while it grows.
    struct Data {
        std::vector<Item> items;
        std::vector<std::string> names;
        std::unordered_map<std::string, uint32_t> numbers;  // only looked up, never walked
    };
    Data& data();
    uint32_t intern(const std::string& name);

    std::unique_ptr<Data> data_;
};

// The value bound to one attribute of one correlation: a rule variable or a
// constant text.
struct SSC_Binding {
    uint32_t variable = 0;
    std::string constant;
    bool isVariable = true;

    static SSC_Binding ofVariable(uint32_t n) { return {n, {}, true}; }
    void assign(const SSC_Binding& other) { *this = other; }
};

// correlation -> attribute -> binding, both in byte order of the names.
// Bindings never move while the map grows, so pointers to them stay valid.
class SSC_BindingMap {
public:
    using Attributes = std::map<std::string, SSC_Binding>;

    // The binding of the pair, or null.
    SSC_Binding* find(const std::string& correlation, const std::string& attribute);
    // Stores a copy for an unbound pair; merges with the stored one otherwise.
    void bind(const std::string& correlation, const std::string& attribute, const SSC_Binding& binding);
    // Makes the bindings equal (this the left operand of "=", other the
    // right one) and every binding that shared a replaced variable follows.
    void merge(SSC_Binding& self, const SSC_Binding& other);
    // Every binding of variable n becomes a copy of binding.
    void replaceVariable(uint32_t n, const SSC_Binding& binding);
    // Ends the run: two different constants were equated.
    [[noreturn]] static void refuseConflictingConstants();
    void clear() { map_.clear(); }
    // The binding of the pair: a variable as "X" and its number, a constant
    // as its text; an unbound pair uses up the next fresh variable name.
    void printBinding(std::ostream& os, const std::string& correlation, const std::string& attribute);
    const std::map<std::string, Attributes>& correlations() const { return map_; }

private:
    friend class SSC_MergeBatch;
    std::map<std::string, Attributes> map_;
};

// Merges many pairs of bindings of one map, with the result of merging them
// one by one (SSC_BindingMap::merge) in time about linear in their number:
// the bindings that share a variable form a class in a union-find forest,
// each class carries the value its bindings will have, and the bindings
// take their values when the batch is finished. Until then the map must
// not be read for values.
class SSC_MergeBatch {
public:
    explicit SSC_MergeBatch(SSC_BindingMap& map) : map_(map) {}
    // self is the binding of the left operand of "=", other that of the
    // right one; two different constants end the run.
    void merge(const SSC_Binding& self, const SSC_Binding& other);
    // Writes every binding's value.
    void finish();

private:
    // A class: its root (the variable number it was first known by) and,
    // at a root, the value of the class.
    struct Class {
        uint32_t parent;
        SSC_Binding value;
    };
    // The root of the class of a binding's variable (as the binding still
    // holds it), made when first asked.
    uint32_t rootOf(uint32_t variable);
    const SSC_Binding& valueOf(const SSC_Binding& b);

    SSC_BindingMap& map_;
    std::unordered_map<uint32_t, Class> classes_;  // only looked up, never walked
};

// A prefix and a counter: prefix0, prefix1, ...
struct SSC_NameCounter {
    std::string prefix;
    uint32_t next = 0;

    std::string freshName() { return prefix + std::to_string(next++); }
    uint32_t freshNumber() { return next++; }
};

}  // namespace zeb
