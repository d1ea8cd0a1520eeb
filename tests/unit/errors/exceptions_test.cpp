// Raising exceptions: result-code conversion, placeholder filling, traces.
#include <zor2/exceptions.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the path from a failure to the text a caller sees. Result codes go through MessageOf,
// which catches the exception and returns its message; the other tests call the formatter, the
// variant error thrower and the script error's trace directly. Expected texts come partly from the
// message table and partly from literals, the latter where filled-in placeholders have to be seen.
std::u16string Text(const tZORStringRef& s) {
    return std::u16string(s.Text(), s.Length());
}

// Success gives a marker text instead of a failure, so a code wrongly taken as success shows up as
// a mismatch in the caller's table.
std::u16string MessageOf(tZORResult result, const char16_t* name) {
    try {
        ZORThrowFromResult(result, name);
    } catch (const eZORError& e) {
        return Text(e.GetMessageText());
    }
    return u"(nothing thrown)";
}

} // namespace

// A null name and an empty one differ: null selects the message without a name, "" fills the
// placeholder with nothing. Codes without a message of their own are printed as 32-bit
// hexadecimal, so -2000 becomes FFFFF830.
TEST(ThrowFromResult, MapsEveryFailureCodeToItsMessage) {
    struct Case {
        tZORResult result;
        const char16_t* name;
        std::u16string expected;
    } cases[] = {
        {ZOR_ERR_NO_MEMBER, u"foo", u"メンバ \"foo\" が見つかりません"},
        {ZOR_ERR_NO_MEMBER, u"", u"メンバ \"\" が見つかりません"},
        {ZOR_ERR_NO_MEMBER, nullptr, ZORMemberNotFoundNoNameGiven.Text},
        {ZOR_ERR_NO_MEMBER, u"%1", u"メンバ \"%1\" が見つかりません"},
        {ZOR_ERR_UNSUPPORTED, nullptr, ZORNotImplemented.Text},
        {ZOR_ERR_BAD_ARGUMENT, nullptr, ZORInvalidParam.Text},
        {ZOR_ERR_ARG_COUNT, nullptr, ZORBadParamCount.Text},
        {ZOR_ERR_WRONG_KIND, u"x", ZORInvalidType.Text},
        {ZOR_ERR_DEAD_OBJECT, nullptr, ZORInvalidObject.Text},
        {ZOR_ERR_ACCESS, nullptr, ZORAccessDenyed.Text},
        {ZOR_ERR_WRONG_CONTEXT, nullptr, ZORNativeClassCrash.Text},
        {ZOR_ERR_FAIL, nullptr, u"Unknown failure : FFFFFFFF"},
        {tZORResult(-2000), nullptr, u"Unknown failure : FFFFF830"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf(c.result, c.name), c.expected);
}

TEST(ThrowFromResult, SuccessCodesThrowNothing) {
    EXPECT_NO_THROW(ZORThrowFromResult(ZOR_OK, nullptr));
    // Success is not just ZOR_OK: a positive code such as 5 passes too, even with a name given.
    EXPECT_NO_THROW(ZORThrowFromResult(tZORResult(5), u"x"));
}

TEST(FormatMessage, FillsPlaceholdersInOrderWithoutRescanningTheirOwnText) {
    EXPECT_EQ(Text(ZORFormatMessage(ZORVariantConvertError, {u"%1%1", u"int"})),
              u"%1%1 から int へ型を変換できません");
    // "%1" is filled before "%2", so a "%2" inside the first argument is filled too.
    EXPECT_EQ(Text(ZORFormatMessage(ZORVariantConvertError, {u"[%2]", u"int"})),
              u"[int] から int へ型を変換できません");
    // With no arguments the text comes back as it stands in the table.
    EXPECT_EQ(Text(ZORFormatMessage(ZORIDExpected)), ZORIDExpected.Text);
}

TEST(Exceptions, RootMessageAndClassTree) {
    EXPECT_EQ(Text(eZOR().GetMessageText()), u"No-named exception");
    try {
        ZORThrowVariantError(ZORDivideByZero);
    } catch (const eZORError& e) {
        // The catch takes the base class and the cast checks the derived one, so this holds only
        // if variant errors can be handled as eZORError too.
        EXPECT_NE(dynamic_cast<const eZORVariantError*>(&e), nullptr);
        EXPECT_EQ(Text(e.GetMessageText()), ZORDivideByZero.Text);
    }
}

TEST(ScriptError, TraceStopsGrowingPast1499Characters) {
    eZORScriptError error(tZORStringRef(u"boom"), nullptr, 3);
    EXPECT_TRUE(error.AppendTrace(tZORStringRef(u"a(1)[f]")));
    EXPECT_TRUE(error.AppendTrace(tZORStringRef(u"a(2)[g]")));
    EXPECT_EQ(Text(error.Trace), u"a(1)[f] <-- a(2)[g]");
    std::u16string frame(100, u'x');
    // The limit is tested before appending, so the trace may pass it by one frame. It starts at 19
    // characters and each round adds 105, the frame and " <-- ": 14 rounds give 1489, still
    // allowed, and the 15th gives 1594.
    while (error.Trace.Length() <= 1499)
        ASSERT_TRUE(error.AppendTrace(tZORStringRef(frame.c_str())));
    int32_t length = error.Trace.Length();
    // A refused frame is reported by false and leaves the trace as it was, with no part of the
    // frame added.
    EXPECT_FALSE(error.AppendTrace(tZORStringRef(frame.c_str())));
    EXPECT_EQ(error.Trace.Length(), length);
}
