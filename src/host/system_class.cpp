// The System class's members, on the process's standard streams and environment.
#include "system_class.h"

#include "console_output.h"
#include "stream_bytes.h"

#include <zor2/bind_values.h>
#include <zor2/native.h>
#include <zor2/text.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

tZORVariant StringValue(std::string_view narrow) {
    const std::u16string text = ZORDecodeUtf8Lenient(narrow);
    return tZORVariant(tZORStringRef(text.c_str(), static_cast<int32_t>(text.size())));
}

// The texts of all arguments, one after the other.
std::u16string Concatenated(int32_t numparams, tZORVariant** param) {
    // Without arguments the result is an empty text.
    std::u16string text;
    for (int32_t i = 0; i < numparams; ++i) {
        const tZORStringRef piece = param[i]->ToString();
        text.append(piece.Text(), piece.Length());
    }
    return text;
}

// Leaves by exception instead of a result code; the host's run functions catch it and take the
// status from it.
tZORResult Exit(tZORVariant*, int32_t numparams, tZORVariant** param, iZORDispatch2*) {
    throw eZORHostExit(numparams > 0 ? static_cast<int>(param[0]->ToInteger()) : 0);
}

// Shares stdin's buffer with readAll and the plain prompt reader, so a line taken here is gone for
// them.
tZORResult ReadLine(tZORVariant* result, int32_t, tZORVariant**, iZORDispatch2*) {
    std::string line;
    int c;
    while ((c = std::getchar()) != EOF && c != '\n')
        line += static_cast<char>(c);
    // Only an end of input with nothing read counts as the end: an empty line gives "", and a last
    // line without a line break is still returned.
    if (c == EOF && line.empty()) return ZOR_OK; // void at the end of input
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (result) *result = StringValue(line);
    return ZOR_OK;
}

// A read error looks the same to the script as the end of input.
tZORResult ReadAll(tZORVariant* result, int32_t, tZORVariant**, iZORDispatch2*) {
    std::string text;
    (void)ZORReadAllBytes(stdin, text); // what could be read, up to an error
    if (result) *result = StringValue(text);
    return ZOR_OK;
}

// All arguments are converted before anything is written, so the output goes out in one call.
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
    // The encoded name is a temporary that lives until getenv has returned. A variable that is set
    // but empty gives "", not void.
    const char* value = std::getenv(ZOREncodeUtf8({name.Text(), size_t(name.Length())}).c_str());
    if (value && result) *result = StringValue(value);
    return ZOR_OK;
}

} // namespace

tZORObjectRef<> ZORMakeSystemClass(const std::vector<std::string>& arguments) {
    tZORNativeClassDefinition system(u"System");
    system.Finalize();
    system.Method(u"exit", Exit, ZOR_MF_STATIC);
    system.Method(u"readLine", ReadLine, ZOR_MF_STATIC);
    system.Method(u"readAll", ReadAll, ZOR_MF_STATIC);
    system.Method(u"write", Write, ZOR_MF_STATIC);
    system.Method(u"writeError", WriteError, ZOR_MF_STATIC);
    system.Method(u"getEnv", GetEnv, ZOR_MF_STATIC);
    // The object has to exist before the arguments can be stored, since they are set as a member
    // on it and are not part of the class definition.
    tZORObjectRef<> made = system.Make();
    std::vector<std::u16string> texts;
    for (const std::string& argument : arguments)
        texts.push_back(ZORDecodeUtf8Lenient(argument));
    const tZORVariant list = ZORMakeValue(texts);
    // The result code is checked here, so a failure to store the arguments is not silently
    // dropped.
    ZORThrowFromResult(
        made->MemberSet(ZOR_MF_CREATE | ZOR_MF_STATIC, u"arguments", nullptr, &list, made.Get()));
    return made;
}
