// A code context: one compiled body (script, function, property, accessor, class) as the
// executor runs it and as scripts see it.
#pragma once

#include "objects/custom_object.h"
#include "values/memory_meter.h"
#include "values/string_block.h"
#include "vm/class_initializer.h"
#include "vm/code_storage.h"
#include "vm/execution_form.h"
#include "vm/field_constructor.h"
#include "vm/instruction_set.h"
#include "vm/member_cache_table.h"
#include "vm/run_limits.h"

#include <zor2/exceptions.h>
#include <zor2/variant.h>

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

class tZORScriptBlock;

enum tZORContextKind : int32_t {
    kindTopLevel = 0,
    kindFunction = 1,
    kindFunctionExpression = 2,
    kindProperty = 3,
    kindPropertySetter = 4,
    kindPropertyGetter = 5,
    kindClass = 6,
    kindSuperClassGetter = 7,
};

class tZORInterCodeContext;

// How many code contexts have ended on this thread; a call site's remembered callee holds while
// it is unchanged (see tZORMemberCache).
inline constinit thread_local uint64_t ZORCodeContextsEnded = 0;
// The contexts of a script block in creation order, linked through the contexts themselves, so
// that none needs a list node of its own; a context leaves it in constant time.
class tZORContextList {
public:
    class tIterator {
    public:
        explicit tIterator(tZORInterCodeContext* at) : At_(at) {}
        tZORInterCodeContext* operator*() const { return At_; }
        inline tIterator& operator++();
        bool operator!=(const tIterator& other) const { return At_ != other.At_; }

    private:
        tZORInterCodeContext* At_;
    };

    tIterator begin() const { return tIterator(First_); }
    tIterator end() const { return tIterator(nullptr); }
    size_t size() const { return Count_; }
    inline void Append(tZORInterCodeContext* context);
    inline void Remove(tZORInterCodeContext* context);

private:
    tZORInterCodeContext* First_ = nullptr;
    tZORInterCodeContext* Last_ = nullptr;
    size_t Count_ = 0;
};

// What the builder hands over at commit: the finished code and everything a run needs of it.
struct tZORCompiledCode {
    tZORCodeStorage Storage; // code, data area and positions
    int32_t MaxRegisterCount = 0;
    int32_t MaxVariableCount = 0;
    int32_t VariableReserveCount = 0;
    int32_t ParameterCount = 0;
    int32_t UnnamedRestCount = 0;
    int32_t RestParameterIndex = -1;
    bool LooksUpNames = false; // some instruction reads the this-then-global lookup register
};

// A compiled body. The builder (compiler/code_builder.h) makes it when its text begins and
// hands it the code at commit (Install); from then on it is code, data area, frame sizes,
// positions and links, and answers as a script value through the dispatch operations.
class tZORInterCodeContext final : public tZORCustomObject {
public:
    // Appends itself to the block's contexts. Every kind other than the top level holds a use
    // count of the block.
    tZORInterCodeContext(tZORInterCodeContext* parent, const char16_t* name, tZORScriptBlock* block,
                         int32_t kind);
    tZORInterCodeContext(const tZORInterCodeContext&) = delete;
    tZORInterCodeContext& operator=(const tZORInterCodeContext&) = delete;

    // ---- dispatch: how the compiled body answers as a script value (code_object.cpp) ----
    tZORResult FuncCall(uint32_t flags, const char16_t* membername, uint32_t* hint,
                        tZORVariant* result, int32_t numparams, tZORVariant** param,
                        iZORDispatch2* objthis) override;
    tZORResult MemberGet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                         tZORVariant* result, iZORDispatch2* objthis) override;
    tZORResult MemberSet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                         const tZORVariant* param, iZORDispatch2* objthis) override;
    tZORResult MemberSetByBlock(uint32_t flags, tZORStringBlock* name, const tZORVariant* param,
                                iZORDispatch2* objthis) override;
    tZORResult MemberDelete(uint32_t flags, const char16_t* membername, uint32_t* hint,
                            iZORDispatch2* objthis) override;
    tZORResult MemberInvalidate(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                iZORDispatch2* objthis) override;
    tZORResult MemberIsValid(uint32_t flags, const char16_t* membername, uint32_t* hint,
                             iZORDispatch2* objthis) override;
    tZORResult CreateInstance(uint32_t flags, const char16_t* membername, uint32_t* hint,
                              iZORDispatch2** result, int32_t numparams, tZORVariant** param,
                              iZORDispatch2* objthis) override;
    tZORResult InstanceOfTest(uint32_t flags, const char16_t* membername, uint32_t* hint,
                              const char16_t* classname, iZORDispatch2* objthis) override;
    tZORResult MemberOperate(uint32_t flags, const char16_t* membername, uint32_t* hint,
                             tZORVariant* result, const tZORVariant* param,
                             iZORDispatch2* objthis) override;
    void Finalize() override;
    // The context when calling the object runs a function body and nothing else: a live
    // function or function expression. A call site may then run the body itself
    // (ZORExecuteBody from position 0) instead of calling FuncCall.
    static tZORInterCodeContext* AsCallableFunction(iZORDispatch2* object) {
        if (!object || &typeid(*object) != &typeid(tZORInterCodeContext)) return nullptr;
        auto* context = static_cast<tZORInterCodeContext*>(object);
        const bool function =
            context->Kind_ == kindFunction || context->Kind_ == kindFunctionExpression;
        return function && !context->IsInvalidated() ? context : nullptr;
    }
    // AsCallableFunction for a call site that remembers the callee it found last.
    static tZORInterCodeContext* AsCallableFunction(iZORDispatch2* object, tZORMemberCache& site) {
        if (object == site.Callee && site.CalleeEpoch == ZORCodeContextsEnded) {
            auto* context = static_cast<tZORInterCodeContext*>(object);
            return context->IsInvalidated() ? nullptr : context;
        }
        tZORInterCodeContext* const function = AsCallableFunction(object);
        if (function) {
            site.Callee = function;
            site.CalleeEpoch = ZORCodeContextsEnded;
        }
        return function;
    }
    // Copies the class body's non-static members into target, bound to it (or has target share
    // them, see tZORSharedMembers).
    void RegisterObjectMember(iZORDispatch2* target);
    // A class's constructor when it is a live script function among the class's own members
    // (one not bound to another object); else null, and `new` finds it by name (a constructor
    // of a super class, for one). Found once and kept while the class's members stay as they
    // are.
    tZORInterCodeContext* Constructor() {
        tInstancing* const instancing = Instancing_.get();
        if (!instancing || instancing->ConstructorVersion != MembersVersion())
            return RefreshConstructor();
        tZORInterCodeContext* const constructor = instancing->Constructor;
        return constructor && !constructor->IsInvalidated() ? constructor : nullptr;
    }

    // ---- links the builder makes ----
    // Takes the finished code (commit), before it first runs.
    void Install(tZORCompiledCode&& compiled) {
        ZOR_ASSERT(!Executable_, "code is installed before it runs");
        Compiled_ = std::move(compiled);
    }
    // Holds a counted reference to a setter or getter of this property (by the accessor's
    // kind), in place of an earlier one.
    void AttachAccessor(tZORInterCodeContext* accessor);
    // Holds a counted reference to the super-class getter of this class.
    void AttachSuperClassGetter(tZORInterCodeContext* getter);
    // Of a super-class getter, with its code: where each super-class expression starts.
    void SetSuperClassGetterPositions(std::vector<int32_t>&& positions) {
        Links().SuperClassGetterPositions = std::move(positions);
    }

    // Keeps invalidation from calling the finalize method: the code of a failed compilation
    // must never run (after a syntax error it may hold unfinished jumps).
    void DisableFinalizeCall() { SetCallFinalize(false); }

    // Releases the accessors, the super-class getter, the code, data area and position table,
    // leaves the block's list of contexts and gives back the block's count. Runs once; the
    // destructor and invalidation call it.
    void ReleaseRunTimeParts();

    // ---- run-time view ----
    int32_t Kind() const { return Kind_; }
    const char16_t* Name() const { return Name_.IsEmpty() ? nullptr : Name_.Text(); }
    // The name as a shared string (the constants naming the context use the same block).
    const tZORStringRef& NameString() const { return Name_; }
    tZORInterCodeContext* Parent() const { return Parent_; }
    tZORScriptBlock* Block() const { return Block_; }
    // The code as it was compiled (for the disassembler).
    std::vector<int32_t> CompiledCode() const;
    int32_t CodeSize() const { return Compiled_.Storage.CodeSize(); }
    const tZORVariant* DataArea() const { return Compiled_.Storage.DataArea(); }
    // The code as the executor runs it (see execution_form.h) and, from then on, the member
    // caches; made on first use, when the code no longer changes (code runs only once committed).
    // The code itself becomes that form.
    const int32_t* ExecutionCode() {
        if (__builtin_expect(!Executable_, 0)) PrepareExecution();
        return Compiled_.Storage.Code();
    }
    // The member-lookup caches of the member instructions; each instruction's are there from
    // its second run on (see ZORPlacesCachesAtSecondRun), or from the first where they do not
    // wait.
    tZORMemberCacheTable* MemberCaches() { return &MemberCaches_; }
    // Of a marked instruction about to run for the first time: gives it its opcode back and lends
    // it the caches `pair` (two) until EndFirstRun, which marks it to place caches of its own at
    // its next run.
    void StartFirstRun(int32_t position, tZORMemberCache* pair);
    void EndFirstRun(int32_t position) noexcept;
    // Of a marked instruction that has run once: gives it its caches and its opcode back.
    void PlaceMemberCaches(int32_t position);
    int32_t DataCount() const { return Compiled_.Storage.DataCount(); }
    int32_t MaxRegisterCount() const { return Compiled_.MaxRegisterCount; }
    int32_t MaxVariableCount() const { return Compiled_.MaxVariableCount; }
    int32_t VariableReserveCount() const { return Compiled_.VariableReserveCount; }
    // Local variable number i lives in register -(i + offset + 1): 2 (this and the this-proxy
    // come first), 0 in a property.
    int32_t VariableRegisterOffset() const { return Kind_ == kindProperty ? 0 : 2; }
    int32_t ParameterCount() const { return Compiled_.ParameterCount; }
    int32_t UnnamedRestCount() const { return Compiled_.UnnamedRestCount; }
    int32_t RestParameterIndex() const { return Compiled_.RestParameterIndex; }
    // Whether the code looks a bare name up in this and then the global object (through %-2).
    bool LooksUpNames() const { return Compiled_.LooksUpNames; }
    // In a super-class getter: where the code of each super-class expression starts.
    const std::vector<int32_t>& SuperClassGetterPositions() const;
    tZORInterCodeContext* PropertySetter() const {
        return Links_ ? Links_->PropertySetter : nullptr;
    }
    tZORInterCodeContext* PropertyGetter() const {
        return Links_ ? Links_->PropertyGetter : nullptr;
    }
    tZORInterCodeContext* SuperClassGetter() const {
        return Links_ ? Links_->SuperClassGetter : nullptr;
    }

    // The display name of the kind: "function", "class", ...
    const char16_t* GetDisplayName() const;
    // Source position of a code position; -1 when the table is empty.
    int32_t CodeToSourcePosition(int32_t codePosition) const;
    // "(function) name"; accessors show their property's name.
    tZORStringRef DescribeBriefly() const;
    // "test code(3)[(function) f]"
    tZORStringRef DescribePosition(int32_t codePosition) const;
    // The error frame of a code position: this context's name, the block's name and the line.
    tZORErrorFrame DescribeFrame(int32_t codePosition) const;

private:
    ~tZORInterCodeContext() override;

    // Runs operation(superClassObject, thisContext) over the super classes, last declared
    // first, until one answers something other than ZOR_ERR_NO_MEMBER.
    template <class F> tZORResult SearchSuperClasses(iZORDispatch2* objthis, F&& operation);
    // Makes the execution form and the member caches that do not wait.
    void PrepareExecution();
    // The constructor (see Constructor) as the members now hold it.
    tZORInterCodeContext* FindConstructor();
    // Finds it and keeps it, when the class keeps anything.
    tZORInterCodeContext* RefreshConstructor();
    // Forgets what is kept of the members (the members shared with instances, the
    // constructor) before and after a change of them: the class then never holds a value
    // it has let go of.
    class tMemberChange;

    tZORCompiledCode Compiled_;
    bool Executable_ = false;   // the code is the execution form
    bool MadeInstance_ = false; // a class that has made an instance
    int32_t Kind_;
    // What the execution form made invalid, when it made anything invalid.
    std::unique_ptr<tZORInvalidatedWords> Invalidated_;
    tZORMemberCacheTable MemberCaches_;

    // identity and links
    tZORStringRef Name_; // interned; its hint finds the constructor of a class
    tZORInterCodeContext* Parent_;
    tZORScriptBlock* Block_;
    // the block's list of contexts
    friend class tZORContextList;
    tZORInterCodeContext* PreviousInBlock_ = nullptr;
    tZORInterCodeContext* NextInBlock_ = nullptr;
    // What few contexts have (properties, classes with super classes, their getters), kept
    // apart so that every other context is smaller.
    struct tLinks {
        tZORInterCodeContext* PropertySetter = nullptr;   // counted
        tZORInterCodeContext* PropertyGetter = nullptr;   // counted
        tZORInterCodeContext* SuperClassGetter = nullptr; // counted
        std::vector<int32_t> SuperClassGetterPositions;
    };
    tLinks& Links() {
        if (!Links_) Links_ = std::make_unique<tLinks>();
        return *Links_;
    }
    std::unique_ptr<tLinks> Links_;

    // Kept of a class's members from its second instance on (one made once keeps nothing):
    // what its instances share, and its constructor.
    struct tInstancing {
        explicit tInstancing(const tZORInterCodeContext& context) : Initializer(context) {}
        tZORSharedMembersRef Members;
        tZORInterCodeContext* Constructor = nullptr; // held by the member it was found in
        uint64_t ConstructorVersion = 0;             // the members' version it was found at
        tZORClassInitializer Initializer;            // the code does not change
        tZORFieldConstructor ConstructorStores;      // of Constructor, found with it
    };
    std::unique_ptr<tInstancing> Instancing_;
    // At a class's instance without the record: none at the first, made at the second.
    [[gnu::noinline]] tInstancing* StartInstancing();
    // What `new` does in place of running the class body, when it may (in a run, from the
    // class's second instance on); else null.
    tZORClassInitializer* Initializer() {
        tInstancing* const instancing = Instancing_.get();
        return instancing && instancing->Initializer.Applies() && ZORChargedLimits
                   ? &instancing->Initializer
                   : nullptr;
    }
};

tZORContextList::tIterator& tZORContextList::tIterator::operator++() {
    At_ = At_->NextInBlock_;
    return *this;
}

void tZORContextList::Append(tZORInterCodeContext* context) {
    context->PreviousInBlock_ = Last_;
    context->NextInBlock_ = nullptr;
    (Last_ ? Last_->NextInBlock_ : First_) = context;
    Last_ = context;
    ++Count_;
}

void tZORContextList::Remove(tZORInterCodeContext* context) {
    (context->PreviousInBlock_ ? context->PreviousInBlock_->NextInBlock_ : First_) =
        context->NextInBlock_;
    (context->NextInBlock_ ? context->NextInBlock_->PreviousInBlock_ : Last_) =
        context->PreviousInBlock_;
    context->PreviousInBlock_ = context->NextInBlock_ = nullptr;
    --Count_;
}
