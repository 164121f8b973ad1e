// Tree nodes and attribute bindings of the SQL front-end.
#include "frontends/sql/sql_tree.h"

#include <iostream>
#include <utility>

#include "core/errors.h"

namespace zeb {

// Frees a tree without recursion: while the top node has a left operand,
// the tree is rotated to the right around it; a top node without one is
// freed (its right operand, now detached, becomes the top). Every node is
// freed with no operands left, so no destructor goes deeper than one level.
static void dismantle(std::unique_ptr<SSC_Tree> top) {
    while (top) {
        if (top->left) {
            // For ((a + b) + c) the outer plus has the inner plus on its left; the rotation makes
            // the inner one the top, with a on its left and the outer plus, now over b and c, on
            // its right. Each rotation adds one node to the right-hand chain and none leaves it
            // except by being freed, so the loop ends after at most one rotation per node.
            std::unique_ptr<SSC_Tree> left = std::move(top->left);
            top->left = std::move(left->right);
            left->right = std::move(top);
            top = std::move(left);
        } else {
            std::unique_ptr<SSC_Tree> right = std::move(top->right);
            top = std::move(right);
        }
    }
}

SSC_Tree::~SSC_Tree() {
    // The operands are moved out before the members are destroyed; left in place, they would
    // destroy each other one call deeper per level.
    dismantle(std::move(left));
    dismantle(std::move(right));
}

SSC_Tree& SSC_Tree::operator=(SSC_Tree&& other) noexcept {
    // other may lie inside this tree: its parts are taken out first.
    std::unique_ptr<SSC_Node> n = std::move(other.node);
    std::unique_ptr<SSC_Tree> l = std::move(other.left);
    std::unique_ptr<SSC_Tree> r = std::move(other.right);
    // If other lies in one of these operands, it is freed here, while its parts live on in the
    // locals. Assigning a tree to itself also works: its parts go out and come back.
    dismantle(std::move(left));
    dismantle(std::move(right));
    node = std::move(n);
    left = std::move(l);
    right = std::move(r);
    return *this;
}

SSC_Tree SSC_Tree::columnReference(std::string correlation, std::string attribute) {
    SSC_Tree t;
    t.node = std::make_unique<SSC_RelSpec>(std::move(correlation), std::move(attribute));
    return t;
}

SSC_Tree SSC_Tree::operation(int32_t op, SSC_Tree leftOperand) {
    SSC_Tree t;
    t.node = std::make_unique<SSC_Operator>(op);
    t.left = std::make_unique<SSC_Tree>(std::move(leftOperand));
    return t;
}

SSC_Tree SSC_Tree::operation(int32_t op, SSC_Tree leftOperand, SSC_Tree rightOperand) {
    SSC_Tree t = operation(op, std::move(leftOperand));
    t.right = std::make_unique<SSC_Tree>(std::move(rightOperand));
    return t;
}

// The storage is made on first use. After release() the next item starts a new one, with names
// numbered from 0 again.
SSC_SelectList::Data& SSC_SelectList::data() {
    if (!data_) data_ = std::make_unique<Data>();
    return *data_;
}

const std::vector<SSC_SelectList::Item>& SSC_SelectList::items() const {
    static const std::vector<Item> none;
    return data_ ? data_->items : none;
}

void SSC_SelectList::add(const SSC_Tree& item) {
    // An empty tree has no node to look at and is stored as an expression as well.
    if (!item.empty() && item.node->kind == SSC_Node::REL_SPEC) {
        const auto& column = static_cast<const SSC_RelSpec&>(*item.node);
        addColumn(column.correlation, column.attribute);
        return;
    }
    data().items.push_back(Item{EXPRESSION, EXPRESSION});
}

void SSC_SelectList::addColumn(const std::string& correlation, const std::string& attribute) {
    // For t.a and then t.b the names t, a and b get the numbers 0, 1 and 2, and the items are {0,
    // 1} and {0, 2}.
    const uint32_t c = intern(correlation);
    data().items.push_back(Item{c, intern(attribute)});
}

uint32_t SSC_SelectList::intern(const std::string& name) {
    Data& d = data();
    // A new name gets the index it is about to take in names, so numbers and names must grow
    // together; a known name keeps its number.
    auto [it, inserted] = d.numbers.try_emplace(name, static_cast<uint32_t>(d.names.size()));
    if (inserted) d.names.push_back(name);
    return it->second;
}

SSC_Binding* SSC_BindingMap::find(const std::string& correlation, const std::string& attribute) {
    auto c = map_.find(correlation);
    if (c == map_.end()) return nullptr;
    auto a = c->second.find(attribute);
    return a == c->second.end() ? nullptr : &a->second;
}

void SSC_BindingMap::bind(const std::string& correlation, const std::string& attribute,
                          const SSC_Binding& binding) {
    if (SSC_Binding* stored = find(correlation, attribute)) {
        merge(*stored, binding);
        return;
    }
    map_[correlation][attribute].assign(binding);
}

void SSC_BindingMap::replaceVariable(uint32_t n, const SSC_Binding& binding) {
    const SSC_Binding copy = binding;  // binding may itself be stored here
    for (auto& [correlation, attributes] : map_)
        for (auto& [attribute, stored] : attributes)
            if (stored.isVariable && stored.variable == n) stored.assign(copy);
}

void SSC_BindingMap::merge(SSC_Binding& self, const SSC_Binding& other) {
    if (self.isVariable && other.isVariable) {
        if (self.variable == other.variable) return;
        // The old number is saved before self changes, since replaceVariable needs it to find the
        // other bindings that share it.
        const uint32_t former = self.variable;
        self.variable = other.variable;
        replaceVariable(former, other);
        return;
    }
    if (self.isVariable || other.isVariable) {
        // The side of the constant does not matter: X4 = 'a' and 'a' = X4 both turn every stored
        // X4 into 'a'.
        const SSC_Binding constant = self.isVariable ? other : self;
        const uint32_t former = self.isVariable ? self.variable : other.variable;
        replaceVariable(former, constant);
        return;
    }
    if (self.constant == other.constant) return;
    refuseConflictingConstants();
}

void SSC_BindingMap::refuseConflictingConstants() {
    std::cerr << "In statement ending at line " << currentLine << ":\n"
              << "Error: One condition will always be false.\n"
              << "         The query will always be empty.\n"
              << "Error: Cannot handle this yet." << std::endl;
    exitProcess(3);
}

uint32_t SSC_MergeBatch::rootOf(uint32_t variable) {
    // A variable seen for the first time is a class of its own, with itself as the value.
    auto it = classes_.try_emplace(variable, Class{variable, SSC_Binding::ofVariable(variable)}).first;
    uint32_t root = variable;
    while (classes_.at(root).parent != root) root = classes_.at(root).parent;
    // Path compression: every class on the way points at the root.
    while (it->second.parent != root) {
        // The old parent is read before it is overwritten, or the rest of the path would be lost.
        // With 1 under 2 under 5, asking for 1 returns 5 and hangs 1 directly under 5.
        const uint32_t next = it->second.parent;
        it->second.parent = root;
        it = classes_.find(next);
    }
    return root;
}

const SSC_Binding& SSC_MergeBatch::valueOf(const SSC_Binding& b) {
    return b.isVariable ? classes_.at(rootOf(b.variable)).value : b;
}

void SSC_MergeBatch::merge(const SSC_Binding& self, const SSC_Binding& other) {
    const SSC_Binding left = valueOf(self);
    const SSC_Binding right = valueOf(other);
    if (left.isVariable && right.isVariable) {
        // The class of self joins the class of other and takes its variable.
        const uint32_t from = rootOf(self.variable);
        const uint32_t to = rootOf(other.variable);
        // Only the value at the root counts, so the variable of the right operand wins, as in the
        // one-by-one merge. Classes are joined only while both values are variables; one that has
        // a constant is never hung under another.
        if (from != to) classes_.at(from).parent = to;
        return;
    }
    if (left.isVariable) {
        classes_.at(rootOf(self.variable)).value = right;
        return;
    }
    if (right.isVariable) {
        // After X1 = X2 and 'a' = X2 the root 2 holds 'a', and finish() writes 'a' to the bindings
        // of X1 too, though only X2 was named here.
        classes_.at(rootOf(other.variable)).value = left;
        return;
    }
    if (left.constant != right.constant) SSC_BindingMap::refuseConflictingConstants();
}

void SSC_MergeBatch::finish() {
    // A variable that took part in no merge has no class, and its bindings stay as they are.
    for (auto& [correlation, attributes] : map_.map_)
        for (auto& [attribute, stored] : attributes)
            if (stored.isVariable && classes_.count(stored.variable)) stored.assign(valueOf(stored));
}

}  // namespace zeb
