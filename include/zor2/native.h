// Native classes for embedders: member functions, native data, and a class made from a
// description.
#pragma once

#include <zor2/dispatch.h>
#include <zor2/dispatch_base.h>
#include <zor2/native_instance.h>

#include <cstdint>
#include <functional>
#include <memory>

// A method or constructor body: (result or null, arguments, this-context) -> result code.
// A given result starts void.
using tZORNativeMethodFunction = tZORResult (*)(tZORVariant* result, int32_t numparams,
                                                tZORVariant** param, iZORDispatch2* objthis);
// A property's getter (result place always given) and setter (value always given).
using tZORNativeGetterFunction = tZORResult (*)(tZORVariant* result, iZORDispatch2* objthis);
using tZORNativeSetterFunction = tZORResult (*)(const tZORVariant* param, iZORDispatch2* objthis);

// The same as callables, which may carry state of their own. An empty setter makes a property
// read-only.
using tZORNativeFunction = std::function<tZORResult(tZORVariant* result, int32_t numparams,
                                                    tZORVariant** param, iZORDispatch2* objthis)>;
using tZORNativeGetter = std::function<tZORResult(tZORVariant* result, iZORDispatch2* objthis)>;
using tZORNativeSetter =
    std::function<tZORResult(const tZORVariant* param, iZORDispatch2* objthis)>;

// A function object for scripts to call (an instance of "Function"), with or without a
// this-context; set it into the global object to make a global function.
[[nodiscard]] tZORObjectRef<> ZORMakeNativeFunction(tZORNativeFunction function);

// The setter of a read-only property: answers ZOR_ERR_ACCESS.
tZORResult ZORDenyPropertyWrite(const tZORVariant* param, iZORDispatch2* objthis);

// The process-wide class id of a native class name (the same id for the same name).
int32_t ZORNativeClassID(const char16_t* classname);

// The native data of class `classid` attached to objthis, or null (no this-context, no such
// data). Callbacks answer ZOR_ERR_WRONG_CONTEXT on null.
template <class T> T* ZORGetNativeInstance(iZORDispatch2* objthis, int32_t classid) {
    if (!objthis) return nullptr;
    iZORNativeInstance* data = nullptr;
    if (objthis->NativeInstanceAccess(ZOR_NI_GET, classid, &data).Failed()) return nullptr;
    return static_cast<T*>(data);
}

// For constructor callbacks: finds the native data of `classid` on the new instance and runs
// its Construct with the arguments. ZOR_ERR_WRONG_CONTEXT without data; Construct's failure
// unchanged.
template <class T>
tZORResult ZORConstructNativeInstance(int32_t classid, int32_t numparams, tZORVariant** param,
                                      iZORDispatch2* objthis, T*& instance) {
    instance = ZORGetNativeInstance<T>(objthis, classid);
    if (!instance) return ZOR_ERR_WRONG_CONTEXT;
    return instance->Construct(numparams, param, objthis);
}

struct tZORNativeClassMembers; // the members described so far

// A native class described member by member. Make gives a class object that behaves as the
// engine's own native classes: `new` makes an instance carrying the class name, the native
// data from the instance-data function and every non-static member bound to the instance, then
// runs the constructor; script classes may extend it.
class tZORNativeClassDefinition {
public:
    explicit tZORNativeClassDefinition(const char16_t* classname);
    ~tZORNativeClassDefinition();
    tZORNativeClassDefinition(const tZORNativeClassDefinition&) = delete;
    tZORNativeClassDefinition& operator=(const tZORNativeClassDefinition&) = delete;

    int32_t ClassID() const { return ClassID_; }

    // The native data of each new instance (none when not given), made with the class object
    // the instance is made by.
    tZORNativeClassDefinition&
    InstanceData(std::function<iZORNativeInstance*(iZORDispatch2* classobject)> make);
    // The constructor member, named like the class.
    tZORNativeClassDefinition& Constructor(tZORNativeFunction function, uint32_t flags = 0);
    // A method refuses a call without a this-context (ZOR_ERR_WRONG_CONTEXT).
    tZORNativeClassDefinition& Method(const char16_t* name, tZORNativeFunction function,
                                      uint32_t flags = 0);
    tZORNativeClassDefinition& Property(const char16_t* name, tZORNativeGetter getter,
                                        tZORNativeSetter setter = {}, uint32_t flags = 0);
    // Any member object (a method or property object of the embedder's own); unlike the
    // members above, which each class made gets anew, this one object is shared by them all,
    // so classes made from the definition for engines on different threads must not have it.
    tZORNativeClassDefinition& Member(const char16_t* name, tZORObjectRef<> member,
                                      uint32_t flags = 0);
    // A "finalize" method that does nothing.
    tZORNativeClassDefinition& Finalize();

    // A new class object with the members described; the caller owns its reference.
    [[nodiscard]] tZORObjectRef<> Make() const;

private:
    int32_t ClassID_;
    std::unique_ptr<tZORNativeClassMembers> Members_;
};
