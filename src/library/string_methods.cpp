// Selection of a string method by name, and the argument-count check made before it runs.
#include "library/string_methods.h"

#include "library/string_methods_table.h"

#include <zor2/exceptions.h>

#include <iterator>
#include <string_view>

namespace {

constexpr uint32_t NameSum(std::u16string_view name) {
    uint32_t sum = 0;
    for (char16_t c : name)
        sum += c;
    return sum;
}

struct tStringMethodEntry {
    std::u16string_view Name;
    uint32_t Sum; // of the name's character codes: compared before the name itself
    int32_t Fewest;
    int32_t Most; // -1: any number
    tZORStringMethodFunction* Run;
    bool Delegates; // runs even without a result place
};

constexpr tStringMethodEntry kStringMethods[] = {
#define ZOR_STRING_METHOD_ENTRY(name, fewest, most, function, delegates)                           \
    {u## #name, NameSum(u## #name), fewest, most, function, delegates},
    ZOR_STRING_METHODS(ZOR_STRING_METHOD_ENTRY)
#undef ZOR_STRING_METHOD_ENTRY
};
static_assert(std::size(kStringMethods) == 13);

// The name's length and sum come from one pass over it.
const tStringMethodEntry* FindStringMethod(const char16_t* name) {
    uint32_t sum = 0;
    const char16_t* end = name;
    if (end)
        for (; *end; ++end)
            sum += *end;
    const std::u16string_view wanted(name, end - name);
    for (const tStringMethodEntry& entry : kStringMethods)
        if (entry.Sum == sum && entry.Name == wanted) return &entry;
    return nullptr;
}

} // namespace

void ZORCallStringMethod(const char16_t* name, const tZORVariant& string, int32_t argc,
                         tZORVariant** argv, tZORVariant* result) {
    const tStringMethodEntry* method = FindStringMethod(name);
    if (!method) ZORThrowError(ZORMemberNotFound, {tZORStringRef(name)});
    if (argc < method->Fewest || (method->Most >= 0 && argc > method->Most))
        ZORThrowFromResult(ZOR_ERR_ARG_COUNT);
    if (result || method->Delegates) method->Run(string, argc, argv, result);
}
