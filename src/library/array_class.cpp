// The Array class: its members, instance making, and the engine's access to arrays.
#include "library/array_class.h"

#include "library/array.h"
#include "library/array_methods.h"
#include "library/array_object.h"

#include <zor2/exceptions.h>

using namespace ZORArrayMethods;

tZORArrayClass::tZORArrayClass() : tZORSharedMembersClass(u"Array", ArrayClassID()) {
    RegisterConstructor([](tZORVariant*, int32_t n, tZORVariant** p, iZORDispatch2* obj) {
        // ZORConstructNativeInstance needs somewhere to put the instance, but nothing more is done
        // with it here: a new array starts without elements.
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
    // Writing either name resizes the array: on five elements, 2 drops the last three, 7 appends
    // two void ones, and a negative count raises ZORRangeError.
    RegisterProperty(u"count", GetCount, SetCount);
    RegisterProperty(u"length", GetCount, SetCount);
}

iZORNativeInstance* tZORArrayClass::MakeNativeInstance() {
    // The inline capacity stays at its default of 0, because plain `new` reserves no element room
    // behind the data.
    return new tZORArrayNI;
}

tZORObjectRef<> tZORArrayClass::MakeInstanceObject() {
    return tZORObjectRef<>::Adopt(new tZORArrayObject);
}

tZORResult tZORArrayClass::CreateInstance(uint32_t flags, const char16_t* membername,
                                          uint32_t* hint, iZORDispatch2** result, int32_t numparams,
                                          tZORVariant** param, iZORDispatch2* objthis) {
    // Only a call without arguments may skip the constructor. When NewDirect answers null, control
    // falls through to the general path below.
    if (numparams == 0) {
        if (iZORDispatch2* array = NewDirect(0)) {
            // Holds the new array's reference, so that a caller passing no `result` has it
            // released on return instead of leaked.
            auto owned = tZORObjectRef<>::Adopt(array);
            if (result) *result = owned.Detach();
            return ZOR_OK;
        }
    }
    return ZORWithMemoryCheck([&] {
        // Naming the base class makes this a non-virtual call; an unqualified one would come
        // straight back to this override.
        return tZORNativeClass::CreateInstance(flags, membername, hint, result, numparams, param,
                                               objthis);
    });
}

// Without arguments the registered constructor has nothing to do once the data is there.
iZORDispatch2* tZORArrayClass::NewDirect(uint32_t elements) {
    // The return type is spelled out because the lambda returns both nullptr and an object
    // pointer, which deduction would reject.
    return ZORWithMemoryCheck([&]() -> iZORDispatch2* {
        const auto* members = MembersForDirectInstance();
        if (!members) return nullptr;
        // A request above MaxInline is cut down to it, not refused.
        return tZORArrayObject::Make(std::min(elements, tZORArrayItems::MaxInline), ClassName(),
                                     *members);
    });
}

bool tZORArrayClass::ShareMembers(iZORDispatch2* instance,
                                  const tZORArrayClassMembersRef& members) {
    auto* array = dynamic_cast<tZORArrayObject*>(instance);
    return array ? array->ShareClassMembers(members)
                 : tZORSharedMembersClass::ShareMembers(instance, members);
}

tZORObjectRef<> NewArrayObject() {
    // Made by the first call on each thread and reused by that thread's later calls.
    thread_local const tZORObjectRef<> arrayClass =
        tZORObjectRef<>::Adopt((new tZORArrayClass)->KeepForThread());
    iZORDispatch2* array = nullptr;
    // A failed result throws here, before `array` is adopted, so the handle below takes over the
    // one reference of an array that was really made.
    ZORThrowFromResult(
        arrayClass->CreateInstance(0, nullptr, nullptr, &array, 0, nullptr, arrayClass.Get()));
    return tZORObjectRef<>::Adopt(array);
}

namespace {

tZORArrayNI& ArrayOf(iZORDispatch2* object) {
    tZORArrayNI* array = ZORGetArrayInstance(object);
    // Raising the error here lets both callers use the reference without a null check.
    if (!array) ZORThrowError(ZORSpecifyArray);
    return *array;
}

} // namespace

int32_t ArrayElementCount(iZORDispatch2* array) {
    return ArrayOf(array).Count();
}

int32_t CopyOutArrayElements(iZORDispatch2* array, tZORVariant* destination) {
    const tZORArrayItems& items = ArrayOf(array).Items;
    // Assigns over variants that already exist, so `destination` must hold at least as many
    // constructed ones as ArrayElementCount answers.
    std::copy(items.begin(), items.end(), destination);
    return static_cast<int32_t>(items.size());
}
