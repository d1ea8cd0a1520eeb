// Helpers for object tests: enumeration recording and names chosen by bucket.
#include "objects/object_test_support.h"

#include <stdexcept>

tEnumerated Enumerate(iZORDispatch2* object, uint32_t flags) {
    tEnumerated seen;
    // Captures the local list by reference, so it may only be called while EnumerateMembers runs.
    auto callback =
        tTestFunction::Make([&](tZORVariant* result, int32_t, tZORVariant** param, iZORDispatch2*) {
            seen.Names.push_back(Text(param[0]->ToString()));
            seen.Flags.push_back(param[1]->ToInteger());
            *result = int64_t{1};
            return ZOR_OK;
        });
    tZORObjectClosure closure{callback.Get(), nullptr};
    // Throws so that a test never compares a partial list.
    if (object->EnumerateMembers(flags, &closure, object).Failed()) {
        throw std::runtime_error("EnumerateMembers failed");
    }
    return seen;
}

std::vector<std::u16string> NamesInBucket(uint32_t bucket, uint32_t buckets, int count) {
    std::vector<std::u16string> names;
    for (int i = 0; static_cast<int>(names.size()) < count; ++i) {
        std::u16string name = u"m";
        // Each digit goes in right after the "m", lowest first: 12 gives "m2", then "m12". Zero
        // adds no digit and gives plain "m".
        for (int n = i; n; n /= 10)
            name.insert(name.begin() + 1, char16_t(u'0' + n % 10));
        // The mask picks a bucket only if buckets is a power of two: 8 gives mask 7.
        if ((BlockHash(name.c_str()) & (buckets - 1)) == bucket) names.push_back(name);
    }
    return names;
}
