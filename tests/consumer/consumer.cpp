// A program built outside the source tree against the engine library: it runs a script that
// prints through the Debug class and evaluates an expression.
#include <zor2/debug.h>
#include <zor2/engine.h>
#include <zor2/exceptions.h>
#include <zor2/variant.h>

#include <cstdio>

int main() {
    tZOR* engine = new tZOR();
    iZORDispatch2* global = engine->GetGlobal();
    {
        tZORVariant debug(ZORMakeDebugClass().Get());
        ZORThrowFromResult(global->MemberSet(ZOR_MF_CREATE, u"Debug", nullptr, &debug, global));
    }
    engine->RunScript(u"Debug.message('script: ' + [1, 2, 3].join('-'));");
    tZORVariant answer;
    engine->EvaluateExpression(u"6 * 7", &answer);
    std::printf("host: %lld\n", static_cast<long long>(answer.ToInteger()));
    engine->ReleaseGlobal();
    engine->DestroyScriptCache();
    engine->Release();
    return 0;
}
