// Scripts from files and scripts compiled once: a file run under its path, a text compiled
// once and run three times, and a file that cannot be read.
#include <zor2/bind.h>
#include <zor2/debug.h>
#include <zor2/engine.h>
#include <zor2/exceptions.h>
#include <zor2/messages.h>
#include <zor2/text.h>

#include <cstdio>

int main() {
    ZORSetMessageLanguage(tZORMessageLanguage::English);
    tZOR engine;
    ZORSetGlobal(engine, u"Debug", tZORVariant(ZORMakeDebugClass().Get()));
    // UTF-8 text; errors, positions and traces name the path.
    engine.RunFile("greeting.zor");

    // Compiled once under a name; each Run starts from the first statement.
    tZORCompiledScript again =
        engine.Compile(u"runs++;\nDebug.message(greet('run ' + runs));", u"again");
    for (int run = 0; run < 3; ++run)
        again.Run();

    try {
        engine.RunFile("missing.zor");
    } catch (const eZORError& error) {
        std::printf("%s\n", ZOREncodeUtf8(error.GetMessageText().Text()).c_str());
    }
    return 0;
}
