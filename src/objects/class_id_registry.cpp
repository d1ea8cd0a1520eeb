// The process-wide registry of native class names; a class's id is its index.
#include <zor2/native_class.h>

#include "objects/text_equals.h"
#include "values/string_map.h"

#include <vector>

namespace {

std::vector<tZORStringRef>& ClassNames() {
    static std::vector<tZORStringRef> names;
    return names;
}

} // namespace

int32_t RegisterNativeClassName(const char16_t* name) {
    std::vector<tZORStringRef>& names = ClassNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (ZORTextEquals(names[i].Text(), name)) return static_cast<int32_t>(i);
    }
    names.push_back(ZORInternString(tZORStringRef(name)));
    return static_cast<int32_t>(names.size() - 1);
}
