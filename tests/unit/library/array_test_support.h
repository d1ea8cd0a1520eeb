// Helpers for Array tests: making arrays, calling members by name, reading elements and errors.
#pragma once

#include "library/array.h"
#include "objects/object_test_support.h"
#include "values/text_format.h"

#include <zor2/exceptions.h>
#include <zor2/text.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

// UTF-8 of a text, for failure messages.
inline std::string U8(const std::u16string& text) {
    return ZOREncodeUtf8(text);
}

// A new array holding the values.
inline tZORObjectRef<> MakeArray(std::initializer_list<tZORVariant> values = {}) {
    tZORObjectRef<> array = NewArrayObject();
    int32_t i = 0;
    for (const tZORVariant& value : values) {
        ZORThrowFromResult(array->MemberSetByIndex(0, i++, &value, array.Get()));
    }
    return array;
}

// Calls member `name` of `object` (this-context: the object) with the arguments; failures
// are thrown as their errors.
inline tZORVariant Call(iZORDispatch2* object, const char16_t* name,
                        std::vector<tZORVariant> arguments = {}) {
    std::vector<tZORVariant*> pointers;
    for (tZORVariant& argument : arguments)
        pointers.push_back(&argument);
    tZORVariant result;
    ZORThrowFromResult(object->FuncCall(0, name, nullptr, &result,
                                        static_cast<int32_t>(pointers.size()), pointers.data(),
                                        object),
                       name);
    return result;
}

// The message of the error `body` throws; empty when it throws none.
template <class F> std::u16string ErrorOf(F&& body) {
    try {
        body();
    } catch (const eZOR& error) {
        return Text(error.GetMessageText());
    }
    return {};
}

inline std::u16string MessageText(const tZORMessageEntry& message,
                                  std::initializer_list<tZORStringRef> arguments = {}) {
    return Text(ZORFormatMessage(message, arguments));
}

inline std::vector<tZORVariant> Elements(iZORDispatch2* array) {
    std::vector<tZORVariant> items(static_cast<size_t>(ArrayElementCount(array)));
    CopyOutArrayElements(array, items.data());
    return items;
}

// The elements as their debug texts ("1:int" style), for readable comparisons.
inline std::vector<std::u16string> Described(const std::vector<tZORVariant>& values) {
    std::vector<std::u16string> texts;
    for (const tZORVariant& value : values)
        texts.push_back(Text(ToDebugText(value)));
    return texts;
}
inline std::vector<std::u16string> Described(iZORDispatch2* array) {
    return Described(Elements(array));
}
