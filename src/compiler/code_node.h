// Expression-tree nodes built by the parser's actions, and the constant folding of their operators.
#pragma once

#include <zor2/variant.h>

#include <cstdint>
#include <vector>

// One node of an expression tree. Its kind is a token code or a node-only kind (tokens.h); it
// owns its value (constants, identifier and pattern texts) but not its operands: every node of a
// context lives in that context's node pool until the context is committed.
class tZORCodeNode {
public:
    tZORCodeNode(int32_t kind, int32_t position) : Kind_(kind), Position_(position) {}
    tZORCodeNode(const tZORCodeNode&) = delete;
    tZORCodeNode& operator=(const tZORCodeNode&) = delete;

    int32_t Kind() const { return Kind_; }
    // The parser turns a call node (310) into a "new" node (300).
    void SetKind(int32_t kind) { Kind_ = kind; }
    // Source position at which the node was made.
    int32_t Position() const { return Position_; }

    int32_t OperandCount() const { return static_cast<int32_t>(Operands_.size()); }
    // Operand i, or null when there is none (an operand may also be null itself).
    tZORCodeNode* Operand(int32_t i) const { return i < OperandCount() ? Operands_[i] : nullptr; }
    void AddOperand(tZORCodeNode* operand) { Operands_.push_back(operand); }

    const tZORVariant& Value() const { return Value_; }
    tZORVariant& Value() { return Value_; }

private:
    int32_t Kind_;
    int32_t Position_;
    std::vector<tZORCodeNode*> Operands_;
    tZORVariant Value_;
};

// The nodes down the left side of a chain such as "a + b + c" (left operands while inChain(kind)
// holds), outermost first. The last one's first operand is the chain's leftmost operand. Chains
// are generated in a loop over it, so their length costs no native stack.
template <class P> std::vector<tZORCodeNode*> ZORLeftSpine(tZORCodeNode* node, P inChain) {
    std::vector<tZORCodeNode*> spine;
    for (; node && inChain(node->Kind()); node = node->Operand(0))
        spine.push_back(node);
    return spine;
}

// Whether the kind is one of the comparisons "!=", "==", "!==", "===", "<", ">", "<=", ">=".
bool ZORIsComparisonKind(int32_t kind);

// Whether a node of this kind with constant operands is computed at compile time.
bool ZORIsFoldableKind(int32_t kind, int32_t operandCount);

// Computes a foldable operator on constant operands with the runtime's own operators: `a`
// becomes the result (b is null for one-operand kinds). Integer division or remainder by zero
// throws the runtime's ZORDivideByZero error.
void ZORFoldConstant(int32_t kind, tZORVariant& a, const tZORVariant* b);
