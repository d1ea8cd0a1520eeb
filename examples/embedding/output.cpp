// Debug.message output sent to the host instead of standard output: each line is kept, then
// printed with the host's own prefix.
#include <zor2/bind.h>
#include <zor2/debug.h>
#include <zor2/engine.h>
#include <zor2/text.h>

#include <cstdio>
#include <string>
#include <vector>

int main() {
    std::vector<std::string> lines;
    tZOR engine;
    // The hook gets each line with its line break.
    ZORSetGlobal(engine, u"Debug",
                 tZORVariant(ZORMakeDebugClass([&lines](std::u16string_view text) {
                                 lines.push_back(ZOREncodeUtf8(text));
                             }).Get()));
    engine.RunScript(u"for (var i = 1; i <= 3; i++) Debug.message('line', i);");
    for (const std::string& line : lines)
        std::printf("[script] %s", line.c_str());
    return 0;
}
