// Helpers for object tests: script-like function objects, lifetime probes, text conversion.
#pragma once

#include "objects/custom_object.h"

#include <zor2/variant.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

inline std::u16string Text(const tZORStringRef& s) {
    return s.IsEmpty() ? std::u16string() : std::u16string(s.Text(), s.Length());
}

// A callable object whose body is a C++ function, standing in for script functions.
class tTestFunction : public tZORDispatch {
public:
    using tBody = std::function<tZORResult(tZORVariant* result, int32_t numparams,
                                           tZORVariant** param, iZORDispatch2* objthis)>;

    static tZORObjectRef<tTestFunction> Make(tBody body) {
        return tZORObjectRef<tTestFunction>::Adopt(new tTestFunction(std::move(body)));
    }

    tZORResult FuncCall(uint32_t, const char16_t* membername, uint32_t*, tZORVariant* result,
                        int32_t numparams, tZORVariant** param, iZORDispatch2* objthis) override {
        if (membername) return ZOR_ERR_NO_MEMBER;
        ++Calls;
        return Body_(result, numparams, param, objthis);
    }

    int Calls = 0;

private:
    explicit tTestFunction(tBody body) : Body_(std::move(body)) {}
    tBody Body_;
};

// A custom object that reports its destruction.
class tProbeObject : public tZORCustomObject {
public:
    explicit tProbeObject(bool* destroyed, int hashbits = 3)
        : tZORCustomObject(hashbits), Destroyed_(destroyed) {}
    ~tProbeObject() override { *Destroyed_ = true; }

private:
    bool* Destroyed_;
};

inline tZORObjectRef<tZORCustomObject> MakeObject(int hashbits = 3) {
    return tZORObjectRef<tZORCustomObject>::Adopt(new tZORCustomObject(hashbits));
}

// Sets a member with ZOR_MF_CREATE and the given extra flags; fails the test on an error code.
inline void Put(iZORDispatch2* object, const char16_t* name, const tZORVariant& value,
                uint32_t flags = 0) {
    tZORResult r = object->MemberSet(flags | ZOR_MF_CREATE, name, nullptr, &value, object);
    if (r.Failed()) throw std::runtime_error("MemberSet failed");
}

// Reads a member directly or through properties; the variant is void on failure.
inline tZORVariant Get(iZORDispatch2* object, const char16_t* name, uint32_t flags = 0) {
    tZORVariant value;
    (void)object->MemberGet(flags, name, nullptr, &value, object);
    return value;
}

// Members in enumeration order, with their flags integers.
struct tEnumerated {
    std::vector<std::u16string> Names;
    std::vector<int64_t> Flags;
};
tEnumerated Enumerate(iZORDispatch2* object, uint32_t flags = ZOR_MF_ENUM_NO_VALUE);

// Names that fall into the given bucket of a table with `buckets` buckets, `count` of them.
std::vector<std::u16string> NamesInBucket(uint32_t bucket, uint32_t buckets, int count);
