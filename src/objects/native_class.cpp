// Native class objects: member registration, instance creation and instance set-up.
#include "objects/native_class.h"

#include "objects/text_equals.h"
#include "values/string_map.h"

#include <zor2/exceptions.h>

namespace {

// The enumeration callback of instance set-up: copies each non-static member of the class into
// the instance, binding object values that have no this-context to the instance.
class tZORInstanceMemberCopier : public tZORDispatch {
public:
    explicit tZORInstanceMemberCopier(iZORDispatch2* instance) : Instance_(instance) {}

    // Arguments: name, member flags, value (read directly).
    tZORResult FuncCall(uint32_t, const char16_t*, uint32_t*, tZORVariant* result, int32_t,
                        tZORVariant** param, iZORDispatch2*) override {
        uint32_t memberflags = static_cast<uint32_t>(param[1]->ToInteger());
        // Static members stay on the class object and are not seen on its instances.
        if (!(memberflags & ZOR_MF_STATIC)) Copy(*param[0], memberflags, *param[2]);
        if (result) *result = int64_t{1};
        return ZOR_OK;
    }

private:
    void Copy(const tZORVariant& name, uint32_t memberflags, const tZORVariant& stored) {
        tZORVariant value(stored);
        // The binding changes the local copy, so the class's stored value keeps its empty context
        // and can be bound afresh for the next instance. A closure that already has a context
        // keeps it.
        if (value.IsObject() && !value.AsObjectClosure().ObjThis) value.SetClosureThis(Instance_);
        uint32_t flags = memberflags | ZOR_MF_CREATE | ZOR_MF_DIRECT;
        tZORStringBlock* block = name.AsStringBlock();
        // The second form, by text, is tried only when the instance does not support string
        // blocks. Other failures are dropped, so one member that cannot be set does not stop the
        // copying of the rest.
        tZORResult set = Instance_->MemberSetByBlock(flags, block, &value, Instance_);
        if (set == ZOR_ERR_UNSUPPORTED) {
            (void)Instance_->MemberSet(flags, block->BlockText(), nullptr, &value, Instance_);
        }
    }

    // A plain pointer that takes no reference: the instance must outlive the enumeration.
    iZORDispatch2* Instance_;
};

} // namespace

tZORNativeClass::tZORNativeClass(const char16_t* classname, int32_t classid)
    : tZORCustomObject(3), ClassID_(classid),
      ClassName_(ZORInternString(tZORStringRef(classname))) {}

tZORObjectRef<> tZORNativeClass::MakeInstanceObject() {
    // The 3 is an exponent: 2^3 = 8 buckets. An override may return another kind of object, which
    // CreateInstance then sets up in the same way.
    return tZORObjectRef<>::Adopt(new tZORCustomObject(3));
}

void tZORNativeClass::RegisterNativeMember(const char16_t* name, tZORObjectRef<> member,
                                           uint32_t flags) {
    tZORStringRef interned = ZORInternString(tZORStringRef(name));
    tZORVariant value(member.Get());
    flags |= ZOR_MF_CREATE | ZOR_MF_DIRECT;
    tZORResult set = MemberSetByBlock(flags, interned.Block(), &value, nullptr);
    if (set == ZOR_ERR_UNSUPPORTED) set = MemberSet(flags, name, nullptr, &value, nullptr);
    // Unlike the copying into instances, registration does not ignore a failure: it is reported
    // under the member's name.
    ZORThrowFromResult(set, name);
}

void tZORNativeClass::RegisterMethod(const char16_t* name, tZORNativeMethodFunction function,
                                     uint32_t flags) {
    RegisterNativeMember(name, tZORObjectRef<>::Adopt(new tZORNativeClassMethod(function)), flags);
}

void tZORNativeClass::RegisterConstructor(tZORNativeMethodFunction function, uint32_t flags) {
    auto constructor = tZORObjectRef<>::Adopt(new tZORNativeClassConstructor(function));
    // Must come before the std::move below, which gives the reference away. A second registration
    // overwrites this pointer.
    RegisteredConstructor_ = constructor.Get();
    // CreateInstance looks the constructor up under the class name, so it has to be stored under
    // exactly that text.
    RegisterNativeMember(ClassName_.Text(), std::move(constructor), flags);
}

void tZORNativeClass::RegisterProperty(const char16_t* name, tZORNativeGetterFunction getter,
                                       tZORNativeSetterFunction setter, uint32_t flags) {
    RegisterNativeMember(name, tZORObjectRef<>::Adopt(new tZORNativeClassProperty(getter, setter)),
                         flags);
}

void tZORNativeClass::RegisterFinalize() {
    RegisterMethod(u"finalize",
                   [](tZORVariant*, int32_t, tZORVariant**, iZORDispatch2*) { return ZOR_OK; });
}

// Works on whatever object it is given, not only on one made by CreateInstance. A nameless
// FuncCall on an existing object therefore adds this class's name, native data and members to
// those it already has.
void tZORNativeClass::SetUpInstance(iZORDispatch2* instance) {
    tZORVariant name(ClassName_);
    (void)instance->ClassInfoQuery(ZOR_CI_ADD_CLASS_NAME, 0, &name);
    // Every native class takes a slot, even without data; data that finds no slot is dropped.
    iZORNativeInstance* data = MakeNativeInstance();
    // After a failed registration the data still belongs to this function, so it is destroyed
    // here. Null data, the default of MakeNativeInstance, is registered too but needs no clean-up.
    if (instance->NativeInstanceAccess(ZOR_NI_REGISTER, ClassID_, &data).Failed() && data) {
        data->Destruct();
    }
    tZORInstanceMemberCopier copier(instance);
    // The callback points to a local object, so it is valid only until this function returns.
    tZORObjectClosure callback{&copier, nullptr};
    (void)EnumerateMembers(ZOR_MF_DIRECT, &callback, this);
}

tZORResult tZORNativeClass::FuncCall(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                     tZORVariant* result, int32_t numparams, tZORVariant** param,
                                     iZORDispatch2* objthis) {
    if (IsInvalidated()) return ZOR_ERR_DEAD_OBJECT;
    if (membername) {
        return tZORCustomObject::FuncCall(flags, membername, hint, result, numparams, param,
                                          objthis);
    }
    // Without a name the call means set-up, which needs an object to work on.
    if (!objthis) return ZOR_ERR_WRONG_CONTEXT;
    SetUpInstance(objthis);
    return ZOR_OK;
}

tZORResult tZORNativeClass::CreateInstance(uint32_t, const char16_t*, uint32_t*,
                                           iZORDispatch2** result, int32_t numparams,
                                           tZORVariant** param, iZORDispatch2*) {
    tZORObjectRef<> instance = MakeInstanceObject();
    // Set-up runs first so that the constructor finds the native data and the copied members in
    // place. The arguments of `new` are not passed here; they go to the constructor alone.
    tZORResult setup = FuncCall(0, nullptr, nullptr, nullptr, 0, nullptr, instance.Get());
    if (setup.Failed()) return setup;
    tZORResult constructed = FuncCall(0, ClassName_.Text(), ClassName_.HintSlot(), nullptr,
                                      numparams, param, instance.Get());
    // A class without a constructor member still gives a usable instance; the arguments are then
    // ignored.
    if (constructed == ZOR_ERR_NO_MEMBER) {
        constructed = ZOR_OK;
    } else if (constructed.Failed()) {
        return constructed;
    }
    // Detach hands the reference to the caller. On the failure returns above, or when result is
    // null, the local reference releases the instance instead.
    if (result) *result = instance.Detach();
    return constructed;
}

tZORResult tZORNativeClass::InstanceOfTest(uint32_t flags, const char16_t* membername,
                                           uint32_t* hint, const char16_t* classname,
                                           iZORDispatch2* objthis) {
    // For a class named Point, "Class" and "Point" are answered here; other names, and tests of a
    // named member, go to the base class.
    if (!membername &&
        (ZORTextEquals(classname, u"Class") || ZORTextEquals(classname, ClassName_.Text()))) {
        return ZOR_TRUE;
    }
    return tZORCustomObject::InstanceOfTest(flags, membername, hint, classname, objthis);
}
