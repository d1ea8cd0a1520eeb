// Code contexts: construction, code emission, the constant pool, nodes and position queries.
#include "compiler/inter_code_context.h"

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

// Member-table size by kind: functions and properties hold few members, classes many.
int HashBitsOf(int32_t kind) {
    // The kinds that match neither test, which are the top level, the two accessors and the
    // super-class getter, get 0.
    if (kind == kindFunction || kind == kindFunctionExpression || kind == kindProperty) return 1;
    if (kind == kindClass || kind > kindSuperClassGetter) return 3;
    return 0;
}

// `hash` is the BlockHash of b when b is a string: pooled string constants carry their hash in
// the block's hint, so most unequal texts are told apart without comparing characters.
bool SameConstant(const tZORVariant& a, const tZORVariant& b, uint32_t hash) {
    if (a.Type() != b.Type()) return false;
    // Reals are compared by bit pattern, so 0.0 and -0.0 stay separate constants, while a NaN can
    // share the entry of a NaN with the same bits.
    if (a.IsReal())
        return std::bit_cast<uint64_t>(a.AsReal()) == std::bit_cast<uint64_t>(b.AsReal());
    if (a.IsString()) {
        const tZORStringBlock* block = a.AsStringBlock();
        // A null block or a zero hint proves nothing about the text, so those cases go on to the
        // full comparison.
        if (block && block->Hint && block->Hint != hash) return false;
    }
    return ZORStrictEquals(a, b);
}
} // namespace

tZORInterCodeContext::tZORInterCodeContext(tZORInterCodeContext* parent, const char16_t* name,
                                           tZORScriptBlock* block, int32_t kind)
    : tZORCustomObject(HashBitsOf(kind)), VariableRegisterOffset_(kind == kindProperty ? 0 : 2),
      Parent_(parent), Block_(block), Kind_(kind) {
    if (name) Name_ = name;
    // The entry is kept because ReleaseRunTimeParts hands it back to RemoveContext.
    BlockEntry_ = Block_->AddContext(this);
    // Code begun after a compile error may stay unfinished; see tZORScriptBlock::ReportError.
    if (Block_->ErrorCount() != 0) DisableFinalizeCall();
    // Paired with the Release at the end of ReleaseRunTimeParts, which tests the same kind; change
    // both together.
    if (Kind_ != kindTopLevel) Block_->AddRef();
    // The class prologue loads the class name into register 1, applies opAddci to this (register
    // -1) with it, and clears the register.
    if (Kind_ == kindClass) {
        const int32_t position = CurrentPosition();
        const int32_t nameIndex = AddConstant(tZORVariant(tZORStringRef(name)));
        EmitInstruction(position, {opConst, ZOREncodeRegister(1), ZOREncodeConstant(nameIndex)});
        EmitInstruction(position, {opAddci, ZOREncodeRegister(-1), ZOREncodeRegister(1)});
        EmitInstruction(position, {opCl, ZOREncodeRegister(1)});
        MaxRegisterCount_ = std::max(MaxRegisterCount_, 1);
        // Commit inserts the hoisted code at this position, so for a class it runs after the
        // prologue. For the other kinds the value stays 0 and hoisted code goes to the very start.
        PrologueEnd_ = CodeSize();
    }
}

tZORInterCodeContext::~tZORInterCodeContext() {
    ReleaseRunTimeParts();
}

// Held contexts and constants go first and the block's count last: a context released here
// may be the last holder of the block.
void tZORInterCodeContext::ReleaseRunTimeParts() {
    // A null Block_ marks a context that has already let go of its parts, so the destructor may
    // follow an earlier call without releasing anything twice.
    if (!Block_) return;
    for (tZORInterCodeContext** held : {&PropertySetter_, &PropertyGetter_, &SuperClassGetter_}) {
        // The link is cleared before the release, so code reached from Release no longer finds the
        // context here.
        if (tZORInterCodeContext* context = *held) {
            *held = nullptr;
            context->Release();
        }
    }
    // Swapping with an empty temporary gives the memory back at once, which clear() would not do.
    std::vector<tZORVariant>().swap(DataArea_);
    std::vector<tZORVariant>().swap(BuildConstants_);
    std::vector<int32_t>().swap(Code_);
    std::vector<int32_t>().swap(ExecutionCode_);
    std::vector<tZORMemberCache>().swap(MemberCaches_);
    std::vector<tZORSourcePosition>().swap(SourcePositions_);
    // The pointer is copied because the member is cleared first. RemoveContext has to come before
    // Release, which may end the block's life, and nothing touches the block afterwards.
    tZORScriptBlock* block = Block_;
    Block_ = nullptr;
    block->RemoveContext(BlockEntry_);
    if (Kind_ != kindTopLevel) block->Release();
}

// ---- emission ----

int32_t tZORInterCodeContext::CurrentPosition() const {
    return Block_->CurrentPosition();
}

void tZORInterCodeContext::ReportError(const tZORMessageEntry& message) {
    Block_->ReportError(message);
}

void tZORInterCodeContext::ThrowOutOfMemory() const {
    ZORThrowScriptError(ZORFormatMessage(ZORInsufficientMem), Block_, CurrentPosition());
}

void tZORInterCodeContext::Emit(int32_t word, int32_t position) {
    try {
        // Consecutive words from one source position share a single table entry: a three-word
        // instruction at position 40 adds one entry, at its first word. Position -1 adds none, so
        // those words fall under the entry before them.
        if (position != -1 && position != LastSourcePosition_) {
            SourcePositions_.push_back({CodeSize(), position});
            LastSourcePosition_ = position;
            // Makes the next CodeToSourcePosition sort the table before it searches.
            SourcePositionsSorted_ = false;
        }
        Code_.push_back(word);
    } catch (const std::bad_alloc&) {
        ThrowOutOfMemory();
    }
}

void tZORInterCodeContext::EmitInstruction(int32_t position, std::initializer_list<int32_t> words) {
    for (int32_t word : words)
        Emit(word, position);
}

// The offset word stays 0 until FixJump fills it. Recording the position in JumpList_ is what lets
// InsertCode and ThreadJumps adjust the jump later; a jump emitted any other way would keep a
// stale offset.
int32_t tZORInterCodeContext::EmitJump(int32_t opcode, int32_t position) {
    const int32_t at = CodeSize();
    EmitInstruction(position, {opcode, 0});
    JumpList_.push_back(at);
    return at;
}

// Offsets count from the jump's opcode word: a jump at 10 with target 25 stores 15 in word 11. The
// target may equal CodeSize(), which means the instruction emitted next.
void tZORInterCodeContext::FixJump(int32_t jumpPosition, int32_t target) {
    ZOR_ASSERT(jumpPosition >= 0 && jumpPosition + 1 < CodeSize(), "a fixed jump is in the code");
    ZOR_ASSERT(Code_[jumpPosition] == opJmp || Code_[jumpPosition] == opJf ||
                   Code_[jumpPosition] == opJnf || Code_[jumpPosition] == opEntry,
               "only a jump is fixed");
    ZOR_ASSERT(target >= 0 && target <= CodeSize(), "a jump reaches a position of its code");
    Code_[jumpPosition + 1] = target - jumpPosition;
}

int32_t tZORInterCodeContext::AddConstant(const tZORVariant& value) {
    const size_t count = BuildConstants_.size();
    // With 50 constants the search runs from index 49 down to 30. An equal constant further back
    // is missed and added again, so equal values may have different indexes.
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
    // The count was taken before the append, so it is the index of the new constant.
    return static_cast<int32_t>(count);
}

// ---- nodes ----

tZORCodeNode* tZORInterCodeContext::MakeLeaf(int32_t kind) {
    // The node keeps the position reached at its creation; code generated from it later is
    // attributed to that place.
    return &NodePool_.emplace_back(kind, CurrentPosition());
}

tZORCodeNode* tZORInterCodeContext::MakeLeaf(int32_t kind, const tZORVariant& value) {
    tZORCodeNode* node = MakeLeaf(kind);
    node->Value() = value;
    return node;
}

tZORCodeNode* tZORInterCodeContext::MakeConstant(const tZORVariant& value) {
    return MakeLeaf(tkConstant, value);
}

tZORCodeNode* tZORInterCodeContext::MakeNode(int32_t kind, tZORCodeNode* a, tZORCodeNode* b) {
    const int32_t operands = b ? 2 : 1;
    // One non-constant operand, or a kind that does not fold, leaves an ordinary node whose code
    // is generated later.
    if (a && a->Kind() == tkConstant && (!b || b->Kind() == tkConstant) &&
        ZORIsFoldableKind(kind, operands)) {
        // The operand nodes are used by nothing else: their values go, so that folding a long
        // chain of strings holds the growing result only once and extends it in place.
        tZORCodeNode* folded = MakeConstant(tZORVariant());
        folded->Value() = std::move(a->Value());
        a->Value().Clear();
        // The left value was moved into the result node and is changed there in place; a null
        // second operand marks a one-operand kind.
        ZORFoldConstant(kind, folded->Value(), b ? &b->Value() : nullptr);
        if (b) b->Value().Clear();
        return folded;
    }
    tZORCodeNode* node = MakeLeaf(kind);
    node->AddOperand(a);
    if (b) node->AddOperand(b);
    return node;
}

tZORCodeNode* tZORInterCodeContext::MakeNode(int32_t kind, tZORCodeNode* a, tZORCodeNode* b,
                                             tZORCodeNode* c) {
    tZORCodeNode* node = MakeLeaf(kind);
    node->AddOperand(a);
    node->AddOperand(b);
    node->AddOperand(c);
    return node;
}

// The stack must not be empty: each PopLiteral needs an earlier PushLiteral.
tZORCodeNode* tZORInterCodeContext::PopLiteral() {
    tZORCodeNode* literal = LiteralStack_.back();
    LiteralStack_.pop_back();
    return literal;
}

// ---- queries ----

const char16_t* tZORInterCodeContext::GetDisplayName() const {
    switch (Kind_) {
    case kindTopLevel: return u"top level script";
    case kindFunction: return u"function";
    case kindFunctionExpression: return u"function expression";
    case kindProperty: return u"property";
    case kindPropertySetter: return u"property setter";
    case kindPropertyGetter: return u"property getter";
    case kindClass: return u"class";
    case kindSuperClassGetter: return u"super class getter proxy";
    default: return u"unknown";
    }
}

// Finds the last entry that starts at or before the code position. With entries 0 to 10 and 5 to
// 30, code positions 4, 5 and 7 give 10, 30 and 30. A position before the first entry gets that
// first entry's source position.
int32_t tZORInterCodeContext::CodeToSourcePosition(int32_t codePosition) {
    if (SourcePositions_.empty()) return -1;
    if (!SourcePositionsSorted_) {
        // The stable sort keeps entries of equal code position in their stored order, and the
        // search then picks the last of them.
        std::stable_sort(SourcePositions_.begin(), SourcePositions_.end(),
                         [](const tZORSourcePosition& a, const tZORSourcePosition& b) {
                             return a.CodePosition < b.CodePosition;
                         });
        SourcePositionsSorted_ = true;
    }
    auto after = std::upper_bound(
        SourcePositions_.begin(), SourcePositions_.end(), codePosition,
        [](int32_t code, const tZORSourcePosition& entry) { return code < entry.CodePosition; });
    if (after == SourcePositions_.begin()) return SourcePositions_.front().SourcePosition;
    return (after - 1)->SourcePosition;
}

tZORStringRef tZORInterCodeContext::DescribeBriefly() const {
    tZORStringRef text(u"(");
    text.Append(GetDisplayName());
    text.Append(u")");
    const char16_t* name = Name();
    // An accessor is shown under the name of its parent, the property. Without a name the text is
    // just the kind, as in "(function)".
    if (Kind_ == kindPropertySetter || Kind_ == kindPropertyGetter)
        name = Parent_ ? Parent_->Name() : nullptr;
    if (name) {
        text.Append(u" ");
        text.Append(name);
    }
    return text;
}

tZORErrorFrame tZORInterCodeContext::DescribeFrame(int32_t codePosition) {
    const char16_t* name = Name();
    if (Kind_ == kindPropertySetter || Kind_ == kindPropertyGetter)
        name = Parent_ ? Parent_->Name() : nullptr;
    // A missing name becomes empty text, so the frame gets no null pointer.
    return {name ? name : u"", Block_->SourceName(),
            Block_->GetLineNumber(CodeToSourcePosition(codePosition)) + 1};
}

tZORStringRef tZORInterCodeContext::DescribePosition(int32_t codePosition) {
    tZORStringRef text = Block_->DescribeLine(CodeToSourcePosition(codePosition));
    text.Append(u"[");
    text.Append(DescribeBriefly().Text());
    text.Append(u"]");
    return text;
}
