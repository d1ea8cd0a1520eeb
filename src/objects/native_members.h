// Member objects of native classes: methods, constructors and properties backed by functions.
#pragma once

#include <zor2/dispatch_base.h>
#include <zor2/native.h>

// A method: refuses a call without a this-context (ZOR_ERR_WRONG_CONTEXT). An instance of
// "Function".
class tZORNativeClassMethod : public tZORDispatch {
public:
    explicit tZORNativeClassMethod(tZORNativeMethodFunction function) : Function_(function) {}

    tZORResult FuncCall(uint32_t flags, const char16_t* membername, uint32_t* hint,
                        tZORVariant* result, int32_t numparams, tZORVariant** param,
                        iZORDispatch2* objthis) override;
    tZORResult InstanceOfTest(uint32_t flags, const char16_t* membername, uint32_t* hint,
                              const char16_t* classname, iZORDispatch2* objthis) override;

protected:
    tZORResult Call(tZORVariant* result, int32_t numparams, tZORVariant** param,
                    iZORDispatch2* objthis);

private:
    tZORNativeMethodFunction Function_;
};

// The constructor, named like its class: as a method, but callable without a this-context.
class tZORNativeClassConstructor : public tZORNativeClassMethod {
public:
    using tZORNativeClassMethod::tZORNativeClassMethod;

    tZORResult FuncCall(uint32_t flags, const char16_t* membername, uint32_t* hint,
                        tZORVariant* result, int32_t numparams, tZORVariant** param,
                        iZORDispatch2* objthis) override;
};

// A property: reading the object itself runs the getter, writing it the setter. An instance
// of "Property".
class tZORNativeClassProperty : public tZORDispatch {
public:
    tZORNativeClassProperty(tZORNativeGetterFunction getter, tZORNativeSetterFunction setter)
        : Getter_(getter), Setter_(setter) {}

    tZORResult MemberGet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                         tZORVariant* result, iZORDispatch2* objthis) override;
    tZORResult MemberSet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                         const tZORVariant* param, iZORDispatch2* objthis) override;
    tZORResult InstanceOfTest(uint32_t flags, const char16_t* membername, uint32_t* hint,
                              const char16_t* classname, iZORDispatch2* objthis) override;

private:
    tZORNativeGetterFunction Getter_;
    tZORNativeSetterFunction Setter_;
};
