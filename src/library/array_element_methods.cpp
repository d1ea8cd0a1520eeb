// Array methods that add, remove and find single elements.
#include "library/array_methods.h"

#include <zor2/exceptions.h>

#include "values/variant_operators.h"

namespace {

// Removes the element at `index` and answers it.
void TakeOut(const tZORArrayCall& call, int32_t index) {
    // Answered before Erase, which moves the element away and closes the gap; afterwards `index`
    // would name the next element or none.
    call.Return(call.Array.Items[index]);
    call.Array.Erase(call.Object, index);
}

} // namespace

namespace ZORArrayMethods {

void Erase(const tZORArrayCall& call) {
    int32_t index = call.IntArg(0);
    // Negative positions count from the end: with five elements, -1 becomes 4, while -6 becomes -1
    // and is refused.
    if (index < 0) index += call.Array.Count();
    if (index < 0 || index >= call.Array.Count()) ZORThrowError(ZORRangeError);
    call.Array.Erase(call.Object, index);
}

void Remove(const tZORArrayCall& call) {
    const bool all = call.Count < 2 || call.Arg(1).ToBoolean();
    const tZORVariant& value = call.Arg(0);
    // Matches are only marked at first, so indices stay put while comparing; EraseMarked then
    // compacts once. Removing 1 from [1, 2, 1] marks positions 0 and 2 and answers 2.
    std::vector<bool> matched(call.Array.Items.size());
    int64_t found = 0;
    for (size_t i = 0; i < matched.size(); ++i) {
        if (ZORStrictEquals(call.Array.Items[i], value)) {
            matched[i] = true;
            ++found;
            if (!all) break;
        }
    }
    if (found) call.Array.EraseMarked(call.Object, matched);
    call.Return(found);
}

void Insert(const tZORArrayCall& call) {
    int32_t index = call.IntArg(0);
    if (index < 0) index += call.Array.Count();
    // Unlike in Erase, a position equal to the count is valid and appends.
    if (index < 0 || index > call.Array.Count()) ZORThrowError(ZORRangeError);
    call.Array.Insert(call.Object, index, 1, call.Param + 1);
}

void Add(const tZORArrayCall& call) {
    call.Array.Append(call.Object, call.Arg(0));
    call.Return(int64_t{call.Array.Count() - 1});
}

void Push(const tZORArrayCall& call) {
    // One Insert for all arguments checks the count limit before any element goes in.
    call.Array.Insert(call.Object, call.Array.Count(), call.Count, call.Param);
    call.Return(int64_t{call.Array.Count()});
}

void Unshift(const tZORArrayCall& call) {
    call.Array.Insert(call.Object, 0, call.Count, call.Param);
    call.Return(int64_t{call.Array.Count()});
}

void Pop(const tZORArrayCall& call) {
    // An empty array is no error: nothing is removed and no answer is set.
    if (call.Array.Count()) TakeOut(call, call.Array.Count() - 1);
}

void Shift(const tZORArrayCall& call) {
    if (call.Array.Count()) TakeOut(call, 0);
}

void Find(const tZORArrayCall& call) {
    if (!call.Result) return;
    const int32_t count = call.Array.Count();
    int32_t start = call.Count >= 2 ? call.IntArg(1) : 0;
    if (start < 0) {
        // With five elements, -2 starts at 3, while -9 gives -4 and is raised to 0, not refused.
        start += count;
        if (start < 0) start = 0;
    }
    int64_t position = -1;
    for (int32_t i = start; i < count; ++i) {
        if (ZORStrictEquals(call.Array.Items[i], call.Arg(0))) {
            position = i;
            break;
        }
    }
    call.Return(position);
}

} // namespace ZORArrayMethods
