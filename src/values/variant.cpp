// Variant conversions between kinds, in-place conversions, and their errors.
#include <zor2/variant.h>

#include "values/floating_point.h"
#include "values/number_reader.h"
#include "values/text_format.h"

#include <zor2/exceptions.h>

#include <cinttypes>

namespace {

[[noreturn]] void ThrowConvertError(const tZORVariant& value, const char16_t* target) {
    ZORThrowVariantError(ZORVariantConvertError, {ToDebugText(value), tZORStringRef(target)});
}

[[noreturn]] void ThrowConvertToObjectError(const tZORVariant& value) {
    ZORThrowVariantError(ZORVariantConvertErrorToObject, {ToDebugText(value)});
}

// The number a string's text reads as (integer or real), or integer 0.
tZORVariant StringToNumber(const tZORStringBlock* block) {
    tZORVariant number;
    // A string value may have no block, which reads as the empty text.
    const char16_t* cursor = block ? block->BlockText() : u"";
    if (!ParseNumberText(cursor, number)) number = int64_t{0};
    return number;
}

// Truncation toward zero; NaN and values outside the 64-bit range give the minimum integer.
int64_t RealToInteger(double value) {
    // The upper bound is exclusive because 2 to the 63rd is a double but no int64_t; NaN fails
    // both tests. Casting such a value would be undefined behaviour.
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0)
        return static_cast<int64_t>(value);
    return INT64_MIN;
}

tZORStringRef ObjectText(const tZORObjectClosure& closure) {
    return FormatString("(object 0x%016" PRIXPTR ":0x%016" PRIXPTR ")",
                        reinterpret_cast<uintptr_t>(closure.Object),
                        reinterpret_cast<uintptr_t>(closure.ObjThis));
}

// Releases the references of an object value, the object's first, where one may be the last.
[[gnu::noinline]] void ReleaseClosureByCalls(iZORDispatch2* object, iZORDispatch2* objthis) {
    if (object) ZORRelease(object);
    if (objthis) ZORRelease(objthis);
}

} // namespace

const char16_t* ZORVariantTypeName(uint32_t type) {
    switch (type) {
    case vtVoid: return u"void";
    case vtObject: return u"object";
    case vtString: return u"string";
    case vtOctet: return u"octet";
    case vtInteger: return u"int";
    case vtReal: return u"real";
    default: return u"unknown";
    }
}

void tZORVariant::ReleaseContentAsDestroyed() {
    const tZORVariantType type = Type_;
    // Set before the releases, which may run other code: a second call would then find nothing
    // left to release.
    Type_ = vtVoid;
    if (type == vtObject) { // the most common kind, tested first
        // No reference the last: released without a call, and so without a stack frame.
        iZORDispatch2* const object = Closure_.Object;
        // An ObjThis equal to Object holds no reference of its own, as SetClosureThis takes none
        // for it, so it must not be released.
        iZORDispatch2* const objthis = Closure_.ObjThis != object ? Closure_.ObjThis : nullptr;
        if (object && !ZORReleaseUnlessLast(object)) return ReleaseClosureByCalls(object, objthis);
        if (objthis && !ZORReleaseUnlessLast(objthis)) (void)objthis->Release();
    } else if (type == vtString) {
        if (String_) ZORReleaseBlock(String_);
    } else if (type == vtOctet) {
        if (Octet_) Octet_->Release();
    }
}

int64_t tZORVariant::ToIntegerSlow() const {
    switch (Type_) {
    case vtVoid: return 0;
    case vtString: {
        tZORVariant number = StringToNumber(String_);
        // An integer text keeps all its 64 bits; a text that reads as 3.9 is truncated to 3.
        return number.IsInteger() ? number.AsInteger() : RealToInteger(number.AsReal());
    }
    case vtInteger: return Integer_;
    case vtReal: return RealToInteger(Real_);
    default: ThrowConvertError(*this, u"int");
    }
}

double tZORVariant::ToReal() const {
    ZORMaskFloatingPoint();
    switch (Type_) {
    case vtVoid: return 0.0;
    case vtString: {
        tZORVariant number = StringToNumber(String_);
        // Integers beyond 2 to the 53rd may be rounded here.
        return number.IsInteger() ? static_cast<double>(number.AsInteger()) : number.AsReal();
    }
    case vtInteger: return static_cast<double>(Integer_);
    case vtReal: return Real_;
    default: ThrowConvertError(*this, u"real");
    }
}

bool tZORVariant::ToBooleanSlow() const {
    switch (Type_) {
    case vtObject: return Closure_.Object != nullptr;
    // A string goes through the integer, so one that reads as 0.5 is false, while the real 0.5 is
    // true.
    case vtString: return ToIntegerSlow() != 0;
    case vtOctet: return Octet_ != nullptr;
    case vtInteger: return Integer_ != 0;
    // NaN is unequal to 0.0 and so counts as true; both zeros are false.
    case vtReal: ZORMaskFloatingPoint(); return Real_ != 0.0;
    default: return false;
    }
}

tZORStringRef tZORVariant::ToString() const {
    switch (Type_) {
    case vtObject: return ObjectText(Closure_);
    case vtString: return tZORStringRef::Share(String_);
    case vtOctet: ThrowConvertError(*this, u"string");
    case vtInteger: return Integer64ToText(Integer_);
    case vtReal: return RealToText(Real_);
    default: return {};
    }
}

// The pointer comes without an added reference; void reads as the empty octet, which is null.
tZOROctetBlock* tZORVariant::OctetValue() const {
    if (Type_ == vtOctet) return Octet_;
    if (Type_ == vtVoid) return nullptr;
    ThrowConvertError(*this, u"octet");
}

// The reference leads into the variant itself, so it is of use only while the variant stays an
// object.
const tZORObjectClosure& tZORVariant::ClosureValue() const {
    if (Type_ != vtObject) ThrowConvertToObjectError(*this);
    return Closure_;
}

tZORObjectClosure& tZORVariant::ClosureValue() {
    if (Type_ != vtObject) ThrowConvertToObjectError(*this);
    return Closure_;
}

void tZORVariant::ToStringInPlace() {
    // ToString finishes before the assignment, so when it throws for an octet the value is
    // unchanged.
    if (Type_ != vtString) *this = tZORVariant(ToString());
}

void tZORVariant::ToIntegerInPlace() {
    if (Type_ != vtInteger) *this = ToInteger();
}

void tZORVariant::ToRealInPlace() {
    if (Type_ != vtReal) *this = ToReal();
}

void tZORVariant::ToOctetInPlace() {
    // Only void converts, to the empty octet; strings, numbers and objects are refused.
    if (Type_ == vtVoid)
        *this = AdoptOctet(nullptr);
    else if (Type_ != vtOctet)
        ThrowConvertError(*this, u"octet");
}

void tZORVariant::ToNumberInPlace() {
    switch (Type_) {
    case vtVoid: *this = int64_t{0}; break;
    // The number is read completely before the assignment gives up the string's block.
    case vtString: *this = StringToNumber(String_); break;
    case vtInteger:
    case vtReal: break;
    default: ThrowConvertError(*this, u"int/real");
    }
}

void tZORVariant::SetClosureThis(iZORDispatch2* objthis) {
    if (Type_ != vtObject) ThrowConvertToObjectError(*this);
    iZORDispatch2* const object = Closure_.Object;
    // The new reference is taken before the old one is given back, or setting the same objthis
    // again could destroy it in between. One equal to object takes none, matching the release.
    if (objthis && objthis != object) ZORAddRef(objthis);
    iZORDispatch2* old = Closure_.ObjThis;
    // Stored before the release, so code run by that release finds the new objthis in place.
    Closure_.ObjThis = objthis;
    if (old && old != object) ZORRelease(old);
}
