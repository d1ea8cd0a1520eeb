// Compiled scripts and script files: compiled once and run many times, named in errors,
// positions and traces, and refused cleanly once their engine has ended.
#include "engine/engine_test_support.h"

#include <zor2/engine.h>
#include <zor2/exceptions.h>
#include <zor2/text.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

std::string MessageOf(const eZOR& error) {
    return ZOREncodeUtf8(error.GetMessageText().Text());
}

// The error the call raises; fails the test when there is none.
template <class tError> tError ErrorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const tError& e) {
        return e;
    }
    ADD_FAILURE() << "no error";
    throw std::logic_error("no error");
}

// "function@source:line" of each frame, innermost first.
std::string Frames(const eZORScriptError& e) {
    std::string text;
    for (const tZORErrorFrame& frame : e.Frames)
        text += ZOREncodeUtf8(frame.Function) + "@" + ZOREncodeUtf8(frame.Source) + ":" +
                std::to_string(frame.Line) + " ";
    return text;
}

// A file in the test's scratch directory holding `bytes`, removed with the object.
class tScriptFile {
public:
    tScriptFile(const char* name, const std::string& bytes) : Path_(testing::TempDir() + name) {
        std::FILE* file = std::fopen(Path_.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    ~tScriptFile() { std::remove(Path_.c_str()); }
    const std::string& Path() const { return Path_; }

private:
    std::string Path_;
};

} // namespace

TEST(CompiledScript, RunsFromItsFirstStatementEachTime) {
    tZOR engine;
    engine.RunScript(u"var runs = 0;");
    tZORCompiledScript counting =
        engine.Compile(u"runs++;\nfunction seen() { return runs; }", u"counting");
    EXPECT_EQ(ZORTestEvaluate(engine, u"runs"), "0"); // compiled, not run
    for (int i = 0; i < 3; ++i)
        counting.Run();
    EXPECT_EQ(ZORTestEvaluate(engine, u"runs + ':' + seen()"), "3:3");

    tZORCompiledScript moved = std::move(counting);
    moved.Run();
    EXPECT_EQ(ZORTestEvaluate(engine, u"runs"), "4");
    EXPECT_EQ(MessageOf(ErrorOf<eZORError>([&] { counting.Run(); })),
              ZOREncodeUtf8(ZORMessageText(ZOREngineEnded)));
}

// The script keeps its code (and the engine's state) alive, not the engine: once the engine has
// ended a run is refused, with or without functions in the script.
TEST(CompiledScript, ARunAfterItsEngineEndedIsRefused) {
    auto engine = std::make_unique<tZOR>();
    tZORCompiledScript plain = engine->Compile(u"var x = 1;", u"plain");
    tZORCompiledScript withFunctions =
        engine->Compile(u"function f() { return 1; } class C { }", u"functions");
    withFunctions.Run();
    engine.reset();
    for (const tZORCompiledScript* script : {&plain, &withFunctions})
        EXPECT_EQ(MessageOf(ErrorOf<eZORError>([&] { script->Run(); })),
                  ZOREncodeUtf8(ZORMessageText(ZOREngineEnded)));
}

TEST(CompiledScript, ErrorsAndTracesNameTheScript) {
    tZOR engine;
    const auto compile = ErrorOf<eZORCompileError>(
        [&] { (void)engine.Compile(u"var a = 1;\nvar b = ;", u"broken.zor"); });
    EXPECT_EQ(compile.SourceName(), u"broken.zor");
    EXPECT_EQ(compile.Line(), 2);

    tZORCompiledScript failing =
        engine.Compile(u"function inner() {\n  return 1 + missing;\n}\ninner();", u"failing.zor");
    for (int run = 0; run < 2; ++run) { // the same place on every run
        const auto e = ErrorOf<eZORScriptError>([&] { failing.Run(); });
        EXPECT_EQ(e.SourceName(), u"failing.zor");
        EXPECT_EQ(e.Line(), 2);
        EXPECT_EQ(Frames(e), "inner@failing.zor:2 global@failing.zor:4 ");
        EXPECT_EQ(ZOREncodeUtf8(e.Trace.Text()), "failing.zor(4)[(top level script) global]");
    }
}

// A text compiled as an expression gives its value on every run; a line offset numbers the
// lines of errors and frames, of expressions and scripts alike.
TEST(CompiledScript, ExpressionsGiveTheirValueAndLinesCountFromTheOffset) {
    tZOR engine;
    engine.RunScript(u"var base = 40;");
    tZORCompiledScript sum = engine.CompileExpression(u"base + 2", u"sum");
    for (int run = 0; run < 2; ++run) {
        tZORVariant value;
        sum.Run(&value);
        EXPECT_EQ(value.ToInteger(), 42);
    }
    const auto compile =
        ErrorOf<eZORCompileError>([&] { (void)engine.CompileExpression(u"1 +\n", u"input", 9); });
    EXPECT_EQ(compile.Line(), 10);
    tZORCompiledScript failing =
        engine.Compile(u"function inner() {\n  return missing;\n}\ninner();", u"input", 20);
    const auto e = ErrorOf<eZORScriptError>([&] { failing.Run(); });
    EXPECT_EQ(e.Line(), 22);
    EXPECT_EQ(Frames(e), "inner@input:22 global@input:24 ");
}

TEST(RunFile, RunsTheFileUnderItsPath) {
    // A byte-order mark is skipped; the caught error's trace, seen by the script, names the file.
    const tScriptFile file("run_file_test.zor",
                           "\xEF\xBB\xBFvar seen;\nfunction inner() { return global.nothing; }\n"
                           "function outer() { return inner(); }\n"
                           "try { outer(); } catch (e) { seen = e.trace; }\n");
    tZOR engine;
    engine.RunFile(file.Path().c_str());
    EXPECT_EQ(ZORTestEvaluate(engine, u"seen"), file.Path() + "(3)[(function) outer] <-- " +
                                                    file.Path() + "(4)[(top level script) global]");
}

TEST(RunFile, AnErrorNamesTheFileAndLine) {
    const tScriptFile file("run_file_error.zor", "var a = 1;\n\nnoSuchFunction();\n");
    tZOR engine;
    const auto e = ErrorOf<eZORScriptError>([&] { engine.RunFile(file.Path().c_str()); });
    EXPECT_EQ(ZOREncodeUtf8(e.SourceName()), file.Path());
    EXPECT_EQ(e.Line(), 3);
    EXPECT_EQ(std::u16string(e.Identifier), u"ZORMemberNotFound");
}

// A file that cannot be opened, and one that opens but cannot be read (a directory).
TEST(RunFile, AnUnreadableFileIsAnErrorNamingIt) {
    struct tCase {
        std::string Path;
        const tZORMessageEntry& Message;
        const char16_t* Identifier;
    };
    const tCase cases[] = {
        {testing::TempDir() + "no_such_script.zor", ZORCannotOpenFile, u"ZORCannotOpenFile"},
        {testing::TempDir(), ZORFileReadError, u"ZORFileReadError"},
    };
    tZOR engine;
    for (const tCase& c : cases) {
        const auto e = ErrorOf<eZORError>([&] { engine.RunFile(c.Path.c_str()); });
        const std::u16string name = ZORDecodeUtf8Lenient(c.Path);
        EXPECT_EQ(MessageOf(e),
                  ZOREncodeUtf8(ZORFormatMessage(c.Message, {tZORStringRef(name.c_str())}).Text()));
        EXPECT_EQ(std::u16string(e.Identifier), c.Identifier);
    }
    EXPECT_EQ(ZORTestEvaluate(engine, u"1 + 1"), "2"); // the engine goes on
}
