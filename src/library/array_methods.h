// The bodies of the Array class's methods and properties, and the wrapper that finds the array.
#pragma once

#include "library/array_instance.h"

#include <zor2/dispatch.h>

// One method call on an array: its data, its object (the owner of the self-reference rule),
// the arguments and the result place (may be null).
struct tZORArrayCall {
    tZORArrayNI& Array;
    iZORDispatch2* Object;
    int32_t Count;
    tZORVariant** Param;
    tZORVariant* Result;

    // Argument i is given and not void.
    bool Has(int32_t i) const { return i < Count && !Param[i]->IsVoid(); }
    const tZORVariant& Arg(int32_t i) const { return *Param[i]; }
    // Argument i converted to integer, truncated to 32 bits.
    int32_t IntArg(int32_t i) const { return static_cast<int32_t>(Param[i]->ToInteger()); }
    // Argument i as a string when given and not void, else the empty string.
    tZORStringRef OptionalText(int32_t i) const {
        return Has(i) ? Param[i]->ToString() : tZORStringRef();
    }
    void Return(tZORVariant value) const {
        if (Result) *Result = std::move(value);
    }
};

using tZORArrayMethodBody = void (*)(const tZORArrayCall& call);

// A native method: ZOR_ERR_WRONG_CONTEXT without array data, ZOR_ERR_ARG_COUNT with fewer than
// MinArgs arguments; allocation failures become ZORInsufficientMem.
template <tZORArrayMethodBody Body, int32_t MinArgs>
tZORResult ZORArrayMethod(tZORVariant* result, int32_t numparams, tZORVariant** param,
                          iZORDispatch2* objthis) {
    tZORArrayNI* array = ZORGetArrayInstance(objthis);
    if (!array) return ZOR_ERR_WRONG_CONTEXT;
    if (numparams < MinArgs) return ZOR_ERR_ARG_COUNT;
    ZORWithMemoryCheck([&] { Body({*array, objthis, numparams, param, result}); });
    return ZOR_OK;
}

namespace ZORArrayMethods {
// Text: load, save, saveStruct, split, join.
void Load(const tZORArrayCall& call);
void Save(const tZORArrayCall& call);
void SaveStruct(const tZORArrayCall& call);
void Split(const tZORArrayCall& call);
void Join(const tZORArrayCall& call);
// Whole-array: sort (see array_sort.h), reverse, assign, assignStruct, clear.
void Sort(const tZORArrayCall& call);
void Reverse(const tZORArrayCall& call);
void Assign(const tZORArrayCall& call);
void AssignStruct(const tZORArrayCall& call);
void Clear(const tZORArrayCall& call);
// Elements: erase, remove, insert, add, push, pop, shift, unshift, find.
void Erase(const tZORArrayCall& call);
void Remove(const tZORArrayCall& call);
void Insert(const tZORArrayCall& call);
void Add(const tZORArrayCall& call);
void Push(const tZORArrayCall& call);
void Pop(const tZORArrayCall& call);
void Shift(const tZORArrayCall& call);
void Unshift(const tZORArrayCall& call);
void Find(const tZORArrayCall& call);
// The count and length property.
tZORResult GetCount(tZORVariant* result, iZORDispatch2* objthis);
tZORResult SetCount(const tZORVariant* param, iZORDispatch2* objthis);
} // namespace ZORArrayMethods
