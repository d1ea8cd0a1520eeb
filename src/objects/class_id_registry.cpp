// The process-wide registry of native class names; a class's id is its index.
#include "objects/native_class.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

// Every thread registers into the one registry, so one class has one id everywhere. The names
// are plain text, shared by no string handle; registering takes the lock.
struct tZORClassNames {
    std::mutex Lock;
    std::vector<std::u16string> Names;
};

tZORClassNames& ClassNames() {
    static tZORClassNames names;
    return names;
}

} // namespace

int32_t RegisterNativeClassName(const char16_t* name) {
    tZORClassNames& registry = ClassNames();
    const std::u16string_view wanted = name;
    const std::lock_guard<std::mutex> guard(registry.Lock);
    for (size_t i = 0; i < registry.Names.size(); ++i)
        if (registry.Names[i] == wanted) return static_cast<int32_t>(i);
    registry.Names.emplace_back(wanted);
    return static_cast<int32_t>(registry.Names.size() - 1);
}
