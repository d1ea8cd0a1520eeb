// The System class's members, on the process's standard streams and environment.
#include "host/system_class.h"

#include "host/console_output.h"
#include "library/array.h"

#include <zor2/text.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

int32_t SystemClassID() {
    static const int32_t id = RegisterNativeClassName(u"System");
    return id;
}

tZORVariant StringValue(std::string_view narrow) {
    const std::u16string text = ZORDecodeUtf8Lenient(narrow);
    return tZORVariant(tZORStringRef(text.c_str(), static_cast<int32_t>(text.size())));
}

// The texts of all arguments, one after the other.
std::u16string Concatenated(int32_t numparams, tZORVariant** param) {
    std::u16string text;
    for (int32_t i = 0; i < numparams; ++i) {
        const tZORStringRef piece = param[i]->ToString();
        text.append(piece.Text(), piece.Length());
    }
    return text;
}

tZORResult Exit(tZORVariant*, int32_t numparams, tZORVariant** param, iZORDispatch2*) {
    throw eZORHostExit(numparams > 0 ? static_cast<int>(param[0]->ToInteger()) : 0);
}

tZORResult ReadLine(tZORVariant* result, int32_t, tZORVariant**, iZORDispatch2*) {
    std::string line;
    int c;
    while ((c = std::getchar()) != EOF && c != '\n')
        line += static_cast<char>(c);
    if (c == EOF && line.empty()) return ZOR_OK; // void at the end of input
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (result) *result = StringValue(line);
    return ZOR_OK;
}

tZORResult ReadAll(tZORVariant* result, int32_t, tZORVariant**, iZORDispatch2*) {
    std::string text;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0)
        text.append(buffer, got);
    if (result) *result = StringValue(text);
    return ZOR_OK;
}

tZORResult Write(tZORVariant*, int32_t numparams, tZORVariant** param, iZORDispatch2*) {
    ZORWriteToStdout(Concatenated(numparams, param));
    return ZOR_OK;
}

tZORResult WriteError(tZORVariant*, int32_t numparams, tZORVariant** param, iZORDispatch2*) {
    std::fflush(stdout); // what the script wrote before stays before it
    ZORWriteToStderr(Concatenated(numparams, param));
    return ZOR_OK;
}

tZORResult GetEnv(tZORVariant* result, int32_t numparams, tZORVariant** param, iZORDispatch2*) {
    if (numparams < 1) return ZOR_ERR_ARG_COUNT;
    const tZORStringRef name = param[0]->ToString();
    const char* value = std::getenv(ZOREncodeUtf8({name.Text(), size_t(name.Length())}).c_str());
    if (value && result) *result = StringValue(value);
    return ZOR_OK;
}

} // namespace

tZORNC_System::tZORNC_System(const std::vector<std::string>& arguments)
    : tZORNativeClass(u"System", SystemClassID()) {
    RegisterFinalize();
    RegisterMethod(u"exit", Exit, ZOR_MF_STATIC);
    RegisterMethod(u"readLine", ReadLine, ZOR_MF_STATIC);
    RegisterMethod(u"readAll", ReadAll, ZOR_MF_STATIC);
    RegisterMethod(u"write", Write, ZOR_MF_STATIC);
    RegisterMethod(u"writeError", WriteError, ZOR_MF_STATIC);
    RegisterMethod(u"getEnv", GetEnv, ZOR_MF_STATIC);
    tZORObjectRef<> list = NewArrayObject();
    for (size_t i = 0; i < arguments.size(); ++i) {
        const tZORVariant argument = StringValue(arguments[i]);
        ZORThrowFromResult(
            list->MemberSetByIndex(ZOR_MF_CREATE, static_cast<int32_t>(i), &argument, list.Get()));
    }
    const tZORVariant value(list.Get(), list.Get()); // bound to itself, as an array value is
    ZORThrowFromResult(
        MemberSet(ZOR_MF_CREATE | ZOR_MF_STATIC, u"arguments", nullptr, &value, this));
}
