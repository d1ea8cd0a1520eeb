// Instances of native classes made from C++ without running their constructors.
#include <zor2/bind_instance.h>

#include "objects/native_class.h"

tZORObjectRef<> ZORNewUnconstructedInstance(iZORDispatch2* classobject) {
    tZORNativeClass* nativeclass = tZORNativeClass::AsClassObject(classobject);
    if (!nativeclass) ZORThrowError(ZORInvalidParam);
    tZORObjectRef<> instance = nativeclass->MakeInstanceObject();
    ZORThrowFromResult(
        nativeclass->FuncCall(0, nullptr, nullptr, nullptr, 0, nullptr, instance.Get()));
    return instance;
}
