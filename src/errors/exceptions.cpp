// Raising the engine's exceptions, and turning dispatch result codes into them.
#include <zor2/exceptions.h>

#include "errors/memory_reserve.h"
#include "values/text_format.h"

#include <cstdio>

namespace {

// "No-named exception", the message of the root class.
const tZORStringRef& NoNamedExceptionText() {
    thread_local const tZORStringRef text(u"No-named exception");
    return text;
}

// Null means the code has no message of its own, and ZORThrowFromResultSlow then reports the
// number. ZOR_ERR_NO_MEMBER is handled before this is called, because its message depends on
// whether a member name is known.
const tZORMessageEntry* MessageForResult(tZORResult result) {
    switch (result.Code()) {
    case ZOR_ERR_UNSUPPORTED.Code(): return &ZORNotImplemented;
    case ZOR_ERR_BAD_ARGUMENT.Code(): return &ZORInvalidParam;
    case ZOR_ERR_ARG_COUNT.Code(): return &ZORBadParamCount;
    case ZOR_ERR_WRONG_KIND.Code(): return &ZORInvalidType;
    case ZOR_ERR_DEAD_OBJECT.Code(): return &ZORInvalidObject;
    case ZOR_ERR_ACCESS.Code(): return &ZORAccessDenyed;
    case ZOR_ERR_WRONG_CONTEXT.Code(): return &ZORNativeClassCrash;
    default: return nullptr;
    }
}

} // namespace

const tZORStringRef& eZOR::GetMessageText() const {
    return NoNamedExceptionText();
}

tZORStringRef ZORFormatMessage(const tZORMessageEntry& message,
                               std::initializer_list<tZORStringRef> arguments) {
    static const char16_t* const placeholders[] = {u"%1", u"%2", u"%3", u"%4"};
    // Whoever raises the out-of-memory error needs room to make it, to catch it and to report it.
    if (&message == &ZORInsufficientMem) ZORReleaseMemoryReserve();
    tZORStringRef text(ZORMessageText(message));
    // Counts the arguments used so far: the first replaces %1, the second %2. The check against 4
    // keeps the index inside the placeholder array, so a fifth argument is ignored.
    int index = 0;
    for (const tZORStringRef& argument : arguments) {
        if (index == 4) break;
        text = ReplaceText(text, tZORStringRef(placeholders[index++]), argument, true);
    }
    return text;
}

void ZORThrowError(const tZORStringRef& text) {
    throw eZORError(text);
}

void ZORThrowError(const tZORMessageEntry& message,
                   std::initializer_list<tZORStringRef> arguments) {
    // The text is formatted before the exception is thrown, so for ZORInsufficientMem the reserve
    // is already given back when the exception object needs room. The identifier travels along, so
    // a handler can tell the message whatever the language.
    throw eZORError(ZORFormatMessage(message, arguments), message.Identifier);
}

void ZORThrowVariantError(const tZORStringRef& text) {
    throw eZORVariantError(text);
}

void ZORThrowVariantError(const tZORMessageEntry& message,
                          std::initializer_list<tZORStringRef> arguments) {
    throw eZORVariantError(ZORFormatMessage(message, arguments), message.Identifier);
}

// Tries the most specific report first: the missing member, by name if there is one, then the
// fixed message for the code, then the bare number. Each branch throws, so control never returns
// to the caller.
void ZORThrowFromResultSlow(tZORResult result, const char16_t* membername) {
    if (result == ZOR_ERR_NO_MEMBER) {
        if (membername) ZORThrowError(ZORMemberNotFound, {tZORStringRef(membername)});
        ZORThrowError(ZORMemberNotFoundNoNameGiven);
    }
    if (const tZORMessageEntry* message = MessageForResult(result)) ZORThrowError(*message);
    // The text needs 18 characters, 8 hex digits and the terminator, 27 in all, so it fits. The
    // unsigned cast prints a negative code as its bit pattern: -1 gives FFFFFFFF.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Unknown failure : %08X",
                  static_cast<unsigned>(result.Code()));
    ZORThrowError(tZORStringRef::FromNarrow(buffer));
}
