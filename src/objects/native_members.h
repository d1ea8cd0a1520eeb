// Member objects of native classes: methods, constructors and properties backed by functions,
// either plain function pointers (the engine's own classes) or callables carrying state.
#pragma once

#include "errors/kept_silent.h"
#include "objects/member_value.h"

#include <zor2/dispatch_base.h>
#include <zor2/native.h>
#include <zor2/variant.h>

#include <type_traits>
#include <typeinfo>

// A method: with NeedsContext it refuses a call without a this-context
// (ZOR_ERR_WRONG_CONTEXT); without, it is a constructor or a free function. An instance of
// "Function".
template <class tFunction, bool NeedsContext> class tZORNativeMethodOf : public tZORDispatch {
public:
    explicit tZORNativeMethodOf(tFunction function) : Function_(std::move(function)) {}

    tZORResult FuncCall(uint32_t flags, const char16_t* membername, uint32_t* hint,
                        tZORVariant* result, int32_t numparams, tZORVariant** param,
                        iZORDispatch2* objthis) override;
    tZORResult InstanceOfTest(uint32_t flags, const char16_t* membername, uint32_t* hint,
                              const char16_t* classname, iZORDispatch2* objthis) override;

    // A call of the method itself: FuncCall without a member name, inline for call sites.
    tZORResult Call(tZORVariant* result, int32_t numparams, tZORVariant** param,
                    iZORDispatch2* objthis) {
        if (NeedsContext && !objthis) return ZOR_ERR_WRONG_CONTEXT;
        // A finalizer's exit request ends the run before native code goes on.
        ZORRaiseIfSilentKept();
        if constexpr (std::is_pointer_v<tFunction>) {
            // A plain function is read before clearing the result may run a finalizer, and
            // this object is not touched after: the call needs no reference to it.
            const tFunction function = Function_;
            if (result) result->Clear();
            return function(result, numparams, param, objthis);
        } else {
            if (result) result->Clear();
            return Function_(result, numparams, param, objthis);
        }
    }

private:
    tFunction Function_;
};

// A property: reading the object itself runs the getter, writing it the setter (an empty
// setter denies writes). An instance of "Property".
template <class tGetter, class tSetter> class tZORNativePropertyOf : public tZORDispatch {
public:
    tZORNativePropertyOf(tGetter getter, tSetter setter)
        : Getter_(std::move(getter)), Setter_(std::move(setter)) {}

    tZORResult MemberGet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                         tZORVariant* result, iZORDispatch2* objthis) override;
    tZORResult MemberSet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                         const tZORVariant* param, iZORDispatch2* objthis) override;
    tZORResult InstanceOfTest(uint32_t flags, const char16_t* membername, uint32_t* hint,
                              const char16_t* classname, iZORDispatch2* objthis) override;

private:
    tGetter Getter_;
    tSetter Setter_;
};

using tZORNativeClassMethod = tZORNativeMethodOf<tZORNativeMethodFunction, true>;

// The constructor, named like its class: as a method, but callable without a this-context.
using tZORNativeClassConstructor = tZORNativeMethodOf<tZORNativeMethodFunction, false>;
using tZORNativeClassProperty =
    tZORNativePropertyOf<tZORNativeGetterFunction, tZORNativeSetterFunction>;

// The same over callables.
using tZORNativeCallableMethod = tZORNativeMethodOf<tZORNativeFunction, true>;
using tZORNativeCallableFunction = tZORNativeMethodOf<tZORNativeFunction, false>;
using tZORNativeCallableProperty = tZORNativePropertyOf<tZORNativeGetter, tZORNativeSetter>;

// The registered method a member's value holds, or null (also for no value).
inline tZORNativeClassMethod* ZORNativeClassMethodIn(const tZORVariant* value) {
    if (!value || !value->IsObject()) return nullptr;
    iZORDispatch2* const object = value->AsObjectClosure().Object;
    return object && &typeid(*object) == &typeid(tZORNativeClassMethod)
               ? static_cast<tZORNativeClassMethod*>(object)
               : nullptr;
}

// Calls the registered method a member's closure holds, offering `objthis` as this-context.
// The method may drop the member holding it: the closure's this-context is held meanwhile (the
// method object itself needs no reference, see Call).
inline tZORResult ZORCallNativeClassMethod(tZORNativeClassMethod* method,
                                           const tZORObjectClosure& closure, iZORDispatch2* objthis,
                                           tZORVariant* result, int32_t numparams,
                                           tZORVariant** param) {
    const tZORObjectRef<> heldThis = tZORObjectRef<>::Share(closure.ObjThis);
    return method->Call(result, numparams, param, ZORMemberThis(closure, objthis));
}
