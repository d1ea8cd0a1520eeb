// Native classes from C++ classes: each instance holds a C++ object, made by a typed
// constructor; methods and properties come from member functions, fields or callables.
#pragma once

#include <zor2/bind_function.h>
#include <zor2/engine.h>
#include <zor2/native.h>

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace ZORBindDetail {

// The signature of a member of T: a pointer to a member function, or a callable whose first
// parameter is the instance (T& or const T&).
template <class M> struct tSelfSignature { using Type = typename tFunctionSignature<M>::Type; };
template <class M>
requires std::is_member_function_pointer_v<M>
struct tSelfSignature<M> {
    using Type = typename tMemberPointerSignature<M>::Type;
};

// Runs a member with the instance and the converted arguments.
template <class T, class R, class S, class... A, class M>
tZORResult InvokeOn(tZORSignature<R, S, A...>, M& member, T& self, iZORDispatch2* resultclass,
                    tZORVariant* result, int32_t numparams, const tZORVariant* const* param) {
    static_assert(std::is_reference_v<S> && std::is_base_of_v<tStored<S>, T>,
                  "a member's first parameter is the instance, T& or const T&");
    auto call = [&](auto&... arguments) -> decltype(auto) {
        return std::invoke(member, self, arguments...);
    };
    return Invoke(tZORSignature<R, A...>{}, call, resultclass, result, numparams, param);
}

// The type of a field, const when the field is.
template <class P> struct tFieldType;
template <class C, class R> struct tFieldType<R C::*> { using Type = R; };

} // namespace ZORBindDetail

// Builds a native class whose instances each hold a T:
//   tZORClassBuilder<tCounter> counter(u"Counter");
//   counter.Constructor<int64_t>().Method(u"add", &tCounter::Add).Property(u"value",
//       &tCounter::Value, &tCounter::SetValue);
//   counter.Define(engine);
// Without a constructor an instance holds a default-made T (none when T cannot be made so). Members
// used on an object that holds no T of this class (another class's instance, a script subclass
// whose constructor did not call the native one, an invalidated instance) answer
// ZOR_ERR_WRONG_CONTEXT; arguments are counted and converted as ZORTypedFunction does, and a
// parameter `T&` or `const T&` takes another instance's T. A method or getter answering a T
// gives the script a new instance of the class holding it (its constructor does not run).
// Script classes may extend the class. A C++ class is built under one class name: arguments
// find their T by the latest builder's.
template <class T> class tZORClassBuilder {
public:
    explicit tZORClassBuilder(const char16_t* classname)
        : ClassName_(classname), Definition_(classname) {
        ZORBindDetail::BoundClassID<T>.store(ClassID(), std::memory_order_relaxed);
        Definition_.InstanceData([](iZORDispatch2* classobject) -> iZORNativeInstance* {
            auto* data = new tData(classobject);
            if constexpr (std::is_default_constructible_v<T>) data->Object = std::make_shared<T>();
            return data;
        });
    }

    // The constructor, named like the class: `new Counter(5)` makes T(5) from the arguments
    // converted to A...
    template <class... A> tZORClassBuilder& Constructor() {
        Definition_.InstanceData([](iZORDispatch2* classobject) -> iZORNativeInstance* {
            return new tData(classobject);
        });
        Definition_.Constructor([id = ClassID()](tZORVariant* result, int32_t numparams,
                                                 tZORVariant** param, iZORDispatch2* objthis) {
            tData* data = ZORBindDetail::InstanceDataIn<T>(objthis, id);
            if (!data) return ZOR_ERR_WRONG_CONTEXT;
            auto make = [data](auto&... arguments) {
                data->Object = std::make_shared<T>(arguments...);
            };
            return ZORBindDetail::Invoke(tZORSignature<void, A...>{}, make, nullptr, result,
                                         numparams, param);
        });
        return *this;
    }

    // A method: a member function of T, or a callable taking the instance first.
    template <class M> tZORClassBuilder& Method(const char16_t* name, M method) {
        using tSignature = typename ZORBindDetail::tSelfSignature<M>::Type;
        Definition_.Method(name, [id = ClassID(), method = std::move(method)](
                                     tZORVariant* result, int32_t numparams, tZORVariant** param,
                                     iZORDispatch2* objthis) mutable {
            const tSelf self = SelfIn<tSignature>(objthis, id);
            if (!self.Object) return ZOR_ERR_WRONG_CONTEXT;
            return ZORBindDetail::InvokeOn(tSignature{}, method, *self.Object, self.Class.Get(),
                                           result, numparams, param);
        });
        return *this;
    }

    // A function of the class itself (static: `Counter.parse(text)`), not copied into
    // instances; typed as ZORTypedFunction.
    template <class F> tZORClassBuilder& Function(const char16_t* name, F function) {
        Definition_.Method(name, ZORTypedFunction(std::move(function)), ZOR_MF_STATIC);
        return *this;
    }

    // A property from a field (read and write; read-only when the field is const), or a
    // read-only one from a getter.
    template <class G> tZORClassBuilder& Property(const char16_t* name, G getter) {
        if constexpr (std::is_member_object_pointer_v<G>) {
            using tField = typename ZORBindDetail::tFieldType<G>::Type;
            auto read = [getter](const T& self) -> const tField& { return self.*getter; };
            if constexpr (std::is_const_v<tField>) {
                Definition_.Property(name, Getter(read));
            } else {
                auto write = [getter](T& self, const tField& value) { self.*getter = value; };
                Definition_.Property(name, Getter(read), Setter(write));
            }
        } else {
            Definition_.Property(name, Getter(std::move(getter)));
        }
        return *this;
    }
    // A property read by the getter (the instance only) and written by the setter (the
    // instance and one value).
    template <class G, class S>
    tZORClassBuilder& Property(const char16_t* name, G getter, S setter) {
        Definition_.Property(name, Getter(std::move(getter)), Setter(std::move(setter)));
        return *this;
    }

    int32_t ClassID() const { return Definition_.ClassID(); }
    // The T a value's object holds for this class, or null.
    std::shared_ptr<T> InstanceOf(const tZORVariant& value) const {
        return value.IsObject()
                   ? ZORBindDetail::InstanceIn<T>(value.AsObjectClosure().Object, ClassID())
                   : nullptr;
    }

    // A new class object; the caller owns its reference.
    [[nodiscard]] tZORObjectRef<> Make() const { return Definition_.Make(); }
    // A new class object set into the engine's global object under the class name.
    void Define(tZOR& engine) const {
        const tZORObjectRef<> made = Make();
        ZORSetGlobal(engine, ClassName_.c_str(), tZORVariant(made.Get()));
    }

private:
    using tData = ZORBindDetail::tInstanceData<T>;

    // An instance's T and, for a member of signature tSignature answering a T, its class
    // object, held for the member's call; no T when the object holds none for this class.
    struct tSelf {
        std::shared_ptr<T> Object;
        tZORObjectRef<> Class;
    };
    template <class tSignature> static tSelf SelfIn(iZORDispatch2* objthis, int32_t id) {
        tData* data = ZORBindDetail::InstanceDataIn<T>(objthis, id);
        if (!data) return {};
        if constexpr (ZORBindDetail::AnswersInstance(tSignature{}))
            return {data->Object, data->Class};
        else
            return {data->Object, {}};
    }

    template <class G> tZORNativeGetter Getter(G getter) const {
        using tSignature = typename ZORBindDetail::tSelfSignature<G>::Type;
        return [id = ClassID(), getter = std::move(getter)](tZORVariant* result,
                                                            iZORDispatch2* objthis) mutable {
            const tSelf self = SelfIn<tSignature>(objthis, id);
            if (!self.Object) return ZOR_ERR_WRONG_CONTEXT;
            return ZORBindDetail::InvokeOn(tSignature{}, getter, *self.Object, self.Class.Get(),
                                           result, 0, nullptr);
        };
    }
    template <class S> tZORNativeSetter Setter(S setter) const {
        using tSignature = typename ZORBindDetail::tSelfSignature<S>::Type;
        return [id = ClassID(), setter = std::move(setter)](const tZORVariant* value,
                                                            iZORDispatch2* objthis) mutable {
            const tSelf self = SelfIn<tSignature>(objthis, id);
            if (!self.Object) return ZOR_ERR_WRONG_CONTEXT;
            return ZORBindDetail::InvokeOn(tSignature{}, setter, *self.Object, nullptr, nullptr, 1,
                                           &value);
        };
    }

    std::u16string ClassName_;
    tZORNativeClassDefinition Definition_;
};
