// A small embedding host: a native class "Counter" offered to scripts, a script that uses it,
// an expression evaluated from C++, a script compiled once and run many times, and a script
// error caught by the host with its place.
#include <zor2/engine.h>
#include <zor2/exceptions.h>
#include <zor2/native.h>
#include <zor2/text.h>
#include <zor2/variant.h>

#include <cstdio>

namespace {

int32_t CounterClassID() {
    static const int32_t id = ZORNativeClassID(u"Counter");
    return id;
}

// The native data of one Counter instance.
class tCounterData : public tZORNativeInstance {
public:
    int64_t Value = 0;
};

tZORObjectRef<> MakeCounterClass() {
    tZORNativeClassDefinition counter(u"Counter");
    counter.InstanceData([]() -> iZORNativeInstance* { return new tCounterData; });
    counter.Finalize();
    counter.Constructor([](tZORVariant*, int32_t n, tZORVariant** p, iZORDispatch2* obj) {
        tCounterData* data;
        tZORResult made = ZORConstructNativeInstance(CounterClassID(), n, p, obj, data);
        if (made.Failed()) return made;
        if (n > 0) data->Value = p[0]->ToInteger();
        return ZOR_OK;
    });
    counter.Method(u"add", [](tZORVariant* result, int32_t n, tZORVariant** p, iZORDispatch2* obj) {
        auto* data = ZORGetNativeInstance<tCounterData>(obj, CounterClassID());
        if (!data) return ZOR_ERR_WRONG_CONTEXT;
        if (n != 1) return ZOR_ERR_ARG_COUNT;
        data->Value += p[0]->ToInteger();
        if (result) *result = data->Value;
        return ZOR_OK;
    });
    return counter.Make();
}

} // namespace

int main() {
    tZOR engine; // its destructor tears everything down
    iZORDispatch2* global = engine.GetGlobal();
    {
        tZORObjectRef<> counterClass = MakeCounterClass();
        tZORVariant value(counterClass.Get());
        ZORThrowFromResult(global->MemberSet(ZOR_MF_CREATE, u"Counter", nullptr, &value, global));
    }
    int status = 1;
    try {
        engine.RunScript(u"var c = new Counter(40); var total = c.add(2);");
        tZORVariant total;
        engine.EvaluateExpression(u"total * 10 + c.add(0)", &total);
        std::printf("total: %lld\n", static_cast<long long>(total.ToInteger()));
        // Compiled once, run three times; the error of the third run names the script.
        tZORCompiledScript step =
            engine.Compile(u"c.add(1);\nif (c.add(0) > 44) c.add();", u"step");
        for (int run = 0; run < 3; ++run)
            step.Run();
    } catch (const eZORScriptError& e) {
        // The message is the engine's own text (the wrong-argument-count message here).
        std::printf("script error: %s:%d, %d characters\n", ZOREncodeUtf8(e.SourceName()).c_str(),
                    e.Line(), e.GetMessageText().Length());
        status = 0;
    }
    return status;
}
