// Array methods on the whole element list: reverse, assign, clear and the count property.
#include "library/array_methods.h"
#include "library/structured_data.h"

#include <zor2/dispatch_base.h>
#include <zor2/exceptions.h>

#include <algorithm>

namespace {

// Enumeration callback of assign: appends each visible member's name, then its value.
class tZORMemberAppender : public tZORDispatch {
public:
    explicit tZORMemberAppender(const tZORArrayCall& call) : Call_(call) {}

    // Arguments: name, member flags, value (read directly).
    tZORResult FuncCall(uint32_t, const char16_t*, uint32_t*, tZORVariant* result, int32_t,
                        tZORVariant** param, iZORDispatch2*) override {
        if (!(static_cast<uint32_t>(param[1]->ToInteger()) & ZOR_MF_HIDDEN)) {
            Call_.Array.Append(Call_.Object, *param[0]);
            Call_.Array.Append(Call_.Object, *param[2]);
        }
        if (result) *result = int64_t{1};
        return ZOR_OK;
    }

private:
    const tZORArrayCall& Call_;
};

} // namespace

namespace ZORArrayMethods {

void Reverse(const tZORArrayCall& call) {
    std::reverse(call.Array.Items.begin(), call.Array.Items.end());
}

void Assign(const tZORArrayCall& call) {
    call.Array.SafeClear(call.Object);
    iZORDispatch2* source = ZORAssignSource(call.Arg(0));
    if (tZORArrayNI* from = ZORGetArrayInstance(source)) {
        // Assigning an array to itself copies nothing: it was just emptied.
        for (size_t i = 0, n = from->Items.size(); i < n; ++i) {
            call.Array.Append(call.Object, from->Items[i]);
        }
        return;
    }
    tZORMemberAppender appender(call);
    tZORObjectClosure callback{&appender, nullptr};
    ZORThrowFromResult(source->EnumerateMembers(ZOR_MF_DIRECT, &callback, source));
}

void Clear(const tZORArrayCall& call) {
    call.Array.SafeClear(call.Object);
}

tZORResult GetCount(tZORVariant* result, iZORDispatch2* objthis) {
    tZORArrayNI* array = ZORGetArrayInstance(objthis);
    if (!array) return ZOR_ERR_WRONG_CONTEXT;
    *result = int64_t{array->Count()};
    return ZOR_OK;
}

tZORResult SetCount(const tZORVariant* param, iZORDispatch2* objthis) {
    tZORArrayNI* array = ZORGetArrayInstance(objthis);
    if (!array) return ZOR_ERR_WRONG_CONTEXT;
    const auto count = static_cast<int32_t>(param->ToInteger());
    ZORWithMemoryCheck([&] { array->Resize(objthis, count); });
    return ZOR_OK;
}

} // namespace ZORArrayMethods
