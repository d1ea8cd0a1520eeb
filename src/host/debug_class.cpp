// The Debug class and its message method.
#include "host/debug_class.h"

#include "host/console_output.h"

#include <string>
#include <string_view>

namespace {

// Implements the Debug class, whose static message method builds the whole line in memory and then
// writes it to standard output in one call. Nothing is printed if converting an argument throws.
int32_t DebugClassID() {
    static const int32_t id = RegisterNativeClassName(u"Debug");
    return id;
}

tZORResult Message(tZORVariant*, int32_t numparams, tZORVariant** param, iZORDispatch2*) {
    if (numparams < 1) return ZOR_ERR_ARG_COUNT;
    std::u16string line;
    for (int32_t i = 0; i < numparams; ++i) {
        // The separator goes before every argument but the first, so 1 and "a" give "1, a".
        if (i) line += u", ";
        tZORStringRef text = param[i]->ToString();
        line.append(text.Text(), text.Length());
    }
    line += u'\n';
    ZORWriteToStdout(line);
    return ZOR_OK;
}

} // namespace

tZORNC_Debug::tZORNC_Debug() : tZORNativeClass(u"Debug", DebugClassID()) {
    RegisterFinalize();
    RegisterConstructor(
        [](tZORVariant*, int32_t, tZORVariant**, iZORDispatch2*) { return ZOR_OK; });
    RegisterMethod(u"message", Message, ZOR_MF_STATIC);
}
