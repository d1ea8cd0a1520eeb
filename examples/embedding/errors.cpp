// Errors a host catches: a run-time error with its place and the calls that led to it, a
// compile error, and a value a script throws; messages in English.
#include <zor2/bind.h>
#include <zor2/engine.h>
#include <zor2/exceptions.h>
#include <zor2/messages.h>
#include <zor2/text.h>
#include <zor2/variant.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Prints "source:line:column: message" and then each frame, innermost first.
void Report(const eZORScriptError& error) {
    std::printf("%s:%d:%d: %s\n", ZOREncodeUtf8(error.SourceName()).c_str(), error.Line(),
                error.Column(), ZOREncodeUtf8(error.GetMessageText().Text()).c_str());
    for (const tZORErrorFrame& frame : error.Frames)
        std::printf("  in %s, line %d\n", ZOREncodeUtf8(frame.Function).c_str(), frame.Line);
}

} // namespace

int main() {
    ZORSetMessageLanguage(tZORMessageLanguage::English);
    tZOR engine;
    try {
        // Compiled under a name, which errors, positions and traces then give.
        tZORCompiledScript script = engine.Compile(u"function average(list) {\n"
                                                   u"    return list.sum() / list.count;\n"
                                                   u"}\n"
                                                   u"var mean = average([1, 2, 3]);\n",
                                                   u"average.zor");
        script.Run();
    } catch (const eZORScriptError& error) {
        Report(error);
    }
    try {
        (void)engine.Compile(u"var broken = (1 + ;\n", u"broken.zor");
    } catch (const eZORCompileError& error) {
        std::printf("compile error: ");
        Report(error);
    }
    try {
        engine.RunScript(u"throw %[ code: 404, reason: 'not found' ];");
    } catch (const eZORScriptException& thrown) {
        // The thrown value itself, here a dictionary.
        auto fields = ZORConvert<std::map<std::string, tZORVariant>>(thrown.Value);
        std::printf("thrown: %lld %s\n",
                    static_cast<long long>(ZORChecked<int64_t>(fields["code"])),
                    ZORConvert<std::string>(fields["reason"]).c_str());
    }
    return 0;
}
