// The smallest host: an engine whose scripts print through the Debug class, one script run and
// one expression evaluated from C++.
#include <zor2/bind.h>
#include <zor2/debug.h>
#include <zor2/engine.h>

#include <cstdio>

int main() {
    tZOR engine; // its destructor ends everything the scripts left
    // Debug.message prints a line on standard output.
    ZORSetGlobal(engine, u"Debug", tZORVariant(ZORMakeDebugClass().Get()));
    engine.RunScript(u"var names = ['world', 'host'];\n"
                     u"Debug.message('Hello, ' + names.join(' and ') + '!');");
    tZORVariant count;
    engine.EvaluateExpression(u"names.count * 21", &count);
    std::printf("host: %lld\n", static_cast<long long>(count.ToInteger()));
    return 0;
}
