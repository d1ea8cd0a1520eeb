// Members of an engine's global object set from C++.
#include <zor2/bind_function.h>

#include <zor2/exceptions.h>

void ZORSetGlobal(tZOR& engine, const char16_t* name, const tZORVariant& value) {
    iZORDispatch2* global = engine.GetGlobal();
    if (!global) ZORThrowError(ZORNullAccess);
    ZORThrowFromResult(global->MemberSet(ZOR_MF_CREATE, name, nullptr, &value, global), name);
}
