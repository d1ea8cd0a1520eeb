// The Dictionary's object (a member table whose members are the keys) and its native data.
#pragma once

#include "objects/custom_object.h"

#include <zor2/native_instance.h>

#include <typeinfo>
#include <utility>

// The native data of a dictionary: its owner, the object the constructor ran on, until the
// owner is invalidated. The owner is not a counted reference.
class tZORDictionaryNI : public tZORNativeInstance {
public:
    // Refuses constructor arguments (ZOR_ERR_ARG_COUNT); an owner without a member table
    // cannot hold keys (ZOR_ERR_WRONG_CONTEXT).
    tZORResult Construct(int32_t numparams, tZORVariant** param, iZORDispatch2* instance) override;
    void Invalidate() override { Owner_ = nullptr; }

    // Null once the owner was invalidated.
    tZORCustomObject* Owner() const { return Owner_; }

private:
    tZORCustomObject* Owner_ = nullptr;
};

// A dictionary object: reads of missing keys give void, operators on missing keys create them
// first, and invalidation never calls a finalize member.
class tZORDictionaryObject : public tZORCustomObject {
public:
    tZORDictionaryObject();
    // A dictionary as `new` of the class named `className` sets one up when there is nothing
    // to copy in: with the class name and its native data kept inside the object.
    explicit tZORDictionaryObject(const tZORStringRef& className);
    ~tZORDictionaryObject() override;

    tZORResult MemberGet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                         tZORVariant* result, iZORDispatch2* objthis) override;
    tZORResult CreateInstance(uint32_t flags, const char16_t* membername, uint32_t* hint,
                              iZORDispatch2** result, int32_t numparams, tZORVariant** param,
                              iZORDispatch2* objthis) override;
    tZORResult MemberOperate(uint32_t flags, const char16_t* membername, uint32_t* hint,
                             tZORVariant* result, const tZORVariant* param,
                             iZORDispatch2* objthis) override;

    // MemberGet of a key named by a constant, for one call site whose `cache` remembers the
    // key's place; inline, as the record reads of a loop take it.
    tZORResult CachedKeyGet(tZORStringBlock* name, tZORMemberCache& cache, tZORVariant* result,
                            iZORDispatch2* objthis) {
        return ReadKey(CachedMemberGet(0, name, cache, result, objthis), 0, result);
    }

    // The object when it is a Dictionary object itself, not a derived class; else null.
    static tZORDictionaryObject* AsDictionary(iZORDispatch2* object) {
        return object && &typeid(*object) == &typeid(tZORDictionaryObject)
                   ? static_cast<tZORDictionaryObject*>(object)
                   : nullptr;
    }

private:
    // Whether the answer is a missing key that needs not exist.
    static bool MissingKeyAllowed(tZORResult answer, uint32_t flags) {
        return answer == ZOR_ERR_NO_MEMBER && !(flags & ZOR_MF_MUST_EXIST);
    }
    // The answer of a read: a missing key reads as void.
    static tZORResult ReadKey(tZORResult answer, uint32_t flags, tZORVariant* result) {
        if (!MissingKeyAllowed(answer, flags)) return answer;
        if (result) result->Clear();
        return ZOR_OK;
    }
    // Native data kept inside the object; the object, not the slot, owns it.
    class tInlineData : public tZORDictionaryNI {
    public:
        void Destruct() override {}
    };
    tInlineData InlineData_; // registered only by the class-name constructor
};

// The name block of a key given as a value: a string, or void for the null name. Any other
// type raises the conversion-to-string error.
tZORStringBlock* ZORKeyNameBlock(const tZORVariant& key);

// Enumerates the members of `object` with ZOR_MF_DIRECT (values as stored, properties not
// read), calling visit(name, member flags, value) for each; the enumeration's answer is ignored.
template <class F> void ZOREnumerateMembersDirect(iZORDispatch2* object, F&& visit) {
    class tVisitor : public tZORDispatch {
    public:
        explicit tVisitor(F& visit) : Visit_(visit) {}
        // Arguments: name, member flags, value.
        tZORResult FuncCall(uint32_t, const char16_t*, uint32_t*, tZORVariant* result, int32_t,
                            tZORVariant** param, iZORDispatch2*) override {
            Visit_(*param[0], static_cast<uint32_t>(param[1]->ToInteger()), *param[2]);
            if (result) *result = int64_t{1};
            return ZOR_OK;
        }

    private:
        F& Visit_;
    } visitor(visit);
    tZORObjectClosure callback{&visitor, nullptr};
    (void)object->EnumerateMembers(ZOR_MF_DIRECT, &callback, object);
}
