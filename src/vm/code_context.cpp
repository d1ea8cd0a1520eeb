// Code contexts: construction, links to accessors and getters, release, and position queries.
#include "vm/code_context.h"

#include "compiler/script_block.h"
#include "values/string_map.h"

#include <algorithm>

namespace {
// Member-table size by kind: functions and properties hold few members, classes many.
int HashBitsOf(int32_t kind) {
    if (kind == kindFunction || kind == kindFunctionExpression || kind == kindProperty) return 1;
    // Kinds numbered past the last enumerator also get the class size; the top level, accessors
    // and super-class getters fall through to 0.
    if (kind == kindClass || kind > kindSuperClassGetter) return 3;
    return 0;
}

// Holds a counted reference in a slot, in place of the one it held.
void HoldIn(tZORInterCodeContext*& slot, tZORInterCodeContext* context) {
    // Counted before the old one is released: if both are the same context, its count cannot reach
    // zero in between.
    context->AddRef();
    if (slot) slot->Release();
    slot = context;
}
} // namespace

tZORInterCodeContext::tZORInterCodeContext(tZORInterCodeContext* parent, const char16_t* name,
                                           tZORScriptBlock* block, int32_t kind)
    : tZORCustomObject(HashBitsOf(kind)), Kind_(kind), Parent_(parent), Block_(block) {
    // Without a name Name_ stays empty, which Name() reports as null.
    if (name) Name_ = ZORInternString(tZORStringRef(name));
    if (kind == kindProperty) SetActsAsProperty();
    // A class's finalize member is for its instances: the class object never calls it.
    if (kind == kindClass) DisableFinalizeCall();
    Block_->AddContext(this);
    // Code begun after a compile error may stay unfinished; see tZORScriptBlock::ReportError.
    if (Block_->ErrorCount() != 0) DisableFinalizeCall();
    // ReleaseRunTimeParts gives this count back under the same condition; the two tests must stay
    // alike or the block's count goes wrong.
    if (Kind_ != kindTopLevel) Block_->AddRef();
}

tZORInterCodeContext::~tZORInterCodeContext() {
    // Makes every callee remembered by AsCallableFunction on this thread stale, since a later
    // context could be created at the address of this one.
    ++ZORCodeContextsEnded;
    ReleaseRunTimeParts();
}

// The accessor's kind picks the slot, and any kind other than a setter lands in the getter slot. A
// second setter replaces and releases the first.
void tZORInterCodeContext::AttachAccessor(tZORInterCodeContext* accessor) {
    tLinks& links = Links();
    HoldIn(accessor->Kind() == kindPropertySetter ? links.PropertySetter : links.PropertyGetter,
           accessor);
}

void tZORInterCodeContext::AttachSuperClassGetter(tZORInterCodeContext* getter) {
    HoldIn(Links().SuperClassGetter, getter);
}

const std::vector<int32_t>& tZORInterCodeContext::SuperClassGetterPositions() const {
    // Lets a context without links answer by reference, without allocating a record just to be
    // asked.
    static const std::vector<int32_t> none;
    return Links_ ? Links_->SuperClassGetterPositions : none;
}

// Held contexts and constants go first and the block's count last: a context released here
// may be the last holder of the block.
void tZORInterCodeContext::ReleaseRunTimeParts() {
    // A null Block_ marks the parts as already released, so the destructor does nothing more here
    // after an invalidation.
    if (!Block_) return;
    // Taken out first: releasing a held context may come back here.
    if (const std::unique_ptr<tLinks> links = std::move(Links_)) {
        for (tZORInterCodeContext* held :
             {links->PropertySetter, links->PropertyGetter, links->SuperClassGetter})
            if (held) held->Release();
    }
    Compiled_ = tZORCompiledCode();
    Executable_ = false;
    Invalidated_.reset();
    MemberCaches_.Clear();
    // The local copy outlives the cleared member. Leaving the list has to come before Release,
    // which may end the block.
    tZORScriptBlock* block = Block_;
    Block_ = nullptr;
    block->RemoveContext(this);
    if (Kind_ != kindTopLevel) block->Release();
}

void tZORInterCodeContext::PrepareExecution() {
    // The code is rewritten in place, so Invalidated_ has to be kept: CompiledCode needs it to
    // give back the words as compiled.
    Invalidated_ = ZORMakeExecutionForm(Compiled_.Storage.Code(), CodeSize(), DataArea(),
                                        DataCount(), MemberCaches_);
    Executable_ = true;
}

// A marked word is its opcode plus a mark, and the mark tells how far the instruction has come.
// Opcode 5 starts as ZORFirstRunMark + 5, is 5 during its first run, becomes ZORSecondRunMark + 5
// in EndFirstRun, and is 5 for good after PlaceMemberCaches.
void tZORInterCodeContext::StartFirstRun(int32_t position, tZORMemberCache* pair) {
    int32_t& word = Compiled_.Storage.Code()[position];
    ZOR_ASSERT(word >= ZORFirstRunMark && word < ZORSecondRunMark, "the instruction is marked");
    MemberCaches_.Lend(position, CodeSize(), pair);
    word -= ZORFirstRunMark;
}

// Expects the bare opcode that StartFirstRun left; a second call would add the mark twice. The
// lent caches are taken back here, so nothing may use them for this position afterwards.
void tZORInterCodeContext::EndFirstRun(int32_t position) noexcept {
    Compiled_.Storage.Code()[position] += ZORSecondRunMark;
    MemberCaches_.Unlend(position);
}

void tZORInterCodeContext::PlaceMemberCaches(int32_t position) {
    int32_t& word = Compiled_.Storage.Code()[position];
    ZOR_ASSERT(word >= ZORSecondRunMark && word < ZORExecutionWordCount, "the instruction ran");
    // Placed while the word still carries its mark, so the bare opcode returns only once the
    // instruction has caches of its own.
    MemberCaches_.Place(position, CodeSize());
    word -= ZORSecondRunMark;
}

// Answers the same before and after the first execution, which lets tZORClassInitializer read a
// class that has already run. The result is a copy, so changing it does not affect the running
// code.
std::vector<int32_t> tZORInterCodeContext::CompiledCode() const {
    const int32_t* const code = Compiled_.Storage.Code();
    if (Executable_) return ZORCompiledCode(code, CodeSize(), Invalidated_.get());
    return std::vector<int32_t>(code, code + CodeSize());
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

int32_t tZORInterCodeContext::CodeToSourcePosition(int32_t codePosition) const {
    // There is no code before Install or after the parts are released, and then no position can be
    // found.
    if (!Compiled_.Storage.Code()) return -1;
    return ZORPositionTable::SourcePositionAt(Compiled_.Storage.PositionTable(), codePosition);
}

tZORStringRef tZORInterCodeContext::DescribeBriefly() const {
    tZORStringRef text(u"(");
    text.Append(GetDisplayName());
    text.Append(u")");
    const char16_t* name = Name();
    // The getter of a property `size` reads "(property getter) size"; an accessor without a parent
    // shows only its kind.
    if (Kind_ == kindPropertySetter || Kind_ == kindPropertyGetter)
        name = Parent_ ? Parent_->Name() : nullptr;
    if (name) {
        text.Append(u" ");
        text.Append(name);
    }
    return text;
}

tZORErrorFrame tZORInterCodeContext::DescribeFrame(int32_t codePosition) const {
    const char16_t* name = Name();
    if (Kind_ == kindPropertySetter || Kind_ == kindPropertyGetter)
        name = Parent_ ? Parent_->Name() : nullptr;
    // Needs a context that still has its block. The block's line number is raised by one for the
    // frame, so 2 is reported as 3, and a missing name becomes an empty string.
    return {name ? name : u"", Block_->SourceName(),
            Block_->GetLineNumber(CodeToSourcePosition(codePosition)) + 1};
}

tZORStringRef tZORInterCodeContext::DescribePosition(int32_t codePosition) const {
    // The code position is first turned into a source position, because the block knows only its
    // text and not the compiled code.
    tZORStringRef text = Block_->DescribeLine(CodeToSourcePosition(codePosition));
    text.Append(u"[");
    text.Append(DescribeBriefly().Text());
    text.Append(u"]");
    return text;
}
