// Calls into scripts with C++ arguments: a global function by name, a method of an object
// value, or a function value; each answers the call's result as a value.
#pragma once

#include <zor2/bind_values.h>
#include <zor2/engine.h>
#include <zor2/variant.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

// The calls the templates below make, with `count` argument pointers as the object interface
// takes them. A missing member
// raises ZORMemberNotFound naming it; what the called code raises passes through.
// The global function runs as a run of the engine does (its limits apply).
[[nodiscard]] tZORVariant ZORCallGlobalWith(tZOR& engine, const char16_t* name, int32_t count,
                                            tZORVariant** arguments);
// The method runs on the value's this-context, or on the object itself when it has none.
[[nodiscard]] tZORVariant ZORCallMemberWith(const tZORVariant& object, const char16_t* name,
                                            int32_t count, tZORVariant** arguments);
[[nodiscard]] tZORVariant ZORCallValueWith(const tZORVariant& function, int32_t count,
                                           tZORVariant** arguments);

// N argument values and the pointers to them, on the caller's stack.
template <size_t N> class tZORArgumentValues {
public:
    template <class... V>
    explicit tZORArgumentValues(V&&... values) : Values_{std::forward<V>(values)...} {
        for (size_t i = 0; i < N; ++i)
            Pointers_[i] = &Values_[i];
    }
    tZORArgumentValues(const tZORArgumentValues&) = delete;
    tZORArgumentValues& operator=(const tZORArgumentValues&) = delete;
    tZORVariant** Pointers() { return N ? Pointers_.data() : nullptr; }

private:
    std::array<tZORVariant, N> Values_;
    std::array<tZORVariant*, N> Pointers_;
};

// Each argument becomes a value as ZORMakeValue makes it:
// `tZORVariant sum = ZORCall(engine, u"add", 1, 2.5);`
template <class... A>
[[nodiscard]] tZORVariant ZORCall(tZOR& engine, const char16_t* name, const A&... arguments) {
    tZORArgumentValues<sizeof...(A)> values{ZORMakeValue(arguments)...};
    return ZORCallGlobalWith(engine, name, sizeof...(A), values.Pointers());
}
template <class... A>
[[nodiscard]] tZORVariant ZORCallMember(const tZORVariant& object, const char16_t* name,
                                        const A&... arguments) {
    tZORArgumentValues<sizeof...(A)> values{ZORMakeValue(arguments)...};
    return ZORCallMemberWith(object, name, sizeof...(A), values.Pointers());
}
template <class... A>
[[nodiscard]] tZORVariant ZORCallValue(const tZORVariant& function, const A&... arguments) {
    tZORArgumentValues<sizeof...(A)> values{ZORMakeValue(arguments)...};
    return ZORCallValueWith(function, sizeof...(A), values.Pointers());
}
