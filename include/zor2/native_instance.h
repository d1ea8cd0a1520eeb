// Native data attached to an object by a native class: the interface and its default base.
#pragma once

#include <zor2/dispatch.h>

// ORDER: slot order of the interface.
class iZORNativeInstance {
public:
    // Called by the class's constructor callback with the `new` arguments and the instance.
    virtual tZORResult Construct(int32_t numparams, tZORVariant** param,
                                 iZORDispatch2* instance) = 0;
    // The instance object is being invalidated.
    virtual void Invalidate() = 0;
    // The instance object is being destroyed; the data destroys itself.
    virtual void Destruct() = 0;
    virtual ~iZORNativeInstance() = default;
};

class tZORNativeInstance : public iZORNativeInstance {
public:
    tZORResult Construct(int32_t, tZORVariant**, iZORDispatch2*) override { return ZOR_OK; }
    void Invalidate() override {}
    void Destruct() override { delete this; }
};
