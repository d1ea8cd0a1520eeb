// Calls into scripts from C++, their failures turned into errors.
#include <zor2/bind_call.h>

#include "engine/engine_access.h"
#include "engine/engine_entry.h"
#include "objects/custom_object.h"

#include <zor2/exceptions.h>

// Calls the global object's member `name` with the global object itself as this-context; a failing
// result code is thrown as an error carrying that name.
tZORVariant ZORCallGlobalWith(tZOR& engine, const char16_t* name, int32_t count,
                              tZORVariant** arguments) {
    tZOREngineCore& core = tZOREngineAccess::Core(engine);
    return ZOREnterEngine(core, [&] {
        iZORDispatch2* global = core.Global();
        tZORVariant result;
        ZORThrowFromResult(global->FuncCall(0, name, nullptr, &result, count, arguments, global),
                           name);
        return result;
    });
}

// Offers no this-context, so the closure's bound one applies, else the object itself. A value that
// is no object throws in ClosureValue, a null object ZORNullAccess.
tZORVariant ZORCallMemberWith(const tZORVariant& object, const char16_t* name, int32_t count,
                              tZORVariant** arguments) {
    tZORVariant result;
    ZORThrowFromResult(
        object.ClosureValue().FuncCall(0, name, nullptr, &result, count, arguments, nullptr), name);
    return result;
}

// A null member name calls the object itself, so a failure has no name to report.
tZORVariant ZORCallValueWith(const tZORVariant& function, int32_t count, tZORVariant** arguments) {
    tZORVariant result;
    ZORThrowFromResult(
        function.ClosureValue().FuncCall(0, nullptr, nullptr, &result, count, arguments, nullptr));
    return result;
}
