// A small embedding host: a native class "Counter" offered to scripts, a script that uses it,
// an expression evaluated from C++, and a script error caught by the host.
#include <zor2/custom_object.h>
#include <zor2/engine.h>
#include <zor2/exceptions.h>
#include <zor2/native_class.h>

#include <cstdio>

namespace {

int32_t CounterClassID() {
    static const int32_t id = RegisterNativeClassName(u"Counter");
    return id;
}

// The native data of one Counter instance.
class tCounterData : public tZORNativeInstance {
public:
    int64_t Value = 0;
};

class tCounterClass : public tZORNativeClass {
public:
    tCounterClass() : tZORNativeClass(u"Counter", CounterClassID()) {
        RegisterFinalize();
        RegisterConstructor([](tZORVariant*, int32_t n, tZORVariant** p, iZORDispatch2* obj) {
            tCounterData* data;
            tZORResult made = ZORConstructNativeInstance(CounterClassID(), n, p, obj, data);
            if (made.Failed()) return made;
            if (n > 0) data->Value = p[0]->ToInteger();
            return ZOR_OK;
        });
        RegisterMethod(u"add",
                       [](tZORVariant* result, int32_t n, tZORVariant** p, iZORDispatch2* obj) {
                           auto* data = ZORGetNativeInstance<tCounterData>(obj, CounterClassID());
                           if (!data) return ZOR_ERR_WRONG_CONTEXT;
                           if (n != 1) return ZOR_ERR_ARG_COUNT;
                           data->Value += p[0]->ToInteger();
                           if (result) *result = data->Value;
                           return ZOR_OK;
                       });
    }
    iZORNativeInstance* MakeNativeInstance() override { return new tCounterData; }
};

} // namespace

int main() {
    tZOR* engine = new tZOR();
    tZORCustomObject* global = engine->GetGlobal();
    {
        tZORObjectRef<> counterClass = tZORObjectRef<>::Adopt(new tCounterClass());
        tZORVariant value(counterClass.Get());
        ZORThrowFromResult(global->MemberSet(ZOR_MF_CREATE, u"Counter", nullptr, &value, global));
    }
    int status = 1;
    try {
        engine->RunScript(u"var c = new Counter(40); var total = c.add(2);");
        tZORVariant total;
        engine->EvaluateExpression(u"total * 10 + c.add(0)", &total);
        std::printf("total: %lld\n", static_cast<long long>(total.ToInteger()));
        engine->RunScript(u"c.add();");
    } catch (const eZORError& e) {
        // The message is the engine's own text (the wrong-argument-count message here).
        std::printf("script error: caught, %d characters\n", e.GetMessageText().Length());
        status = 0;
    }
    global->ClearMembers();
    engine->ReleaseGlobal();
    engine->DestroyScriptCache();
    engine->Release();
    return status;
}
