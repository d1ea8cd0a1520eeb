// Selection of a string method by name, and the argument-count check made before it runs.
#include "library/string_methods.h"

#include "library/string_methods_table.h"
#include "objects/member_table.h"

#include <zor2/exceptions.h>

#include <iterator>
#include <string_view>

namespace {

struct tStringMethodEntry {
    std::u16string_view Name;
    int32_t Fewest;
    int32_t Most; // -1: any number
    tZORStringMethodFunction* Run;
    bool Delegates; // runs even without a result place
};

constexpr tStringMethodEntry kStringMethods[] = {
#define ZOR_STRING_METHOD_ENTRY(name, fewest, most, function, delegates)                           \
    {u## #name, fewest, most, function, delegates},
    ZOR_STRING_METHODS(ZOR_STRING_METHOD_ENTRY)
#undef ZOR_STRING_METHOD_ENTRY
};
static_assert(std::size(kStringMethods) == 13);

// The length and the first and last characters tell nearly every pair of names apart, so the
// full comparison runs about once per selection.
bool SameName(std::u16string_view entry, std::u16string_view wanted) {
    if (entry.size() != wanted.size() || entry.front() != wanted.front() ||
        entry.back() != wanted.back())
        return false;
    for (size_t i = 1; i + 1 < entry.size(); ++i)
        if (entry[i] != wanted[i]) return false;
    return true;
}

int32_t StringMethodNumber(const char16_t* name) {
    const std::u16string_view wanted = name ? std::u16string_view(name) : u"";
    if (wanted.empty()) return -1;
    for (int32_t number = 0; number < static_cast<int32_t>(std::size(kStringMethods)); ++number)
        if (SameName(kStringMethods[number].Name, wanted)) return number;
    return -1;
}

[[noreturn, gnu::cold, gnu::noinline]] void ThrowNoSuchMethod(const char16_t* name) {
    ZORThrowError(ZORMemberNotFound, {tZORStringRef(name)});
}

void RunStringMethod(int32_t number, const char16_t* name, const tZORVariant& string, int32_t argc,
                     tZORVariant** argv, tZORVariant* result) {
    if (number < 0) ThrowNoSuchMethod(name);
    const tStringMethodEntry& method = kStringMethods[number];
    if (argc < method.Fewest || (method.Most >= 0 && argc > method.Most))
        ZORThrowFromResult(ZOR_ERR_ARG_COUNT);
    if (result || method.Delegates) method.Run(string, argc, argv, result);
}

// A site's record of its method is one member lookups never read: no remembered place (Name
// null), Bucket kStringMethodSite, Depth the method's number. An object at the site later
// replaces the record or, where it remembers no place, leaves it; the number stays right for the
// site's name either way.
constexpr uint32_t kStringMethodSite = UINT32_MAX;

// The site's first call, or one after an object's: records the method, then runs it. Apart,
// so that a call through a recorded site makes no call but the method's.
[[gnu::noinline]] void RecordAndRunStringMethod(tZORMemberCache& site, const char16_t* name,
                                                const tZORVariant& string, int32_t argc,
                                                tZORVariant** argv, tZORVariant* result) {
    site.Name = nullptr;
    site.Bucket = kStringMethodSite;
    site.Depth = StringMethodNumber(name);
    RunStringMethod(site.Depth, name, string, argc, argv, result);
}

} // namespace

void ZORCallStringMethod(const char16_t* name, const tZORVariant& string, int32_t argc,
                         tZORVariant** argv, tZORVariant* result) {
    RunStringMethod(StringMethodNumber(name), name, string, argc, argv, result);
}

void ZORRunStringMethodAtSite(tZORMemberCache& site, const char16_t* name,
                              const tZORVariant& string, int32_t argc, tZORVariant** argv,
                              tZORVariant* result) {
    if (site.Name || site.Bucket != kStringMethodSite) [[unlikely]]
        return RecordAndRunStringMethod(site, name, string, argc, argv, result);
    RunStringMethod(site.Depth, name, string, argc, argv, result);
}
