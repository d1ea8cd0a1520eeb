// The smallest host: an engine whose scripts print through the Debug class, one script run and
// one expression evaluated from C++.
#include <zor2/debug.h>
#include <zor2/engine.h>
#include <zor2/exceptions.h>
#include <zor2/variant.h>

#include <cstdio>

int main() {
    tZOR engine; // its destructor ends everything the scripts left
    iZORDispatch2* global = engine.GetGlobal();
    {
        // Debug.message prints a line on standard output.
        tZORVariant debug(ZORMakeDebugClass().Get());
        ZORThrowFromResult(global->MemberSet(ZOR_MF_CREATE, u"Debug", nullptr, &debug, global));
    }
    engine.RunScript(u"var names = ['world', 'host'];\n"
                     u"Debug.message('Hello, ' + names.join(' and ') + '!');");
    tZORVariant count;
    engine.EvaluateExpression(u"names.count * 21", &count);
    std::printf("host: %lld\n", static_cast<long long>(count.ToInteger()));
    return 0;
}
