// Member objects of native classes: methods, constructors and properties backed by functions,
// either plain function pointers (the engine's own classes) or callables carrying state.
#pragma once

#include <zor2/dispatch_base.h>
#include <zor2/native.h>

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
