// The C++ object an instance of a built class holds, and finding it from an object or a value.
#pragma once

#include <zor2/bind_values.h>
#include <zor2/dispatch.h>
#include <zor2/exceptions.h>
#include <zor2/native.h>
#include <zor2/native_instance.h>
#include <zor2/variant.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

// A new instance of a native class object, set up as `new` sets one up (the class name, the
// native data, the members) but without running the constructor; the caller owns its reference.
// ZORInvalidParam for an object that is no native class.
[[nodiscard]] tZORObjectRef<> ZORNewUnconstructedInstance(iZORDispatch2* classobject);

namespace ZORBindDetail {

// An instance's native data: its T once made, and the class object that made the instance
// (members answering a new T make it an instance of that class), until the instance is
// invalidated. A member running holds the T too, so the script it calls may end or remake the
// instance's T.
template <class T> class tInstanceData : public tZORNativeInstance {
public:
    explicit tInstanceData(iZORDispatch2* classobject)
        : Class(tZORObjectRef<>::Share(classobject)) {}
    void Invalidate() override {
        Object.reset();
        Class.Reset();
    }
    std::shared_ptr<T> Object;
    tZORObjectRef<> Class;
};

// The class id the last class builder for T was made with (-1 before any): how an argument
// taken as a T finds the T in its object.
template <class T> inline std::atomic<int32_t> BoundClassID{-1};

// The native data of the class `classid` an object holds, when it is a T's; else null.
template <class T> tInstanceData<T>* InstanceDataIn(iZORDispatch2* object, int32_t classid) {
    if (classid < 0) return nullptr;
    return dynamic_cast<tInstanceData<T>*>(
        ZORGetNativeInstance<iZORNativeInstance>(object, classid));
}

// The T an object holds for the class `classid`, or null.
template <class T> std::shared_ptr<T> InstanceIn(iZORDispatch2* object, int32_t classid) {
    tInstanceData<T>* data = InstanceDataIn<T>(object, classid);
    return data ? data->Object : nullptr;
}

// The T an argument's object holds; ZORInvalidParam when it holds none, the conversion error
// for a value that is no object.
template <class T> std::shared_ptr<T> ArgumentInstance(const tZORVariant& value) {
    std::shared_ptr<T> held =
        InstanceIn<T>(value.ClosureValue().Object, BoundClassID<T>.load(std::memory_order_relaxed));
    if (!held) ZORThrowError(ZORInvalidParam);
    return held;
}

template <class V>
concept HasMakeTraits = requires(const V& value) {
    tZORValueTraits<V>::Make(value);
};
// A result of type V is a new instance holding it: V is a class without value traits.
template <class V> inline constexpr bool IsInstanceResult = false;
template <class V>
requires std::is_class_v<V>
inline constexpr bool IsInstanceResult<V> = !HasMakeTraits<V>;

// A new instance of the class object holding `object`, as a value; ZORInvalidParam when the
// class is not one built for V.
template <class V> tZORVariant NewInstanceValue(iZORDispatch2* classobject, V object) {
    const tZORObjectRef<> instance = ZORNewUnconstructedInstance(classobject);
    tInstanceData<V>* data =
        InstanceDataIn<V>(instance.Get(), BoundClassID<V>.load(std::memory_order_relaxed));
    if (!data) ZORThrowError(ZORInvalidParam);
    data->Object = std::make_shared<V>(std::move(object));
    return tZORVariant::FromObject(instance.Get());
}

// What a member answering `value` gives: a new instance of `resultclass` for a built class's
// object, else the value ZORMakeValue makes.
template <class V> tZORVariant ResultValue(const V& value, iZORDispatch2* resultclass) {
    if constexpr (IsInstanceResult<V>)
        return NewInstanceValue<V>(resultclass, value);
    else
        return ZORMakeValue(value);
}

} // namespace ZORBindDetail
