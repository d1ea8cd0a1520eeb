// The Array class: its members, instance making, and the engine's access to arrays.
#include "library/array_class.h"

#include <zor2/array.h>
#include <zor2/exceptions.h>

#include "library/array_methods.h"
#include "library/array_object.h"

using namespace ZORArrayMethods;

class tZORArrayClass::tMemberChange {
public:
    explicit tMemberChange(tZORArrayClass& klass) : Class_(klass) { Forget(); }
    ~tMemberChange() { Forget(); }
    tMemberChange(const tMemberChange&) = delete;
    tMemberChange& operator=(const tMemberChange&) = delete;

private:
    void Forget() {
        Class_.InstanceMembers_.reset();
        Class_.SnapshotTaken_ = false;
    }
    tZORArrayClass& Class_;
};

tZORArrayClass::tZORArrayClass() : tZORNativeClass(u"Array", ArrayClassID()) {
    RegisterConstructor([](tZORVariant*, int32_t n, tZORVariant** p, iZORDispatch2* obj) {
        tZORArrayNI* array;
        return ZORConstructNativeInstance(ArrayClassID(), n, p, obj, array);
    });
    RegisterMethod(u"load", ZORArrayMethod<Load, 1>);
    RegisterMethod(u"save", ZORArrayMethod<Save, 1>);
    RegisterMethod(u"saveStruct", ZORArrayMethod<SaveStruct, 1>);
    RegisterMethod(u"split", ZORArrayMethod<Split, 2>);
    RegisterMethod(u"join", ZORArrayMethod<Join, 1>);
    RegisterMethod(u"sort", ZORArrayMethod<Sort, 0>);
    RegisterMethod(u"reverse", ZORArrayMethod<Reverse, 0>);
    RegisterMethod(u"assign", ZORArrayMethod<Assign, 1>);
    RegisterMethod(u"assignStruct", ZORArrayMethod<AssignStruct, 1>);
    RegisterMethod(u"clear", ZORArrayMethod<Clear, 0>);
    RegisterMethod(u"erase", ZORArrayMethod<Erase, 1>);
    RegisterMethod(u"remove", ZORArrayMethod<Remove, 1>);
    RegisterMethod(u"insert", ZORArrayMethod<Insert, 2>);
    RegisterMethod(u"add", ZORArrayMethod<Add, 1>);
    RegisterMethod(u"push", ZORArrayMethod<Push, 0>);
    RegisterMethod(u"pop", ZORArrayMethod<Pop, 0>);
    RegisterMethod(u"shift", ZORArrayMethod<Shift, 0>);
    RegisterMethod(u"unshift", ZORArrayMethod<Unshift, 0>);
    RegisterMethod(u"find", ZORArrayMethod<Find, 1>);
    RegisterProperty(u"count", GetCount, SetCount);
    RegisterProperty(u"length", GetCount, SetCount);
}

iZORNativeInstance* tZORArrayClass::MakeNativeInstance() { return new tZORArrayNI; }

tZORObjectRef<> tZORArrayClass::MakeInstanceObject() {
    return tZORObjectRef<>::Adopt(new tZORArrayObject);
}

const std::shared_ptr<const tZORArrayClassMembers>& tZORArrayClass::InstanceMembers() {
    if (!SnapshotTaken_) {
        InstanceMembers_ = tZORArrayClassMembers::Take(this);
        SnapshotTaken_ = true;
    }
    return InstanceMembers_;
}

tZORResult tZORArrayClass::CreateInstance(uint32_t flags, const char16_t* membername,
                                          uint32_t* hint, iZORDispatch2** result,
                                          int32_t numparams, tZORVariant** param,
                                          iZORDispatch2* objthis) {
    return ZORWithMemoryCheck([&] {
        return tZORNativeClass::CreateInstance(flags, membername, hint, result, numparams, param,
                                               objthis);
    });
}

tZORResult tZORArrayClass::FuncCall(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                    tZORVariant* result, int32_t numparams, tZORVariant** param,
                                    iZORDispatch2* objthis) {
    if (!membername && objthis && !IsInvalidated()) {
        auto* array = dynamic_cast<tZORArrayObject*>(objthis);
        if (array && InstanceMembers() && array->ShareClassMembers(InstanceMembers())) {
            tZORVariant name(ClassName());
            (void)array->ClassInfoQuery(ZOR_CI_ADD_CLASS_NAME, 0, &name);
            iZORNativeInstance* data = MakeNativeInstance();
            if (array->NativeInstanceAccess(ZOR_NI_REGISTER, ClassID(), &data).Failed()) {
                data->Destruct();
            }
            return ZOR_OK;
        }
    }
    return tZORNativeClass::FuncCall(flags, membername, hint, result, numparams, param, objthis);
}

tZORResult tZORArrayClass::MemberGet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                     tZORVariant* result, iZORDispatch2* objthis) {
    if (!(flags & ZOR_MF_CREATE)) {
        return tZORNativeClass::MemberGet(flags, membername, hint, result, objthis);
    }
    tMemberChange change(*this);
    return tZORNativeClass::MemberGet(flags, membername, hint, result, objthis);
}

tZORResult tZORArrayClass::MemberSet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                     const tZORVariant* param, iZORDispatch2* objthis) {
    tMemberChange change(*this);
    return tZORNativeClass::MemberSet(flags, membername, hint, param, objthis);
}

tZORResult tZORArrayClass::MemberSetByBlock(uint32_t flags, tZORStringBlock* name,
                                            const tZORVariant* param, iZORDispatch2* objthis) {
    tMemberChange change(*this);
    return tZORNativeClass::MemberSetByBlock(flags, name, param, objthis);
}

tZORResult tZORArrayClass::MemberDelete(uint32_t flags, const char16_t* membername,
                                        uint32_t* hint, iZORDispatch2* objthis) {
    tMemberChange change(*this);
    return tZORNativeClass::MemberDelete(flags, membername, hint, objthis);
}

tZORResult tZORArrayClass::MemberOperate(uint32_t flags, const char16_t* membername,
                                         uint32_t* hint, tZORVariant* result,
                                         const tZORVariant* param, iZORDispatch2* objthis) {
    tMemberChange change(*this);
    return tZORNativeClass::MemberOperate(flags, membername, hint, result, param, objthis);
}

tZORObjectRef<> NewArrayObject() {
    static const tZORObjectRef<> arrayClass = tZORObjectRef<>::Adopt(new tZORArrayClass);
    iZORDispatch2* array = nullptr;
    ZORThrowFromResult(
        arrayClass->CreateInstance(0, nullptr, nullptr, &array, 0, nullptr, arrayClass.Get()));
    return tZORObjectRef<>::Adopt(array);
}

namespace {

tZORArrayNI& ArrayOf(iZORDispatch2* object) {
    tZORArrayNI* array = ZORGetArrayInstance(object);
    if (!array) ZORThrowError(ZORSpecifyArray);
    return *array;
}

} // namespace

int32_t ArrayElementCount(iZORDispatch2* array) { return ArrayOf(array).Count(); }

int32_t CopyOutArrayElements(iZORDispatch2* array, tZORVariant* destination) {
    const std::vector<tZORVariant>& items = ArrayOf(array).Items;
    std::copy(items.begin(), items.end(), destination);
    return static_cast<int32_t>(items.size());
}
