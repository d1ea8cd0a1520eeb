// The object interface every script-visible object implements, with its result codes and flags.
#pragma once

#include <cstdint>

class tZORVariant;
struct tZORObjectClosure;
struct tZORStringBlock;
class iZORNativeInstance;

// A dispatch result code: negative = failure; 1 and 2 carry yes/no answers.
// Results are converted to exceptions only through ZORThrowFromResult.
class [[nodiscard]] tZORResult {
public:
    explicit constexpr tZORResult(int32_t code) : Code_(code) {}
    constexpr int32_t Code() const { return Code_; }
    constexpr bool Failed() const { return Code_ < 0; }
    constexpr bool Succeeded() const { return Code_ >= 0; }
    friend constexpr bool operator==(tZORResult, tZORResult) = default;

private:
    int32_t Code_;
};

inline constexpr tZORResult ZOR_OK{0};
inline constexpr tZORResult ZOR_TRUE{1};
inline constexpr tZORResult ZOR_FALSE{2};
inline constexpr tZORResult ZOR_ERR_FAIL{-1};
inline constexpr tZORResult ZOR_ERR_NO_MEMBER{-1001};
inline constexpr tZORResult ZOR_ERR_UNSUPPORTED{-1002};
inline constexpr tZORResult ZOR_ERR_BAD_ARGUMENT{-1003};
inline constexpr tZORResult ZOR_ERR_ARG_COUNT{-1004};
inline constexpr tZORResult ZOR_ERR_WRONG_KIND{-1005};
inline constexpr tZORResult ZOR_ERR_DEAD_OBJECT{-1006};
inline constexpr tZORResult ZOR_ERR_ACCESS{-1007};
inline constexpr tZORResult ZOR_ERR_WRONG_CONTEXT{-1008};

// Flag bits of member operations.
inline constexpr uint32_t ZOR_MF_OP_MASK = 0x0000001F;
inline constexpr uint32_t ZOR_MF_CREATE = 0x00000200;
inline constexpr uint32_t ZOR_MF_MUST_EXIST = 0x00000400;
inline constexpr uint32_t ZOR_MF_DIRECT = 0x00000800;
inline constexpr uint32_t ZOR_MF_HIDDEN = 0x00001000;
inline constexpr uint32_t ZOR_MF_STATIC = 0x00010000;
inline constexpr uint32_t ZOR_MF_ENUM_NO_VALUE = 0x00100000;

// Operator codes of MemberOperate (flags & ZOR_MF_OP_MASK).
// ORDER: numbered as the virtual machine's operator instructions expect.
enum : uint32_t {
    ZOR_OP_BAND = 1,
    ZOR_OP_BOR = 2,
    ZOR_OP_BXOR = 3,
    ZOR_OP_SUB = 4,
    ZOR_OP_ADD = 5,
    ZOR_OP_MOD = 6,
    ZOR_OP_DIV = 7,
    ZOR_OP_IDIV = 8,
    ZOR_OP_MUL = 9,
    ZOR_OP_LOR = 10,
    ZOR_OP_LAND = 11,
    ZOR_OP_SAR = 12,
    ZOR_OP_SAL = 13,
    ZOR_OP_SR = 14,
    ZOR_OP_INC = 15,
    ZOR_OP_DEC = 16,
};

// NativeInstanceAccess requests.
inline constexpr int32_t ZOR_NI_REGISTER = 1;
inline constexpr int32_t ZOR_NI_GET = 2;

// ClassInfoQuery requests.
inline constexpr int32_t ZOR_CI_GET_CLASS_NAME = 0;
inline constexpr int32_t ZOR_CI_ADD_CLASS_NAME = 1;
inline constexpr int32_t ZOR_CI_SET_FINALIZE_NAME = 2;
inline constexpr int32_t ZOR_CI_SET_MISSING_NAME = 3;

class iZORDispatch2;
inline void ZORAddRef(iZORDispatch2* object);
inline bool ZORReleaseUnlessLast(iZORDispatch2* object);

// The object interface: 29 operations in fixed slot order. A null member name designates the
// object itself. `hint` caches the member name's BlockHash (0 = unknown) and may be updated by
// the callee. `objthis` is the this-context functions, properties and accessors run on.
// ORDER: slot order of the interface; implementations add their own operations after it.
class iZORDispatch2 {
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;

    virtual tZORResult FuncCall(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                tZORVariant* result, int32_t numparams, tZORVariant** param,
                                iZORDispatch2* objthis) = 0;
    virtual tZORResult FuncCallByIndex(uint32_t flags, int32_t num, tZORVariant* result,
                                       int32_t numparams, tZORVariant** param,
                                       iZORDispatch2* objthis) = 0;
    virtual tZORResult MemberGet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                 tZORVariant* result, iZORDispatch2* objthis) = 0;
    virtual tZORResult MemberGetByIndex(uint32_t flags, int32_t num, tZORVariant* result,
                                        iZORDispatch2* objthis) = 0;
    virtual tZORResult MemberSet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                 const tZORVariant* param, iZORDispatch2* objthis) = 0;
    virtual tZORResult MemberSetByIndex(uint32_t flags, int32_t num, const tZORVariant* param,
                                        iZORDispatch2* objthis) = 0;
    virtual tZORResult MemberCount(int32_t* result, const char16_t* membername, uint32_t* hint,
                                   iZORDispatch2* objthis) = 0;
    virtual tZORResult MemberCountByIndex(int32_t* result, int32_t num, iZORDispatch2* objthis) = 0;
    virtual tZORResult MemberSetByBlock(uint32_t flags, tZORStringBlock* name,
                                        const tZORVariant* param, iZORDispatch2* objthis) = 0;
    virtual tZORResult EnumerateMembers(uint32_t flags, tZORObjectClosure* callback,
                                        iZORDispatch2* objthis) = 0;
    virtual tZORResult MemberDelete(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                    iZORDispatch2* objthis) = 0;
    virtual tZORResult MemberDeleteByIndex(uint32_t flags, int32_t num, iZORDispatch2* objthis) = 0;
    virtual tZORResult MemberInvalidate(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                        iZORDispatch2* objthis) = 0;
    virtual tZORResult MemberInvalidateByIndex(uint32_t flags, int32_t num,
                                               iZORDispatch2* objthis) = 0;
    virtual tZORResult MemberIsValid(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                     iZORDispatch2* objthis) = 0;
    virtual tZORResult MemberIsValidByIndex(uint32_t flags, int32_t num,
                                            iZORDispatch2* objthis) = 0;
    virtual tZORResult CreateInstance(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                      iZORDispatch2** result, int32_t numparams,
                                      tZORVariant** param, iZORDispatch2* objthis) = 0;
    virtual tZORResult CreateInstanceByIndex(uint32_t flags, int32_t num, iZORDispatch2** result,
                                             int32_t numparams, tZORVariant** param,
                                             iZORDispatch2* objthis) = 0;
    virtual tZORResult ReservedSlot20() = 0;
    virtual tZORResult InstanceOfTest(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                      const char16_t* classname, iZORDispatch2* objthis) = 0;
    virtual tZORResult InstanceOfTestByIndex(uint32_t flags, int32_t num, const char16_t* classname,
                                             iZORDispatch2* objthis) = 0;
    virtual tZORResult MemberOperate(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                     tZORVariant* result, const tZORVariant* param,
                                     iZORDispatch2* objthis) = 0;
    virtual tZORResult MemberOperateByIndex(uint32_t flags, int32_t num, tZORVariant* result,
                                            const tZORVariant* param, iZORDispatch2* objthis) = 0;
    virtual tZORResult NativeInstanceAccess(int32_t request, int32_t classid,
                                            iZORNativeInstance** pointer) = 0;
    virtual tZORResult ClassInfoQuery(int32_t request, int32_t index, tZORVariant* value) = 0;
    virtual tZORResult ReservedSlot27() = 0;
    virtual tZORResult ReservedSlot28() = 0;

protected:
    ~iZORDispatch2() = default; // objects are destroyed through Release, never deleted here

    // The reference count of an object that lets ZORAddRef and ZORRelease change it inline
    // (every tZORDispatch); 0 for an object that counts only through its AddRef and Release.
    int32_t InlineRefCount_ = 0;

private:
    friend void ZORAddRef(iZORDispatch2* object);
    friend bool ZORReleaseUnlessLast(iZORDispatch2* object);
};

// Adds a reference to an object: inline where the object keeps an inline count, else by AddRef.
inline void ZORAddRef(iZORDispatch2* object) {
    if (object->InlineRefCount_ > 0)
        ++object->InlineRefCount_;
    else
        (void)object->AddRef();
}

// Releases a reference of an object inline unless it is the last one or the object counts only
// through its own Release: false, with nothing done, when Release is to be called.
inline bool ZORReleaseUnlessLast(iZORDispatch2* object) {
    if (object->InlineRefCount_ <= 1) return false;
    --object->InlineRefCount_;
    return true;
}

// Releases a reference of an object: inline unless Release is needed (it frees the object at its
// last reference).
inline void ZORRelease(iZORDispatch2* object) {
    if (!ZORReleaseUnlessLast(object)) (void)object->Release();
}

// A counted reference to a dispatch object.
template <class T = iZORDispatch2> class tZORObjectRef {
public:
    tZORObjectRef() = default;
    // Adopts a reference the caller owns.
    static tZORObjectRef Adopt(T* object) {
        tZORObjectRef r;
        r.Object_ = object;
        return r;
    }
    // Shares an object, adding a reference.
    static tZORObjectRef Share(T* object) {
        if (object) ZORAddRef(object);
        return Adopt(object);
    }
    tZORObjectRef(const tZORObjectRef& other) : Object_(other.Object_) {
        if (Object_) ZORAddRef(Object_);
    }
    tZORObjectRef(tZORObjectRef&& other) noexcept : Object_(other.Object_) {
        other.Object_ = nullptr;
    }
    ~tZORObjectRef() { Reset(); }
    tZORObjectRef& operator=(tZORObjectRef other) noexcept {
        T* old = Object_;
        Object_ = other.Object_;
        other.Object_ = old;
        return *this;
    }
    void Reset() {
        if (T* o = Object_) {
            Object_ = nullptr;
            ZORRelease(o);
        }
    }
    // Gives up the reference without releasing it.
    T* Detach() {
        T* o = Object_;
        Object_ = nullptr;
        return o;
    }
    T* Get() const { return Object_; }
    T* operator->() const { return Object_; }
    explicit operator bool() const { return Object_ != nullptr; }

private:
    T* Object_ = nullptr;
};
