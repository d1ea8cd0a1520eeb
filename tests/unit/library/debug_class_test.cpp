// The Debug class: message output, argument errors, and what instances receive.
#include "engine/engine_test_support.h"
#include "library/debug_class.h"

#include <zor2/debug.h>
#include <zor2/engine.h>
#include <zor2/exceptions.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the Debug class's message member and checks its text, result code and the members instances
// receive. The fixture builds a new class object for each test, and its Message helper makes the
// direct calls with standard output captured, handing the text back through a pointer and the code
// as its result. Errors reported as exceptions pass through the helper once the capture has ended.
// The last test goes through a script engine instead, with a hook collecting the text.
class DebugClass : public ::testing::Test {
protected:
    // Calls Debug.message with the arguments; answers the code and what reached stdout.
    tZORResult Message(std::vector<tZORVariant> arguments, std::string* printed) {
        std::vector<tZORVariant*> pointers;
        // The addresses stay valid for the call because the by-value vector is complete before
        // this loop and is not resized afterwards.
        for (tZORVariant& argument : arguments)
            pointers.push_back(&argument);
        // Starting from 1 lets the void check below show that the call itself cleared the result.
        tZORVariant result(int64_t{1});
        testing::internal::CaptureStdout();
        tZORResult code = ZOR_ERR_FAIL;
        // The capture has to end on both paths: a throwing call would otherwise leave stdout
        // redirected for the code that runs next.
        try {
            code = Debug->FuncCall(0, u"message", nullptr, &result,
                                   static_cast<int32_t>(pointers.size()), pointers.data(),
                                   Debug.Get());
        } catch (...) {
            *printed = testing::internal::GetCapturedStdout();
            throw;
        }
        *printed = testing::internal::GetCapturedStdout();
        // This also holds for calls that fail with a code, such as the one without arguments.
        EXPECT_TRUE(result.IsVoid());
        return code;
    }

    tZORObjectRef<tZORNC_Debug> Debug = tZORObjectRef<tZORNC_Debug>::Adopt(new tZORNC_Debug);
};

std::string AsciiText(const tZORStringRef& text) {
    std::string out;
    // Each UTF-16 unit is cut down to one char, so the copy is faithful only for ASCII text.
    for (int32_t i = 0; i < text.Length(); ++i)
        out += static_cast<char>(text.Text()[i]);
    return out;
}

} // namespace

TEST_F(DebugClass, PrintsArgumentsJoinedByCommaAndSpace) {
    std::string printed;
    EXPECT_EQ(Message({tZORVariant(u"a"), tZORVariant(int64_t{1}), tZORVariant(2.5)}, &printed),
              ZOR_OK);
    EXPECT_EQ(printed, "a, 1, 2.5\n");
}

TEST_F(DebugClass, PrintsTextLiterallyInUtf8) {
    std::string printed;
    // Percent sequences must come out unchanged, which would fail if the text were used as a
    // format string.
    EXPECT_EQ(Message({tZORVariant(u"%d %s 100%")}, &printed), ZOR_OK);
    EXPECT_EQ(printed, "%d %s 100%\n");
    EXPECT_EQ(Message({tZORVariant(u"日本")}, &printed), ZOR_OK);
    // Each of the two characters takes three bytes in UTF-8, so six bytes come before the newline.
    EXPECT_EQ(printed, "\xE6\x97\xA5\xE6\x9C\xAC\n");
}

TEST_F(DebugClass, VoidPrintsAnEmptyLineAndNoArgumentsIsACountError) {
    std::string printed;
    EXPECT_EQ(Message({tZORVariant()}, &printed), ZOR_OK);
    EXPECT_EQ(printed, "\n");
    EXPECT_EQ(Message({}, &printed), ZOR_ERR_ARG_COUNT);
    EXPECT_EQ(printed, "");
}

TEST_F(DebugClass, ObjectArgumentPrintsItsObjectText) {
    std::string printed;
    tZORVariant object(Debug.Get());
    EXPECT_EQ(Message({object}, &printed), ZOR_OK);
    EXPECT_EQ(printed, AsciiText(object.ToString()) + "\n");
    EXPECT_EQ(printed.rfind("(object 0x", 0), 0u);
}

TEST_F(DebugClass, OctetArgumentRaisesTheConversionError) {
    std::string printed;
    tZORVariant octet(reinterpret_cast<const uint8_t*>("x"), 1);
    EXPECT_THROW((void)Message({tZORVariant(u"a"), octet}, &printed), eZORVariantError);
    // The first argument is convertible, yet nothing may be printed when a later one fails, as the
    // empty capture below confirms.
    EXPECT_EQ(printed, "");
}

TEST_F(DebugClass, InstancesGetFinalizeButNotTheStaticMessage) {
    iZORDispatch2* instance = nullptr;
    EXPECT_EQ(Debug->CreateInstance(0, nullptr, nullptr, &instance, 0, nullptr, nullptr), ZOR_OK);
    auto owned = tZORObjectRef<>::Adopt(instance);
    tZORVariant value;
    EXPECT_EQ(owned->MemberGet(ZOR_MF_DIRECT, u"finalize", nullptr, &value, nullptr), ZOR_OK);
    EXPECT_EQ(owned->MemberGet(ZOR_MF_DIRECT, u"message", nullptr, &value, nullptr),
              ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(owned->InstanceOfTest(0, nullptr, nullptr, u"Debug", nullptr), ZOR_TRUE);
    EXPECT_EQ(Debug->InstanceOfTest(0, nullptr, nullptr, u"Class", nullptr), ZOR_TRUE);
}

TEST(DebugClassHook, AnEngineHostRedirectsMessagesThroughItsHook) {
    // Declared before the engine so that it is destroyed after it; the hook stored in the global
    // object refers to this string.
    std::u16string written;
    tZOR engine;
    {
        tZORVariant debug(
            ZORMakeDebugClass([&](std::u16string_view text) { written += text; }).Get());
        iZORDispatch2* global = engine.GetGlobal();
        ASSERT_EQ(global->MemberSet(ZOR_MF_CREATE, u"Debug", nullptr, &debug, global), ZOR_OK);
    }
    testing::internal::CaptureStdout();
    engine.RunScript(u"Debug.message('one', 1); Debug.message('日本');");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(written, u"one, 1\n日本\n");
}
