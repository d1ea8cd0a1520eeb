// The Dictionary class, its methods, and the engine's way of making dictionaries.
#include "library/dictionary_class.h"

#include "library/array.h"
#include "library/array_instance.h"
#include "library/dictionary.h"
#include "library/dictionary_object.h"
#include "library/structured_data.h"

#include <zor2/exceptions.h>

namespace {

// The dictionary a method runs on: ZOR_ERR_WRONG_CONTEXT without dictionary data,
// ZOR_ERR_DEAD_OBJECT once it was invalidated.
tZORResult FindOwner(iZORDispatch2* objthis, tZORCustomObject*& owner) {
    // The owner is assigned only once native data is found, so callers must check the result
    // before using it.
    auto* data = ZORGetNativeInstance<tZORDictionaryNI>(objthis, DictionaryClassID());
    if (!data) return ZOR_ERR_WRONG_CONTEXT;
    owner = data->Owner();
    return owner ? ZOR_OK : ZOR_ERR_DEAD_OBJECT;
}

// Adds the create and direct flags to those of the caller: Assign passes 0 for array pairs and the
// source member's own flags for enumerated members. The result is dropped on purpose of the cast,
// so a failed store does not stop the copying of the remaining keys.
void StoreKey(tZORCustomObject* owner, const tZORVariant& key, const tZORVariant& value,
              uint32_t flags) {
    (void)owner->MemberSetByBlock(flags | ZOR_MF_CREATE | ZOR_MF_DIRECT, ZORKeyNameBlock(key),
                                  &value, owner);
}

// Serves both "load" and "save". It still reports a wrong or invalidated object through FindOwner,
// but ignores its arguments and leaves the result untouched.
tZORResult DoNothing(tZORVariant*, int32_t, tZORVariant**, iZORDispatch2* objthis) {
    tZORCustomObject* owner;
    return FindOwner(objthis, owner);
}

tZORResult SaveStruct(tZORVariant* result, int32_t numparams, tZORVariant** param,
                      iZORDispatch2* objthis) {
    tZORCustomObject* owner;
    if (tZORResult found = FindOwner(objthis, owner); found.Failed()) return found;
    if (numparams < 1) return ZOR_ERR_ARG_COUNT;
    tZORStringRef name = param[0]->ToString();
    // Stays empty when the mode argument is missing or void, and is passed on to
    // ZORSaveStructuredText that way.
    tZORStringRef mode;
    if (numparams >= 2 && !param[1]->IsVoid()) mode = param[1]->ToString();
    ZORSaveStructuredText(owner, name, mode);
    // Answers the dictionary itself, so a script can continue with the same object after saving.
    if (result) result->SetObject(owner, owner);
    return ZOR_OK;
}

tZORResult Assign(tZORVariant*, int32_t numparams, tZORVariant** param, iZORDispatch2* objthis) {
    tZORCustomObject* owner;
    if (tZORResult found = FindOwner(objthis, owner); found.Failed()) return found;
    if (numparams < 1) return ZOR_ERR_ARG_COUNT;
    // A missing or void second argument means clear; only one that converts to 0 keeps the
    // existing members. This conversion and the lookup of the source both come before
    // ClearMembers, so if either raises, the old contents survive.
    bool clearfirst = numparams < 2 || param[1]->IsVoid() || param[1]->ToInteger() != 0;
    iZORDispatch2* source = ZORAssignSource(*param[0]);
    // Holds the source until the copy is done, since ClearMembers may release a member that refers
    // to it.
    tZORObjectRef<> keep = tZORObjectRef<>::Share(source);
    if (clearfirst) owner->ClearMembers();
    if (tZORArrayNI* array = ZORGetArrayInstance(source)) {
        // Items are read as key, value pairs, and a last key without a value is ignored: five
        // items store two pairs. Testing i + 1 against the size also avoids the unsigned wrap that
        // size() - 1 would give for an empty array.
        for (size_t i = 0; i + 1 < array->Items.size(); i += 2) {
            // Key and value are copied out first, so the references given to StoreKey do not point
            // into the array's storage while the member is being set.
            tZORVariant key = array->Items[i];
            tZORVariant value = array->Items[i + 1];
            StoreKey(owner, key, value, 0);
        }
        return ZOR_OK;
    }
    ZOREnumerateMembersDirect(
        source, [&](const tZORVariant& name, uint32_t memberflags, const tZORVariant& value) {
            // Hidden members are left out; the others keep their flags in the copy.
            if (!(memberflags & ZOR_MF_HIDDEN)) StoreKey(owner, name, value, memberflags);
        });
    return ZOR_OK;
}

// Unlike Assign, does no clearing of its own and reads no second argument; the whole transfer is
// left to ZORAssignDictionaryStruct while a reference keeps the source alive.
tZORResult AssignStruct(tZORVariant*, int32_t numparams, tZORVariant** param,
                        iZORDispatch2* objthis) {
    tZORCustomObject* owner;
    if (tZORResult found = FindOwner(objthis, owner); found.Failed()) return found;
    if (numparams < 1) return ZOR_ERR_ARG_COUNT;
    iZORDispatch2* source = ZORAssignSource(*param[0]);
    tZORObjectRef<> keep = tZORObjectRef<>::Share(source);
    ZORAssignDictionaryStruct(owner, source);
    return ZOR_OK;
}

tZORResult Clear(tZORVariant*, int32_t, tZORVariant**, iZORDispatch2* objthis) {
    tZORCustomObject* owner;
    if (tZORResult found = FindOwner(objthis, owner); found.Failed()) return found;
    owner->ClearMembers();
    return ZOR_OK;
}

// A method whose allocation failures become ZORInsufficientMem, an error scripts can catch.
template <tZORNativeMethodFunction Method>
tZORResult MemoryChecked(tZORVariant* result, int32_t numparams, tZORVariant** param,
                         iZORDispatch2* objthis) {
    // Method is a template argument, not a captured value, so each wrapped method is a plain
    // function with the signature RegisterMethod is given elsewhere.
    return ZORWithMemoryCheck([&] { return Method(result, numparams, param, objthis); });
}

} // namespace

int32_t DictionaryClassID() {
    // One id serves the whole process although NewDictionaryObject makes a class object per
    // thread, so FindOwner recognises dictionaries whichever of these classes made them.
    static const int32_t id = RegisterNativeClassName(u"Dictionary");
    return id;
}

tZORDictionaryClass::tZORDictionaryClass()
    : tZORSharedMembersClass(u"Dictionary", DictionaryClassID()) {
    RegisterConstructor(
        [](tZORVariant*, int32_t numparams, tZORVariant** param, iZORDispatch2* objthis) {
            tZORDictionaryNI* data;
            return ZORConstructNativeInstance(DictionaryClassID(), numparams, param, objthis, data);
        },
        ZOR_MF_STATIC);
    RegisterMethod(u"load", DoNothing, ZOR_MF_STATIC);
    RegisterMethod(u"save", DoNothing, ZOR_MF_STATIC);
    RegisterMethod(u"saveStruct", MemoryChecked<SaveStruct>, ZOR_MF_STATIC);
    RegisterMethod(u"assign", MemoryChecked<Assign>, ZOR_MF_STATIC);
    RegisterMethod(u"assignStruct", MemoryChecked<AssignStruct>, ZOR_MF_STATIC);
    RegisterMethod(u"clear", MemoryChecked<Clear>, ZOR_MF_STATIC);
}

iZORNativeInstance* tZORDictionaryClass::MakeNativeInstance() {
    return new tZORDictionaryNI;
}

tZORObjectRef<> tZORDictionaryClass::MakeInstanceObject() {
    return tZORObjectRef<>::Adopt(new tZORDictionaryObject);
}

// Without arguments, first tries the short way through NewDirect; when that answers null, or when
// arguments are given, the base class does the full creation.
tZORResult tZORDictionaryClass::CreateInstance(uint32_t flags, const char16_t* membername,
                                               uint32_t* hint, iZORDispatch2** result,
                                               int32_t numparams, tZORVariant** param,
                                               iZORDispatch2* objthis) {
    if (numparams == 0) {
        if (iZORDispatch2* dictionary = NewDirect()) {
            // Adopted before the result pointer is tested, so the new object is released when the
            // caller asks for no result; otherwise Detach hands over its reference.
            auto owned = tZORObjectRef<>::Adopt(dictionary);
            if (result) *result = owned.Detach();
            return ZOR_OK;
        }
    }
    return tZORSharedMembersClass::CreateInstance(flags, membername, hint, result, numparams, param,
                                                  objthis);
}

// Answers null when no member set is available for direct creation or when that set is not empty,
// because an object made here would start without those members. The caller owns the reference of
// the object returned.
iZORDispatch2* tZORDictionaryClass::NewDirect() {
    const auto* members = MembersForDirectInstance();
    if (!members || (*members)->Size() != 0) return nullptr;
    return new tZORDictionaryObject(ClassName());
}

tZORObjectRef<> NewDictionaryObject() {
    // Made on first use on each thread and kept until the thread ends.
    thread_local const tZORObjectRef<> dictionaryclass =
        tZORObjectRef<>::Adopt((new tZORDictionaryClass)->KeepForThread());
    iZORDispatch2* created = nullptr;
    // Passing no arguments lets CreateInstance try NewDirect first. A failure result is raised
    // here, so the adoption below is reached only after success.
    ZORThrowFromResult(dictionaryclass->CreateInstance(0, nullptr, nullptr, &created, 0, nullptr,
                                                       dictionaryclass.Get()));
    return tZORObjectRef<>::Adopt(created);
}
