// The value type of the language: a tagged variant holding void, an object reference, a string,
// an octet string, a 64-bit integer or a real, and owning a counted reference to what it holds.
#pragma once

#include <zor2/assertions.h>
#include <zor2/dispatch.h>
#include <zor2/string.h>

#include <cstdint>
#include <cstring>
#include <utility>

enum tZORVariantType : uint32_t {
    vtVoid = 0,
    vtObject = 1,
    vtString = 2,
    vtOctet = 3,
    vtInteger = 4,
    vtReal = 5,
};

// "void", "object", "string", "octet", "int", "real"; "unknown" for any other tag.
const char16_t* ZORVariantTypeName(uint32_t type);

// An object reference: the object and the this-context calls through it run on. The object holds
// a reference when not null, and so does a this-context other than the object: a closure whose
// this-context is its object holds one reference for both. A null Object is the script's null.
struct tZORObjectClosure {
    iZORDispatch2* Object;
    iZORDispatch2* ObjThis;

    // The this-context an operation through this closure runs on: the bound one, else the one
    // the caller offers (null: none), else the object itself. Every caller chooses it here.
    iZORDispatch2* ChooseThis(iZORDispatch2* offered) const {
        return ObjThis ? ObjThis : (offered ? offered : Object);
    }
    // Whether the this-context is `owner` and holds a reference of its own. An object that
    // stores such a closure gives that reference back, so that what is bound to it does not keep
    // it alive; a closure whose object is `owner` too holds no reference for the this-context.
    bool IsSelfBound(const iZORDispatch2* owner) const {
        return ObjThis == owner && Object != owner;
    }

    // Forwarders to the object's interface; a null Object throws ZORNullAccess.
    tZORResult FuncCall(uint32_t flags, const char16_t* membername, uint32_t* hint,
                        tZORVariant* result, int32_t numparams, tZORVariant** param,
                        iZORDispatch2* objthis) const;
    tZORResult PropGet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                       tZORVariant* result, iZORDispatch2* objthis) const;
    tZORResult PropSet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                       const tZORVariant* param, iZORDispatch2* objthis) const;
    tZORResult Operation(uint32_t flags, const char16_t* membername, uint32_t* hint,
                         tZORVariant* result, const tZORVariant* param,
                         iZORDispatch2* objthis) const;
    tZORResult Invalidate(uint32_t flags, const char16_t* membername, uint32_t* hint,
                          iZORDispatch2* objthis) const;
    tZORResult IsValid(uint32_t flags, const char16_t* membername, uint32_t* hint,
                       iZORDispatch2* objthis) const;

private:
    iZORDispatch2* CheckedObject() const;
};

// A heap byte string; RefCount 1 means one owner. The empty octet string is a null pointer.
struct tZOROctetBlock {
    int32_t Length;
    int32_t RefCount;
    uint8_t* Data;

    // A new block holding a copy of the bytes; null for no data or length 0.
    static tZOROctetBlock* Create(const uint8_t* data, int32_t length);
    // A new block holding a followed by b; null when both are empty.
    static tZOROctetBlock* Concat(const tZOROctetBlock* a, const tZOROctetBlock* b);
    void AddRef() { ++RefCount; }
    void Release();
};

class tZORVariant {
public:
    tZORVariant() : Integer_(0), Type_(vtVoid) {}
    explicit tZORVariant(iZORDispatch2* object, iZORDispatch2* objthis = nullptr)
        : Type_(vtObject) {
        Closure_.Object = object;
        Closure_.ObjThis = objthis;
        AddRefClosure();
    }
    tZORVariant(const tZORObjectClosure& closure) : tZORVariant(closure.Object, closure.ObjThis) {}
    // An object value whose operations run on the object itself, as the values `new` and
    // literals give: what an array, a dictionary or an instance made in C++ needs so that
    // scripts can index it and call its methods. (The constructor from an object alone leaves
    // the this-context to whoever uses the value.)
    static tZORVariant FromObject(iZORDispatch2* object) { return tZORVariant(object, object); }
    tZORVariant(const tZORStringRef& string) : Type_(vtString) {
        String_ = string.Block();
        if (String_) ZORAddRefBlock(String_);
    }
    tZORVariant(tZORStringRef&& string) : Type_(vtString) { String_ = string.Detach(); }
    tZORVariant(const char16_t* text) : tZORVariant(tZORStringRef(text)) {}
    static tZORVariant FromNarrow(const char* narrow) {
        return tZORVariant(tZORStringRef::FromNarrow(narrow));
    }
    tZORVariant(int32_t value) : Integer_(value), Type_(vtInteger) {}
    tZORVariant(int64_t value) : Integer_(value), Type_(vtInteger) {}
    tZORVariant(double value) : Real_(value), Type_(vtReal) {}
    tZORVariant(const uint8_t* data, int32_t length) : Type_(vtOctet) {
        Octet_ = tZOROctetBlock::Create(data, length);
    }
    // Adopts an octet block the caller owns one reference of.
    static tZORVariant AdoptOctet(tZOROctetBlock* octet) {
        tZORVariant v;
        v.Type_ = vtOctet;
        v.Octet_ = octet;
        return v;
    }

    tZORVariant(const tZORVariant& other) {
        CopyRaw(other);
        if (IsCounted()) AddRefContent();
    }
    tZORVariant(tZORVariant&& other) noexcept {
        CopyRaw(other);
        other.Type_ = vtVoid;
    }
    ~tZORVariant() {
        if (IsCounted()) ReleaseContentAsDestroyed();
    }
    // Takes the new references first; the old content is released last, once this holds the new
    // one (self-assignment safe).
    tZORVariant& operator=(const tZORVariant& other) {
        if (IsCounted() || other.IsCounted()) {
            if (HoldsSameReferences(other)) return *this; // e.g. the same object read again
            tZORVariant old(std::move(*this));
            CopyRaw(other);
            AddRefContent();
        } else {
            CopyRaw(other);
        }
        return *this;
    }
    tZORVariant& operator=(tZORVariant&& other) noexcept {
        if (this != &other) {
            tZORVariant old(std::move(*this));
            CopyRaw(other);
            other.Type_ = vtVoid;
        }
        return *this;
    }
    tZORVariant& operator=(int64_t value) {
        Clear();
        Integer_ = value;
        Type_ = vtInteger;
        return *this;
    }
    tZORVariant& operator=(int32_t value) { return *this = static_cast<int64_t>(value); }
    tZORVariant& operator=(double value) {
        Clear();
        Real_ = value;
        Type_ = vtReal;
        return *this;
    }
    tZORVariant& operator=(const tZORStringRef& string) { return *this = tZORVariant(string); }
    tZORVariant& operator=(tZORStringRef&& string) {
        return *this = tZORVariant(std::move(string));
    }
    tZORVariant& operator=(const char16_t* text) { return *this = tZORVariant(text); }
    // Replaces the content with an object reference.
    void SetObject(iZORDispatch2* object, iZORDispatch2* objthis = nullptr) {
        *this = tZORVariant(object, objthis);
    }
    void SetOctet(const uint8_t* data, int32_t length) { *this = tZORVariant(data, length); }

    // Releases the content; the variant becomes void.
    void Clear() {
        if (IsCounted()) {
            tZORVariant old(std::move(*this)); // leaves this void before the release
        }
        Type_ = vtVoid;
    }

    tZORVariantType Type() const { return Type_; }
    bool IsVoid() const { return Type_ == vtVoid; }
    bool IsObject() const { return Type_ == vtObject; }
    bool IsString() const { return Type_ == vtString; }
    bool IsOctet() const { return Type_ == vtOctet; }
    bool IsInteger() const { return Type_ == vtInteger; }
    bool IsReal() const { return Type_ == vtReal; }
    // True for the kinds that hold a reference (object, string, octet).
    bool IsCounted() const { return Type_ - 1u < 3u; }

    // Unchecked access: the caller knows the tag (checked in debug builds).
    int64_t AsInteger() const {
        ZOR_ASSERT(Type_ == vtInteger, "AsInteger of a value that is no integer");
        return Integer_;
    }
    double AsReal() const {
        ZOR_ASSERT(Type_ == vtReal, "AsReal of a value that is no real");
        return Real_;
    }
    const tZORObjectClosure& AsObjectClosure() const {
        ZOR_ASSERT(Type_ == vtObject, "AsObjectClosure of a value that is no object");
        return Closure_;
    }
    tZORObjectClosure& AsObjectClosure() {
        ZOR_ASSERT(Type_ == vtObject, "AsObjectClosure of a value that is no object");
        return Closure_;
    }
    // Hands the references of an object value to the caller, who releases them; the value is
    // left void.
    tZORObjectClosure TakeObjectClosure() {
        ZOR_ASSERT(Type_ == vtObject, "TakeObjectClosure of a value that is no object");
        Type_ = vtVoid;
        return Closure_;
    }
    tZORStringBlock* AsStringBlock() const {
        ZOR_ASSERT(Type_ == vtString, "AsStringBlock of a value that is no string");
        return String_;
    }
    tZOROctetBlock* AsOctet() const {
        ZOR_ASSERT(Type_ == vtOctet, "AsOctet of a value that is no octet string");
        return Octet_;
    }
    // Direct writes for hot paths; the caller knows the tag (checked in debug builds).
    void SetIntegerUnchecked(int64_t value) {
        ZOR_ASSERT(Type_ == vtInteger, "SetIntegerUnchecked of a value that is no integer");
        Integer_ = value;
    }
    void SetRealUnchecked(double value) {
        ZOR_ASSERT(Type_ == vtReal, "SetRealUnchecked of a value that is no real");
        Real_ = value;
    }

    // Conversions; an impossible one throws eZORVariantError.
    int64_t ToInteger() const { return Type_ == vtInteger ? Integer_ : ToIntegerSlow(); }
    double ToReal() const;
    bool ToBoolean() const { return Type_ == vtInteger ? Integer_ != 0 : ToBooleanSlow(); }
    tZORStringRef ToString() const;
    tZOROctetBlock* OctetValue() const; // no reference added
    const tZORObjectClosure& ClosureValue() const;
    tZORObjectClosure& ClosureValue();

    void ToStringInPlace();
    void ToIntegerInPlace();
    void ToRealInPlace();
    void ToOctetInPlace();
    void ToNumberInPlace();

    // Replaces the this-context of an object value.
    void SetClosureThis(iZORDispatch2* objthis);

private:
    void CopyRaw(const tZORVariant& other) {
        std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other),
                    sizeof(tZORVariant));
    }
    void AddRefClosure() const {
        if (Closure_.Object) ZORAddRef(Closure_.Object);
        if (Closure_.ObjThis && Closure_.ObjThis != Closure_.Object) ZORAddRef(Closure_.ObjThis);
    }
    void AddRefContent() const {
        if (Type_ == vtObject) {
            AddRefClosure();
        } else if (Type_ == vtString) {
            if (String_) ZORAddRefBlock(String_);
        } else if (Type_ == vtOctet) {
            if (Octet_) Octet_->AddRef();
        }
    }
    // Sets the tag to void first, so a re-entrant release sees a void value, then releases.
    void ReleaseContentAsDestroyed();
    // True when both hold the very same counted content: assigning one to the other changes
    // nothing.
    bool HoldsSameReferences(const tZORVariant& other) const {
        if (Type_ != other.Type_) return false;
        switch (Type_) {
        case vtObject:
            return Closure_.Object == other.Closure_.Object &&
                   Closure_.ObjThis == other.Closure_.ObjThis;
        case vtString: return String_ == other.String_;
        case vtOctet: return Octet_ == other.Octet_;
        default: return false;
        }
    }
    int64_t ToIntegerSlow() const;
    bool ToBooleanSlow() const;

    union {
        tZORObjectClosure Closure_;
        tZORStringBlock* String_;
        tZOROctetBlock* Octet_;
        int64_t Integer_;
        double Real_;
    };
    tZORVariantType Type_;
};
