// Helpers for Dictionary and structured-data tests: calling class methods, building arrays and
// dictionaries, catching error texts.
#pragma once

#include "library/array.h"
#include "library/array_instance.h"
#include "library/dictionary.h"
#include "library/dictionary_class.h"
#include "objects/object_test_support.h"

#include <zor2/exceptions.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Calls a class-level method with `objthis` as the this-object.
inline tZORResult CallMethod(iZORDispatch2* classobject, const char16_t* method,
                             iZORDispatch2* objthis, std::vector<tZORVariant> arguments,
                             tZORVariant* result = nullptr) {
    std::vector<tZORVariant*> param;
    for (tZORVariant& a : arguments)
        param.push_back(&a);
    return classobject->FuncCall(0, method, nullptr, result, static_cast<int32_t>(param.size()),
                                 param.data(), objthis);
}

inline tZORObjectRef<> MakeArray(std::vector<tZORVariant> values) {
    tZORObjectRef<> array = NewArrayObject();
    for (const tZORVariant& v : values)
        ZORGetArrayInstance(array.Get())->Append(array.Get(), v);
    return array;
}

// A dictionary with the given keys and values, set in order.
inline tZORObjectRef<> MakeDictionary(std::vector<std::pair<const char16_t*, tZORVariant>> keys) {
    tZORObjectRef<> dictionary = NewDictionaryObject();
    for (auto& [name, value] : keys)
        Put(dictionary.Get(), name, value);
    return dictionary;
}

// An object value bound to itself, as the language stores structures.
inline tZORVariant ObjectValue(const tZORObjectRef<>& object) {
    return tZORVariant(object.Get(), object.Get());
}

// The message text of the eZOR-family exception body() throws.
template <class F> std::u16string ErrorText(F&& body) {
    try {
        body();
    } catch (const eZOR& e) {
        return Text(e.GetMessageText());
    }
    ADD_FAILURE() << "nothing thrown";
    return {};
}

inline std::u16string MessageText(const tZORMessageEntry& message,
                                  std::initializer_list<tZORStringRef> arguments = {}) {
    return Text(ZORFormatMessage(message, arguments));
}
