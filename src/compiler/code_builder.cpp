// Code builders: construction, code emission, the constant pool and nodes.
#include "compiler/code_builder.h"

#include "compiler/script_block.h"
#include "compiler/tokens.h"
#include "errors/script_errors.h"
#include "values/string_map.h"
#include "values/variant_operators.h"
#include "vm/instruction_set.h"

#include <algorithm>
#include <bit>
#include <new>

// The code area, constant pool and position table grow geometrically (std::vector), so long
// scripts compile in linear time.
namespace {
constexpr size_t ConstantLookBack = 20; // recent constants searched for a duplicate

// `hash` is the BlockHash of b when b is a string: pooled string constants carry their hash in
// the block's hint, so most unequal texts are told apart without comparing characters.
bool SameConstant(const tZORVariant& a, const tZORVariant& b, uint32_t hash) {
    if (a.Type() != b.Type()) return false;
    if (a.IsReal())
        return std::bit_cast<uint64_t>(a.AsReal()) == std::bit_cast<uint64_t>(b.AsReal());
    if (a.IsString()) {
        const tZORStringBlock* block = a.AsStringBlock();
        if (block && block->Hint && block->Hint != hash) return false;
    }
    return ZORStrictEquals(a, b);
}
} // namespace

tZORCodeBuilder::tZORCodeBuilder(tZORCodeBuilder* parent, const char16_t* name,
                                 tZORScriptBlock* block, int32_t kind)
    : Context_(tZORObjectRef<tZORInterCodeContext>::Adopt(
          new tZORInterCodeContext(parent ? parent->Context_.Get() : nullptr, name, block, kind))),
      Parent_(parent), Block_(block) {
    // Room for a small body, so that most bodies grow their code and tables without moving.
    Code_.reserve(64);
    SourcePositions_.reserve(16);
    if (kind == kindClass) {
        const int32_t position = CurrentPosition();
        const int32_t nameIndex = AddConstant(tZORVariant(Context_->NameString()));
        EmitInstruction(position, {opConst, ZOREncodeRegister(1), ZOREncodeConstant(nameIndex)});
        EmitInstruction(position, {opAddci, ZOREncodeRegister(-1), ZOREncodeRegister(1)});
        EmitInstruction(position, {opCl, ZOREncodeRegister(1)});
        MaxRegisterCount_ = std::max(MaxRegisterCount_, 1);
        PrologueEnd_ = CodeSize();
    }
}

// ---- emission ----

int32_t tZORCodeBuilder::CurrentPosition() const {
    return Block_->CurrentPosition();
}

void tZORCodeBuilder::ReportError(const tZORMessageEntry& message) {
    Block_->ReportError(message);
}

void tZORCodeBuilder::ThrowOutOfMemory() const {
    ZORThrowScriptError(ZORFormatMessage(ZORInsufficientMem), Block_, CurrentPosition());
}

void tZORCodeBuilder::Emit(int32_t word, int32_t position) {
    try {
        if (position != -1 && position != LastSourcePosition_) {
            SourcePositions_.push_back({CodeSize(), position});
            LastSourcePosition_ = position;
        }
        Code_.push_back(word);
    } catch (const std::bad_alloc&) {
        ThrowOutOfMemory();
    }
}

void tZORCodeBuilder::EmitInstruction(int32_t position, std::initializer_list<int32_t> words) {
    for (int32_t word : words)
        Emit(word, position);
}

int32_t tZORCodeBuilder::EmitJump(int32_t opcode, int32_t position) {
    const int32_t at = CodeSize();
    EmitInstruction(position, {opcode, 0});
    JumpList_.push_back(at);
    return at;
}

void tZORCodeBuilder::FixJump(int32_t jumpPosition, int32_t target) {
    ZOR_ASSERT(jumpPosition >= 0 && jumpPosition + 1 < CodeSize(), "a fixed jump is in the code");
    ZOR_ASSERT(Code_[jumpPosition] == opJmp || Code_[jumpPosition] == opJf ||
                   Code_[jumpPosition] == opJnf || Code_[jumpPosition] == opEntry,
               "only a jump is fixed");
    ZOR_ASSERT(target >= 0 && target <= CodeSize(), "a jump reaches a position of its code");
    Code_[jumpPosition + 1] = target - jumpPosition;
}

int32_t tZORCodeBuilder::AddConstant(const tZORVariant& value) {
    const size_t count = BuildConstants_.size();
    const size_t first = count > ConstantLookBack ? count - ConstantLookBack : 0;
    const uint32_t hash = value.IsString() ? value.ToString().Hash() : 0;
    for (size_t i = count; i > first; --i)
        if (SameConstant(BuildConstants_[i - 1], value, hash)) return static_cast<int32_t>(i - 1);
    try {
        if (value.IsString())
            BuildConstants_.emplace_back(ZORInternString(value.ToString()));
        else
            BuildConstants_.push_back(value);
    } catch (const std::bad_alloc&) {
        ThrowOutOfMemory();
    }
    return static_cast<int32_t>(count);
}

// ---- nodes ----

tZORCodeNode* tZORCodeBuilder::MakeLeaf(int32_t kind) {
    return &NodePool_.emplace_back(kind, CurrentPosition());
}

tZORCodeNode* tZORCodeBuilder::MakeLeaf(int32_t kind, const tZORVariant& value) {
    tZORCodeNode* node = MakeLeaf(kind);
    node->Value() = value;
    return node;
}

tZORCodeNode* tZORCodeBuilder::MakeConstant(const tZORVariant& value) {
    return MakeLeaf(tkConstant, value);
}

tZORCodeNode* tZORCodeBuilder::MakeNode(int32_t kind, tZORCodeNode* a, tZORCodeNode* b) {
    const int32_t operands = b ? 2 : 1;
    if (a && a->Kind() == tkConstant && (!b || b->Kind() == tkConstant) &&
        ZORIsFoldableKind(kind, operands)) {
        // The operand nodes are used by nothing else: their values go, so that folding a long
        // chain of strings holds the growing result only once and extends it in place.
        tZORCodeNode* folded = MakeConstant(tZORVariant());
        folded->Value() = std::move(a->Value());
        a->Value().Clear();
        try {
            ZORFoldConstant(kind, folded->Value(), b ? &b->Value() : nullptr);
        } catch (const eZORVariantError& error) {
            // The text does not compile: the error names the folded expression's place.
            ZORThrowCompileError(error.Message, Block_, folded->Position(), error.Identifier);
        }
        if (b) b->Value().Clear();
        return folded;
    }
    tZORCodeNode* node = MakeLeaf(kind);
    node->AddOperand(a);
    if (b) node->AddOperand(b);
    return node;
}

tZORCodeNode* tZORCodeBuilder::MakeNode(int32_t kind, tZORCodeNode* a, tZORCodeNode* b,
                                        tZORCodeNode* c) {
    tZORCodeNode* node = MakeLeaf(kind);
    node->AddOperand(a);
    node->AddOperand(b);
    node->AddOperand(c);
    return node;
}

tZORCodeNode* tZORCodeBuilder::PopLiteral() {
    tZORCodeNode* literal = LiteralStack_.back();
    LiteralStack_.pop_back();
    return literal;
}
