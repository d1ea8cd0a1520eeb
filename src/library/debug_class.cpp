// The Debug class and its message method; the debug text of a value for hosts.
#include "library/debug_class.h"

#include "objects/native_members.h"
#include "values/text_format.h"

#include <zor2/text.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace {

// The name is registered on the first call and the id is kept for the process; C++ initialises the
// static once even when threads race to it.
int32_t DebugClassID() {
    static const int32_t id = RegisterNativeClassName(u"Debug");
    return id;
}

void WriteToStdout(std::u16string_view text) {
    const std::string bytes = ZOREncodeUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

// Builds the whole line before calling the hook, so a conversion that raises leaves nothing half
// printed.
tZORResult Message(const tZORDebugOutput& output, int32_t numparams, tZORVariant** param) {
    if (numparams < 1) return ZOR_ERR_ARG_COUNT;
    std::u16string line;
    for (int32_t i = 0; i < numparams; ++i) {
        if (i) line += u", ";
        tZORStringRef text = param[i]->ToString();
        line.append(text.Text(), text.Length());
    }
    line += u'\n';
    output(line);
    return ZOR_OK;
}

} // namespace

tZORNC_Debug::tZORNC_Debug(tZORDebugOutput output) : tZORNativeClass(u"Debug", DebugClassID()) {
    // Must precede the move into the closure below, because Message calls the hook without
    // checking it.
    if (!output) output = WriteToStdout;
    RegisterFinalize();
    RegisterConstructor(
        [](tZORVariant*, int32_t, tZORVariant**, iZORDispatch2*) { return ZOR_OK; });
    // The closure owns the hook, so each class object keeps its own output. That state is why the
    // method is registered as a callable object.
    auto message = [output = std::move(output)](tZORVariant*, int32_t numparams,
                                                tZORVariant** param, iZORDispatch2*) {
        return Message(output, numparams, param);
    };
    RegisterNativeMember(u"message",
                         tZORObjectRef<>::Adopt(new tZORNativeCallableMethod(std::move(message))),
                         ZOR_MF_STATIC);
}

tZORObjectRef<> ZORMakeDebugClass(tZORDebugOutput output) {
    return tZORObjectRef<>::Adopt(new tZORNC_Debug(std::move(output)));
}

tZORStringRef ZORDebugText(const tZORVariant& value) {
    return ToDebugText(value);
}
