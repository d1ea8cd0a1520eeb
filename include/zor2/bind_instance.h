// The C++ object an instance of a built class holds, and finding it from an object or a value.
#pragma once

#include <zor2/dispatch.h>
#include <zor2/exceptions.h>
#include <zor2/native.h>
#include <zor2/native_instance.h>
#include <zor2/variant.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace ZORBindDetail {

// An instance's native data: its T once made, until the instance is invalidated. A member
// running holds the T too, so the script it calls may end or remake the instance's T.
template <class T> class tInstanceData : public tZORNativeInstance {
public:
    void Invalidate() override { Object.reset(); }
    std::shared_ptr<T> Object;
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

} // namespace ZORBindDetail
