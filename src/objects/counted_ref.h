// tZORCountedRef: a counted reference to an engine object that keeps its own holder count.
#pragma once

#include <utility>

// For objects of one thread that count their holders themselves (T has AddRef() and Release(),
// which frees the object at the last holder): no control block and no atomic counts, as a
// shared pointer would have.
template <class T> class tZORCountedRef {
public:
    tZORCountedRef() = default;
    // Adopts a reference the caller owns.
    static tZORCountedRef Adopt(T* object) {
        tZORCountedRef r;
        r.Object_ = object;
        return r;
    }
    // Shares an object, adding a reference.
    static tZORCountedRef Share(T* object) {
        if (object) object->AddRef();
        return Adopt(object);
    }
    tZORCountedRef(const tZORCountedRef& other) : Object_(other.Object_) {
        if (Object_) Object_->AddRef();
    }
    tZORCountedRef(tZORCountedRef&& other) noexcept
        : Object_(std::exchange(other.Object_, nullptr)) {}
    ~tZORCountedRef() { Reset(); }
    tZORCountedRef& operator=(tZORCountedRef other) noexcept {
        std::swap(Object_, other.Object_);
        return *this;
    }
    void Reset() {
        if (T* o = std::exchange(Object_, nullptr)) o->Release();
    }
    T* Get() const { return Object_; }
    T* operator->() const { return Object_; }
    T& operator*() const { return *Object_; }
    explicit operator bool() const { return Object_ != nullptr; }

private:
    T* Object_ = nullptr;
};
