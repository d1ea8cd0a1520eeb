// The native class framework: class objects whose members are native functions, instances
// made with `new` that carry the class's members, names and native data.
#pragma once

#include "objects/custom_object.h"
#include "objects/native_members.h"

#include <zor2/native.h>

#include <cstdint>
#include <typeinfo>

// The process-wide id of a class name: its index in the registry, appended on first use.
// Each class asks once per process and keeps the id.
int32_t RegisterNativeClassName(const char16_t* name);

// A class object. A derived class passes its name and id to the constructor and registers its
// members there, for example:
//
//     tZORNC_Point::tZORNC_Point() : tZORNativeClass(u"Point", PointClassID()) {
//         RegisterFinalize();
//         RegisterConstructor([](tZORVariant*, int32_t n, tZORVariant** p, iZORDispatch2* obj) {
//             tZORNI_Point* point;
//             return ZORConstructNativeInstance(PointClassID(), n, p, obj, point);
//         });
//         RegisterProperty(u"x", GetX, SetX);
//         RegisterMethod(u"origin", Origin, ZOR_MF_STATIC);
//     }
//
// `new` makes the instance object (MakeInstanceObject), adds the class name to it, attaches
// the native data (MakeNativeInstance), copies every non-static member bound to the instance,
// and then runs the constructor member.
class tZORNativeClass : public tZORCustomObject {
public:
    tZORNativeClass(const char16_t* classname, int32_t classid);

    // With a name, calls the member; without, sets up the this-context as a new instance.
    // Derived classes keep calls with a name and reads without one as they are here, so that
    // call sites may treat a class object's members as those of a plain object.
    tZORResult FuncCall(uint32_t flags, const char16_t* membername, uint32_t* hint,
                        tZORVariant* result, int32_t numparams, tZORVariant** param,
                        iZORDispatch2* objthis) override;
    // `new` on the class; the flags and member name are not examined.
    tZORResult CreateInstance(uint32_t flags, const char16_t* membername, uint32_t* hint,
                              iZORDispatch2** result, int32_t numparams, tZORVariant** param,
                              iZORDispatch2* objthis) override;
    // The class object itself is an instance of "Class" and of its own class name.
    tZORResult InstanceOfTest(uint32_t flags, const char16_t* membername, uint32_t* hint,
                              const char16_t* classname, iZORDispatch2* objthis) override;

    // Native data for a new instance; none by default.
    virtual iZORNativeInstance* MakeNativeInstance() { return nullptr; }
    // The base object of a new instance; a plain object with 8 buckets by default.
    virtual tZORObjectRef<> MakeInstanceObject();

    // The object when it is a class object (its type derives from this class), else null.
    static tZORNativeClass* AsClassObject(iZORDispatch2* object) {
        return TypeFacts(object) & TypeIsClassObject ? static_cast<tZORNativeClass*>(object)
                                                     : nullptr;
    }

    int32_t ClassID() const { return ClassID_; }
    const tZORStringRef& ClassName() const { return ClassName_; }
    // The member object RegisterConstructor stored, or null.
    const iZORDispatch2* RegisteredConstructor() const { return RegisteredConstructor_; }

protected:
    // Stores a member object into the class under its interned name, with ZOR_MF_CREATE and
    // ZOR_MF_DIRECT added to `flags`; the class holds the only reference.
    void RegisterNativeMember(const char16_t* name, tZORObjectRef<> member, uint32_t flags);
    void RegisterMethod(const char16_t* name, tZORNativeMethodFunction function,
                        uint32_t flags = 0);
    // The constructor member, named like the class.
    void RegisterConstructor(tZORNativeMethodFunction function, uint32_t flags = 0);
    void RegisterProperty(const char16_t* name, tZORNativeGetterFunction getter,
                          tZORNativeSetterFunction setter = ZORDenyPropertyWrite,
                          uint32_t flags = 0);
    // The "finalize" method that does nothing, with flags 0.
    void RegisterFinalize();

private:
    void SetUpInstance(iZORDispatch2* instance);

    int32_t ClassID_;
    tZORStringRef ClassName_;
    const iZORDispatch2* RegisteredConstructor_ = nullptr; // held by the class's member
};
