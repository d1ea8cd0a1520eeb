// Typed reads and writes of values: C++ types to and from tZORVariant, arrays as std::vector,
// dictionaries as std::map, and the members of an object as a list of name and value.
#pragma once

#include <zor2/dispatch.h>
#include <zor2/exceptions.h>
#include <zor2/string.h>
#include <zor2/text.h>
#include <zor2/variant.h>

#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

// How a typed read treats a value of another kind: Convert applies the language's conversions
// (what built-in functions do with their arguments: "12" reads as the integer 12, void as 0);
// Checked accepts only a value of the type's own kind (an integer is also a real) and raises
// ZORVariantConvertError naming the expected type for any other.
enum class tZORReadMode { Convert, Checked };

// The conversion error for a value that is not of the kind `expected` ("int", "real", "string").
[[noreturn]] void ZORThrowKindError(const tZORVariant& value, const char16_t* expected);

// One member of an object: its name and its value as stored.
struct tZORMember {
    std::u16string Name;
    tZORVariant Value;
};

// The members of an object value, in the object's enumeration order, hidden members left out;
// a list of its own, so the object may change while the caller walks it:
// `for (const auto& [name, value] : ZORMembers(dictionary))`. A value that is no object raises
// the conversion-to-object error, the null object ZORNullAccess.
[[nodiscard]] std::vector<tZORMember> ZORMembers(const tZORVariant& object);
// The elements of an Array value, in order; ZORSpecifyArray for any other object.
[[nodiscard]] std::vector<tZORVariant> ZORArrayElements(const tZORVariant& array);
// A new, empty Array or Dictionary; the caller owns its one reference.
[[nodiscard]] tZORObjectRef<> ZORNewArray();
[[nodiscard]] tZORObjectRef<> ZORNewDictionary();

// The conversions of one C++ type: Read (in either mode), Make (the value of a C++ value) and,
// for the scalar types, As (the caller knows the kind; checked only in debug builds). An
// embedder may write them for a type of its own; code converting a type without them does not
// compile.
template <class T> struct tZORValueTraits;

template <> struct tZORValueTraits<tZORVariant> {
    static tZORVariant Read(const tZORVariant& value, tZORReadMode) { return value; }
    static tZORVariant Make(const tZORVariant& value) { return value; }
};

template <> struct tZORValueTraits<bool> {
    static bool Read(const tZORVariant& value, tZORReadMode mode) {
        if (mode == tZORReadMode::Checked && !value.IsInteger()) ZORThrowKindError(value, u"int");
        return value.ToBoolean();
    }
    static bool As(const tZORVariant& value) { return value.AsInteger() != 0; }
    static tZORVariant Make(bool value) { return tZORVariant(int64_t{value ? 1 : 0}); }
};

// Integers of every width; a value outside the type's range raises ZORRangeError.
template <std::integral T>
requires(!std::same_as<T, bool>) struct tZORValueTraits<T> {
    static T Read(const tZORVariant& value, tZORReadMode mode) {
        if (mode == tZORReadMode::Checked && !value.IsInteger()) ZORThrowKindError(value, u"int");
        return Narrow(value.ToInteger());
    }
    static T As(const tZORVariant& value) { return static_cast<T>(value.AsInteger()); }
    static tZORVariant Make(T value) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t)) {
            if (value > static_cast<T>(std::numeric_limits<int64_t>::max()))
                ZORThrowError(ZORRangeError);
        }
        return tZORVariant(static_cast<int64_t>(value));
    }

private:
    static T Narrow(int64_t value) {
        if constexpr (std::is_signed_v<T>) {
            if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
                ZORThrowError(ZORRangeError);
        } else {
            if (value < 0 || static_cast<uint64_t>(value) > std::numeric_limits<T>::max())
                ZORThrowError(ZORRangeError);
        }
        return static_cast<T>(value);
    }
};

template <std::floating_point T> struct tZORValueTraits<T> {
    static T Read(const tZORVariant& value, tZORReadMode mode) {
        if (mode == tZORReadMode::Checked && !value.IsReal() && !value.IsInteger())
            ZORThrowKindError(value, u"real");
        return static_cast<T>(value.ToReal());
    }
    static T As(const tZORVariant& value) { return static_cast<T>(value.AsReal()); }
    static tZORVariant Make(T value) { return tZORVariant(static_cast<double>(value)); }
};

template <> struct tZORValueTraits<tZORStringRef> {
    static tZORStringRef Read(const tZORVariant& value, tZORReadMode mode) {
        if (mode == tZORReadMode::Checked && !value.IsString()) ZORThrowKindError(value, u"string");
        return value.ToString();
    }
    static tZORStringRef As(const tZORVariant& value) {
        return tZORStringRef::Share(value.AsStringBlock());
    }
    static tZORVariant Make(const tZORStringRef& value) { return tZORVariant(value); }
};

template <> struct tZORValueTraits<std::u16string> {
    using tText = tZORValueTraits<tZORStringRef>;
    static std::u16string Read(const tZORVariant& value, tZORReadMode mode) {
        return Text(tText::Read(value, mode));
    }
    static std::u16string As(const tZORVariant& value) { return Text(tText::As(value)); }
    static tZORVariant Make(const std::u16string& value) {
        return tZORVariant(tZORStringRef(value.c_str(), static_cast<int32_t>(value.size())));
    }

private:
    static std::u16string Text(const tZORStringRef& text) {
        return std::u16string(text.Text(), static_cast<size_t>(text.Length()));
    }
};

// Narrow strings are UTF-8: lone surrogates read as U+FFFD, invalid UTF-8 made into a value
// raises ZORNarrowToWideConversionError.
template <> struct tZORValueTraits<std::string> {
    using tText = tZORValueTraits<tZORStringRef>;
    static std::string Read(const tZORVariant& value, tZORReadMode mode) {
        return Utf8(tText::Read(value, mode));
    }
    static std::string As(const tZORVariant& value) { return Utf8(tText::As(value)); }
    static tZORVariant Make(const std::string& value) {
        return tZORVariant(tZORStringRef::FromNarrow(value.c_str()));
    }

private:
    static std::string Utf8(const tZORStringRef& text) {
        return ZOREncodeUtf8(std::u16string_view(text.Text(), static_cast<size_t>(text.Length())));
    }
};

// An object, null for the script's null; any other kind raises the conversion-to-object
// error in both modes. A value made from an object runs its operations on the object itself
// (tZORVariant::FromObject), as arrays, dictionaries and instances need.
template <> struct tZORValueTraits<tZORObjectRef<>> {
    static tZORObjectRef<> Read(const tZORVariant& value, tZORReadMode) {
        return tZORObjectRef<>::Share(value.ClosureValue().Object);
    }
    static tZORObjectRef<> As(const tZORVariant& value) {
        return tZORObjectRef<>::Share(value.AsObjectClosure().Object);
    }
    static tZORVariant Make(const tZORObjectRef<>& value) {
        return tZORVariant::FromObject(value.Get());
    }
};

// Missing (void) reads as no value, and no value makes void.
template <class T> struct tZORValueTraits<std::optional<T>> {
    static std::optional<T> Read(const tZORVariant& value, tZORReadMode mode) {
        if (value.IsVoid()) return std::nullopt;
        return tZORValueTraits<T>::Read(value, mode);
    }
    static tZORVariant Make(const std::optional<T>& value) {
        return value ? tZORValueTraits<T>::Make(*value) : tZORVariant();
    }
};

// An Array, each element read in the same mode.
template <class T> struct tZORValueTraits<std::vector<T>> {
    static std::vector<T> Read(const tZORVariant& value, tZORReadMode mode) {
        std::vector<T> elements;
        for (const tZORVariant& element : ZORArrayElements(value))
            elements.push_back(tZORValueTraits<T>::Read(element, mode));
        return elements;
    }
    static tZORVariant Make(const std::vector<T>& elements) {
        const tZORObjectRef<> array = ZORNewArray();
        for (size_t i = 0; i < elements.size(); ++i) {
            const tZORVariant element = tZORValueTraits<T>::Make(elements[i]);
            ZORThrowFromResult(
                array->MemberSetByIndex(0, static_cast<int32_t>(i), &element, array.Get()));
        }
        return tZORVariant::FromObject(array.Get());
    }
};

// A Dictionary (or any object: its members), keyed by the member names.
template <class K, class V>
requires std::same_as<K, std::u16string> || std::same_as<K, std::string>
struct tZORValueTraits<std::map<K, V>> {
    static std::map<K, V> Read(const tZORVariant& value, tZORReadMode mode) {
        std::map<K, V> members;
        for (const tZORMember& member : ZORMembers(value))
            members.insert_or_assign(Key(member.Name),
                                     tZORValueTraits<V>::Read(member.Value, mode));
        return members;
    }
    static tZORVariant Make(const std::map<K, V>& members) {
        const tZORObjectRef<> dictionary = ZORNewDictionary();
        for (const auto& [key, value] : members) {
            const tZORStringRef name = tZORValueTraits<K>::Make(key).ToString();
            const tZORVariant element = tZORValueTraits<V>::Make(value);
            ZORThrowFromResult(dictionary->MemberSet(ZOR_MF_CREATE, name.Text(), name.HintSlot(),
                                                     &element, dictionary.Get()),
                               name.Text());
        }
        return tZORVariant::FromObject(dictionary.Get());
    }

private:
    static K Key(const std::u16string& name) {
        if constexpr (std::same_as<K, std::u16string>)
            return name;
        else
            return ZOREncodeUtf8(name);
    }
};

// The value as T by the language's conversions (what a typed function's arguments get).
template <class T> [[nodiscard]] T ZORConvert(const tZORVariant& value) {
    return tZORValueTraits<T>::Read(value, tZORReadMode::Convert);
}
// The value as T when it is of T's kind; else the conversion error naming the expected type.
template <class T> [[nodiscard]] T ZORChecked(const tZORVariant& value) {
    return tZORValueTraits<T>::Read(value, tZORReadMode::Checked);
}
// The value as T when the caller knows its kind (scalar types only; no check in release).
template <class T> [[nodiscard]] T ZORAs(const tZORVariant& value) {
    return tZORValueTraits<T>::As(value);
}
// The value of a C++ value; texts are UTF-16 or, narrow, UTF-8.
template <class T> [[nodiscard]] tZORVariant ZORMakeValue(const T& value) {
    return tZORValueTraits<T>::Make(value);
}
[[nodiscard]] inline tZORVariant ZORMakeValue(const char16_t* text) {
    return tZORVariant(text);
}
[[nodiscard]] inline tZORVariant ZORMakeValue(const char* text) {
    return tZORVariant::FromNarrow(text);
}
