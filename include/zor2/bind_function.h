// C++ callables with typed parameters as script functions: arguments counted and converted,
// the result made a value.
#pragma once

#include <zor2/bind_instance.h>
#include <zor2/bind_values.h>
#include <zor2/engine.h>
#include <zor2/native.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

// The parameter and result types of a callable.
template <class R, class... A> struct tZORSignature {};

namespace ZORBindDetail {

template <class M> struct tMemberPointerSignature;
#define ZOR_MEMBER_POINTER_SIGNATURE(qualifiers, self)                                             \
    template <class C, class R, class... A>                                                        \
    struct tMemberPointerSignature<R (C::*)(A...) qualifiers> {                                    \
        using Type = tZORSignature<R, self, A...>;                                                 \
        using Call = tZORSignature<R, A...>;                                                       \
    };
ZOR_MEMBER_POINTER_SIGNATURE(, C&)
ZOR_MEMBER_POINTER_SIGNATURE(const, const C&)
ZOR_MEMBER_POINTER_SIGNATURE(noexcept, C&)
ZOR_MEMBER_POINTER_SIGNATURE(const noexcept, const C&)
#undef ZOR_MEMBER_POINTER_SIGNATURE

template <class F> struct tFunctionSignature {
    using Type = typename tMemberPointerSignature<decltype(&F::operator())>::Call;
};
template <class R, class... A> struct tFunctionSignature<R (*)(A...)> {
    using Type = tZORSignature<R, A...>;
};
template <class R, class... A> struct tFunctionSignature<R (*)(A...) noexcept> {
    using Type = tZORSignature<R, A...>;
};

template <class T> using tStored = std::remove_cvref_t<T>;

template <class T> inline constexpr bool IsOptional = false;
template <class T> inline constexpr bool IsOptional<std::optional<T>> = true;

// Arguments a call must give: all up to the last one that is not optional.
template <class... A> constexpr int32_t RequiredCount() {
    constexpr bool optional[] = {IsOptional<tStored<A>>..., false};
    int32_t required = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof...(A)); ++i)
        if (!optional[i]) required = i + 1;
    return required;
}

template <class X>
concept HasValueTraits = requires(const tZORVariant& value) {
    tZORValueTraits<X>::Read(value, tZORReadMode::Convert);
};
// A parameter that is a reference to a class without value traits takes the C++ object an
// instance of a built class holds.
template <class A>
inline constexpr bool IsInstanceReference =
    std::is_lvalue_reference_v<A>&& std::is_class_v<tStored<A>> && !HasValueTraits<tStored<A>>;
template <class A>
inline constexpr bool IsAcceptedParameter =
    !std::is_lvalue_reference_v<A> || std::is_const_v<std::remove_reference_t<A>> ||
    IsInstanceReference<A>;

// An instance argument, held for the call.
template <class T> struct tInstanceArgument { std::shared_ptr<T> Held; };
template <class A>
using tHeld = std::conditional_t<IsInstanceReference<A>, tInstanceArgument<tStored<A>>, tStored<A>>;

// What the callable is given for a held argument.
template <class V> V& Unwrap(V& value) {
    return value;
}
template <class T> T& Unwrap(tInstanceArgument<T>& argument) {
    return *argument.Held;
}

// Argument i as A takes it; one not given reads as void (an empty optional).
template <class A>
tHeld<A> Argument(int32_t numparams, const tZORVariant* const* param, int32_t i) {
    const tZORVariant none;
    const tZORVariant& value = i < numparams && param[i] ? *param[i] : none;
    if constexpr (IsInstanceReference<A>)
        return {ArgumentInstance<tStored<A>>(value)};
    else
        return ZORConvert<tStored<A>>(value);
}

template <class R, class... A> constexpr bool AnswersInstance(tZORSignature<R, A...>) {
    return IsInstanceResult<tStored<R>>;
}

// Counts and converts the arguments (left to right), calls `call` with them and stores what it
// answers into the result (a new T as an instance of `resultclass`).
template <class R, class... A, class F>
tZORResult Invoke(tZORSignature<R, A...>, F& call, iZORDispatch2* resultclass, tZORVariant* result,
                  int32_t numparams, const tZORVariant* const* param) {
    static_assert((IsAcceptedParameter<A> && ...),
                  "parameters are values, const references or references to instances");
    if (numparams < RequiredCount<A...>() || numparams > static_cast<int32_t>(sizeof...(A)))
        return ZOR_ERR_ARG_COUNT;
    return [&]<size_t... I>(std::index_sequence<I...>) {
        std::tuple<tHeld<A>...> arguments{
            Argument<A>(numparams, param, static_cast<int32_t>(I))...};
        auto unwrapped = [&call](auto&... held) -> decltype(auto) { return call(Unwrap(held)...); };
        if constexpr (std::is_void_v<R>) {
            std::apply(unwrapped, arguments);
        } else {
            const auto& value = std::apply(unwrapped, arguments);
            if (result) *result = ResultValue(value, resultclass);
        }
        return ZOR_OK;
    }
    (std::index_sequence_for<A...>{});
}

} // namespace ZORBindDetail

// A native function running a callable with typed parameters: values, or const references, of
// any type tZORValueTraits converts, and references to the C++ objects instances of built
// classes hold (an object holding none answers ZORInvalidParam); std::optional ones at the end
// may be left out. A call with fewer or more arguments answers ZOR_ERR_ARG_COUNT, an argument
// that does not convert raises the conversion error, as built-in functions do. The result is
// made by ZORMakeValue (void gives void). The callable is kept in the function and may carry
// state.
template <class F> [[nodiscard]] tZORNativeFunction ZORTypedFunction(F function) {
    using tSignature = typename ZORBindDetail::tFunctionSignature<F>::Type;
    static_assert(!ZORBindDetail::AnswersInstance(tSignature{}),
                  "only a built class's methods and properties answer its instances");
    return [function = std::move(function)](tZORVariant* result, int32_t numparams,
                                            tZORVariant** param, iZORDispatch2*) mutable {
        return ZORBindDetail::Invoke(tSignature{}, function, nullptr, result, numparams, param);
    };
}

// Sets a member of the engine's global object, creating it.
void ZORSetGlobal(tZOR& engine, const char16_t* name, const tZORVariant& value);

// Makes the callable a global function of the engine:
// `ZORDefineFunction(engine, u"add", [](int64_t a, int64_t b) { return a + b; });`
template <class F> void ZORDefineFunction(tZOR& engine, const char16_t* name, F function) {
    const tZORObjectRef<> made = ZORMakeNativeFunction(ZORTypedFunction(std::move(function)));
    ZORSetGlobal(engine, name, tZORVariant(made.Get()));
}
