// A code context as a script value: calling functions, reading and writing properties through
// their accessors, creating class instances, instance tests, and member lookups that fall back
// to a class's super classes.
#include "compiler/script_block.h"
#include "vm/code_context.h"
#include "vm/executor.h"

#include <zor2/exceptions.h>

#include "objects/text_equals.h"

namespace {

// "Function", "Property" and "Class": the class names a code context answers by its kind.
bool KindHasClassName(int32_t kind, const char16_t* classname) {
    auto is = [&](const char16_t* name) { return ZORTextEquals(classname, name); };
    switch (kind) {
    case kindFunction:
    case kindFunctionExpression: return is(u"Function");
    case kindProperty: return is(u"Property");
    case kindClass: return is(u"Class");
    // The remaining kinds, such as a top level or a super class getter, have no class name here,
    // so the instance test goes on to the base class.
    default: return false;
    }
}

// The first flags of a write or operate on a class with super classes: without creation unless
// the access is direct.
uint32_t FlagsBeforeCreation(uint32_t flags) {
    // Dropping the create flag makes a write to a missing member answer "no member" instead of
    // adding it at once, which gives the super classes their turn. With create alone the result is
    // 0; with create and direct both bits stay.
    return flags & ZOR_MF_DIRECT ? flags : flags & ~ZOR_MF_CREATE;
}

// Copies each enumerated member into the target, bound to it.
class tZORMemberCopier final : public tZORDispatch {
public:
    explicit tZORMemberCopier(iZORDispatch2* target) : Target_(target) {}

    // Arguments: name, flags, value.
    tZORResult FuncCall(uint32_t, const char16_t* membername, uint32_t*, tZORVariant* result,
                        int32_t numparams, tZORVariant** param, iZORDispatch2*) override {
        // The copier is itself the callback, so it is called without a member name. The three
        // arguments it reads below must be there before param[2] is touched.
        if (membername || numparams < 3) return ZOR_ERR_BAD_ARGUMENT;
        const uint32_t memberFlags = static_cast<uint32_t>(param[1]->ToInteger());
        // Static members stay with the class. They are skipped but still answer 1 below, exactly
        // like the copied ones.
        if (!(memberFlags & ZOR_MF_STATIC)) {
            tZORVariant value(*param[2]);
            // Only this local copy is rebound to the target; the enumerated value the class holds
            // keeps its own binding.
            if (value.IsObject()) value.SetClosureThis(Target_);
            const uint32_t flags = memberFlags | ZOR_MF_CREATE | ZOR_MF_DIRECT;
            const tZORStringRef name = param[0]->ToString();
            // A target may refuse the write by block, as a code context does, and then gets the
            // same write by text and hint. Any other answer ends the attempt, so a member is not
            // written twice.
            if (Target_->MemberSetByBlock(flags, name.Block(), &value, Target_) ==
                ZOR_ERR_UNSUPPORTED)
                (void)Target_->MemberSet(flags, name.Text(), name.HintSlot(), &value, Target_);
        }
        if (result) *result = int64_t{1};
        return ZOR_OK;
    }

private:
    // Borrowed, not owned: the caller keeps the target alive for as long as the copier is in use.
    iZORDispatch2* Target_;
};

} // namespace

// Scope guard for anything that may change the members. It empties the instancing record on entry,
// so script code run during the change can't use old copies, and again on exit, because that same
// code may have created an instance and filled the record anew. Declare it before the change and
// keep it in scope until the change is done.
class tZORInterCodeContext::tMemberChange {
public:
    explicit tMemberChange(tZORInterCodeContext& context) : Context_(context) { Forget(); }
    ~tMemberChange() { Forget(); }
    tMemberChange(const tMemberChange&) = delete;
    tMemberChange& operator=(const tMemberChange&) = delete;

private:
    // Empties the record but keeps the object and its initializer, so the next instance fills it
    // again. Before a record exists there is nothing to forget.
    void Forget() {
        if (tInstancing* instancing = Context_.Instancing_.get()) {
            instancing->Members.Reset();
            instancing->Constructor = nullptr;
            instancing->ConstructorVersion = 0;
            instancing->ConstructorStores = tZORFieldConstructor();
        }
    }
    // The context must outlive the guard, whose destructor still reaches into it.
    tZORInterCodeContext& Context_;
};

// Runs the operation on each super class in turn until one answers something other than "no
// member"; errors count as answers and end the search too. A context that is not a class, or has
// no getter, answers "no member" at once, so callers can use this as a plain fallback.
template <class F>
tZORResult tZORInterCodeContext::SearchSuperClasses(iZORDispatch2* objthis, F&& operation) {
    tZORInterCodeContext* getter = Kind() == kindClass ? SuperClassGetter() : nullptr;
    if (!getter) return ZOR_ERR_NO_MEMBER;
    // One getter context holds the code for all the super classes, with one start position for
    // each. Walking the positions backwards gives the last one precedence: with starts 0, 12 and
    // 30 the order is 30, 12, 0.
    const std::vector<int32_t>& starts = getter->SuperClassGetterPositions();
    for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
        tZORVariant superClass;
        // The super class is evaluated by running script code on every search, so a lookup here
        // can have side effects and can throw.
        ZORExecuteBody(*getter, nullptr, nullptr, 0, &superClass, *start);
        // This refers into superClass, which therefore has to stay unchanged until the operation
        // has returned.
        const tZORObjectClosure& closure = superClass.ClosureValue();
        // A null super class stops the search with an exception; it is not passed over in favour
        // of the next one.
        if (!closure.Object) ZORThrowError(ZORNullAccess);
        const tZORResult answer = operation(closure.Object, closure.ChooseThis(objthis));
        if (answer != ZOR_ERR_NO_MEMBER) return answer;
    }
    return ZOR_ERR_NO_MEMBER;
}

// With a name, the call goes to a member, first of this context and then of its super classes.
// Without one, the context itself is run in the way its kind asks for.
tZORResult tZORInterCodeContext::FuncCall(uint32_t flags, const char16_t* membername,
                                          uint32_t* hint, tZORVariant* result, int32_t numparams,
                                          tZORVariant** param, iZORDispatch2* objthis) {
    if (IsInvalidated()) return ZOR_ERR_DEAD_OBJECT;
    if (membername) {
        const tZORResult own =
            tZORCustomObject::FuncCall(flags, membername, hint, result, numparams, param, objthis);
        // An error from the context's own member is final. Only "no member" may reach the super
        // classes, otherwise a failing method would be followed by an inherited one.
        if (own != ZOR_ERR_NO_MEMBER) return own;
        return SearchSuperClasses(objthis, [&](iZORDispatch2* object, iZORDispatch2* self) {
            return object->FuncCall(flags, membername, hint, result, numparams, param, self);
        });
    }
    switch (Kind()) {
    case kindProperty: return ZOR_ERR_WRONG_KIND;
    // Calling a super class getter succeeds without running it and leaves result untouched; its
    // code is run from chosen start positions by SearchSuperClasses.
    case kindSuperClassGetter: return ZOR_OK;
    case kindTopLevel:
        // Top level code gets no arguments, even if the caller passed some, and falls back to the
        // block's global object when no this is given.
        ZORExecuteBody(*this, objthis ? objthis : Block()->GlobalObject(), nullptr, 0, result, 0);
        return ZOR_OK;
    // A class called this way runs its body on objthis and creates no instance; that is the work
    // of CreateInstance.
    default: ZORExecuteBody(*this, objthis, param, numparams, result, 0); return ZOR_OK;
    }
}

tZORResult tZORInterCodeContext::MemberGet(uint32_t flags, const char16_t* membername,
                                           uint32_t* hint, tZORVariant* result,
                                           iZORDispatch2* objthis) {
    if (IsInvalidated()) return ZOR_ERR_DEAD_OBJECT;
    // Reading a property object without a name means reading the property's value, so the getter
    // runs with the caller's objthis. A property without a getter answers an access error.
    if (!membername && Kind() == kindProperty) {
        if (!PropertyGetter()) return ZOR_ERR_ACCESS;
        return PropertyGetter()->FuncCall(0, nullptr, nullptr, result, 0, nullptr, objthis);
    }
    const tZORResult own = tZORCustomObject::MemberGet(flags, membername, hint, result, objthis);
    // An unnamed read concerns this context itself, so its answer stands even when it is "no
    // member".
    if (own != ZOR_ERR_NO_MEMBER || !membername) return own;
    return SearchSuperClasses(objthis, [&](iZORDispatch2* object, iZORDispatch2* self) {
        return object->MemberGet(flags, membername, hint, result, self);
    });
}

tZORResult tZORInterCodeContext::MemberSet(uint32_t flags, const char16_t* membername,
                                           uint32_t* hint, const tZORVariant* param,
                                           iZORDispatch2* objthis) {
    if (IsInvalidated()) return ZOR_ERR_DEAD_OBJECT;
    if (!membername && Kind() == kindProperty) {
        if (!PropertySetter()) return ZOR_ERR_ACCESS;
        // Argument lists are arrays of non-const pointers, hence the cast. The setter gets the
        // caller's own value as its single argument.
        tZORVariant* argument = const_cast<tZORVariant*>(param);
        return PropertySetter()->FuncCall(0, nullptr, nullptr, nullptr, 1, &argument, objthis);
    }
    // Set up only after the property branch, since a write through a setter doesn't store a member
    // in this context.
    const tMemberChange change(*this);
    if (!membername || Kind() != kindClass || !SuperClassGetter())
        return tZORCustomObject::MemberSet(flags, membername, hint, param, objthis);
    // A write takes up to three steps: the class's own existing member, then an inherited one,
    // then creation. For a create write of x, a super class that has x receives the value; if none
    // has it, the last call adds x to this class.
    const uint32_t first = FlagsBeforeCreation(flags);
    tZORResult answer = tZORCustomObject::MemberSet(first, membername, hint, param, objthis);
    if (answer != ZOR_ERR_NO_MEMBER) return answer;
    answer = SearchSuperClasses(objthis, [&](iZORDispatch2* object, iZORDispatch2* self) {
        return object->MemberSet(first, membername, hint, param, self);
    });
    // Without the create flag there is no third step, and "no member" goes back to the caller.
    if (answer != ZOR_ERR_NO_MEMBER || !(flags & ZOR_MF_CREATE)) return answer;
    return tZORCustomObject::MemberSet(flags, membername, hint, param, objthis);
}

// Writers fall back to MemberSet, where properties and super classes are handled.
tZORResult tZORInterCodeContext::MemberSetByBlock(uint32_t, tZORStringBlock*, const tZORVariant*,
                                                  iZORDispatch2*) {
    return ZOR_ERR_UNSUPPORTED;
}

tZORResult tZORInterCodeContext::MemberOperate(uint32_t flags, const char16_t* membername,
                                               uint32_t* hint, tZORVariant* result,
                                               const tZORVariant* param, iZORDispatch2* objthis) {
    // An unnamed operate on a property takes the tZORDispatch version and bypasses
    // tZORCustomObject, which would treat the context as a plain object.
    if (!membername && Kind() == kindProperty)
        return tZORDispatch::MemberOperate(flags, membername, hint, result, param, objthis);
    const tMemberChange change(*this);
    if (!membername || Kind() != kindClass || !SuperClassGetter())
        return tZORCustomObject::MemberOperate(flags, membername, hint, result, param, objthis);
    // The order is that of MemberSet: own member, inherited member, then this class with the
    // caller's full flags. The last step is not conditional here, so without the create flag it
    // repeats the first attempt and returns its answer.
    const uint32_t first = FlagsBeforeCreation(flags);
    tZORResult answer =
        tZORCustomObject::MemberOperate(first, membername, hint, result, param, objthis);
    if (answer != ZOR_ERR_NO_MEMBER) return answer;
    answer = SearchSuperClasses(objthis, [&](iZORDispatch2* object, iZORDispatch2* self) {
        return object->MemberOperate(first, membername, hint, result, param, self);
    });
    if (answer != ZOR_ERR_NO_MEMBER) return answer;
    return tZORCustomObject::MemberOperate(flags, membername, hint, result, param, objthis);
}

tZORResult tZORInterCodeContext::MemberDelete(uint32_t flags, const char16_t* membername,
                                              uint32_t* hint, iZORDispatch2* objthis) {
    if (IsInvalidated()) return ZOR_ERR_DEAD_OBJECT;
    if (!membername) return ZOR_ERR_NO_MEMBER;
    // The record may hold a copy of the member about to go, or name it as the constructor. Without
    // the guard later instances could still receive it.
    const tMemberChange change(*this);
    const tZORResult own = tZORCustomObject::MemberDelete(flags, membername, hint, objthis);
    if (own != ZOR_ERR_NO_MEMBER) return own;
    return SearchSuperClasses(objthis, [&](iZORDispatch2* object, iZORDispatch2* self) {
        return object->MemberDelete(flags, membername, hint, self);
    });
}

tZORResult tZORInterCodeContext::MemberInvalidate(uint32_t flags, const char16_t* membername,
                                                  uint32_t* hint, iZORDispatch2* objthis) {
    const tZORResult own = tZORCustomObject::MemberInvalidate(flags, membername, hint, objthis);
    // Without a name the operation is on the context itself, so the super classes have no say in
    // it.
    if (own != ZOR_ERR_NO_MEMBER || !membername) return own;
    return SearchSuperClasses(objthis, [&](iZORDispatch2* object, iZORDispatch2* self) {
        return object->MemberInvalidate(flags, membername, hint, self);
    });
}

tZORResult tZORInterCodeContext::MemberIsValid(uint32_t flags, const char16_t* membername,
                                               uint32_t* hint, iZORDispatch2* objthis) {
    const tZORResult own = tZORCustomObject::MemberIsValid(flags, membername, hint, objthis);
    if (own != ZOR_ERR_NO_MEMBER || !membername) return own;
    return SearchSuperClasses(objthis, [&](iZORDispatch2* object, iZORDispatch2* self) {
        return object->MemberIsValid(flags, membername, hint, self);
    });
}

// With a name, the instance is made by a member, own or inherited. Without one, this context must
// be a class: a new object is filled by the initializer or the class body, then handed to the
// constructor, and passed to the caller last.
tZORResult tZORInterCodeContext::CreateInstance(uint32_t flags, const char16_t* membername,
                                                uint32_t* hint, iZORDispatch2** result,
                                                int32_t numparams, tZORVariant** param,
                                                iZORDispatch2* objthis) {
    if (IsInvalidated()) return ZOR_ERR_DEAD_OBJECT;
    if (membername) {
        const tZORResult own = tZORCustomObject::CreateInstance(flags, membername, hint, result,
                                                                numparams, param, objthis);
        if (own != ZOR_ERR_NO_MEMBER) return own;
        return SearchSuperClasses(objthis, [&](iZORDispatch2* object, iZORDispatch2* self) {
            return object->CreateInstance(flags, membername, hint, result, numparams, param, self);
        });
    }
    if (Kind() != kindClass) return ZOR_ERR_WRONG_KIND;
    // The class body or the constructor may drop the last outside reference to the class; this one
    // keeps it alive until the end of the call.
    const tZORObjectRef<> running = tZORObjectRef<>::Share(this);
    // Adopt takes over the new object's first reference, so an exception from any of the code run
    // below releases the half-made instance.
    tZORObjectRef<tZORCustomObject> instance =
        tZORObjectRef<tZORCustomObject>::Adopt(new tZORCustomObject(3));
    // When there is an initializer it stands in for running the class body. Either way the members
    // must be in place before the constructor runs, as it may use them.
    tZORClassInitializer* const initializer = Initializer();
    if (initializer)
        initializer->Run(*this, *instance.Get());
    else
        ZORExecuteBody(*this, instance.Get(), nullptr, 0, nullptr, 0);
    // The constructor is the method named after the class; a class without one is not an error.
    if (tZORInterCodeContext* constructor = Constructor()) {
        // An initializer is kept in the record, as the constructor's stores are.
        if (initializer && Instancing_->ConstructorStores.Applies()) {
            // These stores stand in for executing the constructor's code, and take the same
            // arguments.
            Instancing_->ConstructorStores.Run(*constructor, *instance.Get(), numparams, param);
        } else {
            // Constructor() gives a plain pointer to something a member owns. The constructor can
            // delete or replace that member while it runs, so a reference is held for the run.
            const tZORObjectRef<> held = tZORObjectRef<>::Share(constructor);
            ZORExecuteBody(*constructor, instance.Get(), param, numparams, nullptr, 0);
        }
    } else if (const char16_t* name = Name()) {
        (void)FuncCall(0, name, Name_.HintSlot(), nullptr, numparams, param, instance.Get());
    }
    *result = instance.Detach();
    // The caller now owns the instance's reference. If something above throws, *result has not
    // been written.
    return ZOR_OK;
}

tZORResult tZORInterCodeContext::InstanceOfTest(uint32_t flags, const char16_t* membername,
                                                uint32_t* hint, const char16_t* classname,
                                                iZORDispatch2* objthis) {
    if (IsInvalidated()) return ZOR_ERR_DEAD_OBJECT;
    // A function expression tested for "Function" is answered here. Other names go on to the base
    // class, and a null class name must not reach the comparison.
    if (!membername && classname && KindHasClassName(Kind(), classname)) return ZOR_TRUE;
    const tZORResult own =
        tZORCustomObject::InstanceOfTest(flags, membername, hint, classname, objthis);
    if (own != ZOR_ERR_NO_MEMBER || !membername) return own;
    return SearchSuperClasses(objthis, [&](iZORDispatch2* object, iZORDispatch2* self) {
        return object->InstanceOfTest(flags, membername, hint, classname, self);
    });
}

// A context invalidated by its own running code keeps its code until that run ends (the
// executor frees it then).
void tZORInterCodeContext::Finalize() {
    // The guard's second pass comes after the base class has finalized, so nothing recorded by
    // code run in between survives.
    const tMemberChange change(*this);
    if (!ZORIsRunning(*this)) ReleaseRunTimeParts();
    tZORCustomObject::Finalize();
}

// The member named like the class, read as it is stored; the lookup leaves the table as the
// lookup of a call by name would.
tZORInterCodeContext* tZORInterCodeContext::FindConstructor() {
    tZORVariant value;
    // A member that is already bound to an object is not accepted, since CreateInstance runs the
    // constructor directly with the new instance as its this. Such a class gets null here and is
    // served by the call by name.
    if (Kind() == kindClass && Name() && MissesPlainly() &&
        tZORCustomObject::MemberGet(ZOR_MF_DIRECT, Name(), Name_.HintSlot(), &value, this)
            .Succeeded() &&
        value.IsObject() && !value.AsObjectClosure().ObjThis)
        return AsCallableFunction(value.AsObjectClosure().Object);
    return nullptr;
}

// Kept with the members' version taken after the lookup.
tZORInterCodeContext* tZORInterCodeContext::RefreshConstructor() {
    tZORInterCodeContext* const constructor = FindConstructor();
    // Without a record the result is just returned and has to be looked up again next time.
    if (tInstancing* const instancing = Instancing_.get()) {
        instancing->Constructor = constructor;
        instancing->ConstructorVersion = MembersVersion();
        // Built from the initializer as well as the constructor, so the record's initializer must
        // be set before this. A class without a constructor gets an empty one, which also replaces
        // stores left from an earlier constructor.
        instancing->ConstructorStores =
            constructor ? tZORFieldConstructor(*constructor, instancing->Initializer)
                        : tZORFieldConstructor();
    }
    return constructor;
}

// The first instance gets copies: a class made once would keep its snapshot for nothing.
tZORInterCodeContext::tInstancing* tZORInterCodeContext::StartInstancing() {
    // The first call only sets the flag and answers null; the second creates the record, which
    // RegisterObjectMember then finds and reuses for the third instance and later ones.
    if (!MadeInstance_) {
        MadeInstance_ = true;
        return nullptr;
    }
    Instancing_ = std::make_unique<tInstancing>(*this);
    return Instancing_.get();
}

void tZORInterCodeContext::RegisterObjectMember(iZORDispatch2* target) {
    tInstancing* const instancing = Instancing_ ? Instancing_.get() : StartInstancing();
    // The quick way copies the members in one go, using the snapshot when there is a record. When
    // it declines, the members are enumerated one by one through the copier.
    if (CopyMembersBoundTo(target, instancing ? &instancing->Members : nullptr)) return;
    tZORMemberCopier copier(target);
    // The copier lives on the stack, so the callback must not be used once the enumeration has
    // returned.
    tZORObjectClosure callback{&copier, nullptr};
    ZORThrowFromResult(EnumerateMembers(ZOR_MF_DIRECT, &callback, nullptr));
}
