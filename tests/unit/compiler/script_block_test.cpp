// Tests of the script block: line table, line descriptions, the error reporter, compile errors.
#include "compiler/script_text.h"
#include "engine/engine_access.h"
#include "objects/custom_object.h"

#include <zor2/disassembler.h>

#include "codegen_fixture.h"

#include <cstdio>
#include <string>
#include <string_view>

TEST_F(tCodegenTest, LineTableAndDescriptions) {
    Compile(u"a;\nb;\r\nc;");
    EXPECT_EQ(Block_->LineCount(), 3);
    EXPECT_EQ(Block_->GetLineNumber(0), 0);
    EXPECT_EQ(Block_->GetLineNumber(3), 1); // "b" after "\n"
    EXPECT_EQ(Block_->GetLineNumber(7), 2); // "c" after "\r\n"
    char anonymous[64];
    std::snprintf(anonymous, sizeof anonymous, "anonymous@0x%016llX(3)",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(Block_)));
    EXPECT_EQ(ZOREncodeUtf8(Block_->DescribeLine(7).Text()), anonymous);
    Block_->SetName(u"test code");
    EXPECT_EQ(std::u16string(Block_->DescribeLine(4).Text()), u"test code(2)");

    Compile(u"a;\r\nb;\n");
    EXPECT_EQ(Block_->LineCount(), 2);
}

// The text is kept one byte a unit when every unit fits, else as it is; lines read alike.
TEST_F(tCodegenTest, LinesOfTheKeptTextReadAsTheyWereWritten) {
    const std::u16string latin = u"a = 1;\r\nb = 'caf\u00E9';\nc;";
    const std::u16string wide = u"a = 1;\r\nb = '\u3042\u00E9';\nc;";
    for (const std::u16string& text : {latin, wide}) {
        Compile(text.c_str());
        EXPECT_EQ(Block_->LineText(0), u"a = 1;");
        EXPECT_EQ(Block_->LineText(9), text.substr(8, text.find(u'\n', 8) - 8));
        EXPECT_EQ(Block_->LineText(static_cast<int32_t>(text.size()) - 1), u"c;");
    }
}

TEST(ScriptText, NarrowsOnlyWhenEveryUnitFitsInAByte) {
    tZORScriptText latin(std::u16string_view(u"x\u00FF\r\ny\0ignored", 13));
    EXPECT_EQ(latin.Size(), 5u); // the text ends at the NUL
    latin.Append(u';');
    latin.DropLast();
    latin.Narrow();
    EXPECT_EQ(latin.At(1), u'\u00FF');
    EXPECT_EQ(latin.Line(0), u"x\u00FF");
    EXPECT_EQ(latin.Line(4), u"y");
    tZORScriptText wide(u"\u0100 z");
    wide.Narrow();
    EXPECT_EQ(wide.Units()[0], u'\u0100'); // still wide
    EXPECT_EQ(wide.Line(0), u"\u0100 z");
}

TEST_F(tCodegenTest, CompileErrorsKeepTheFirstMessageAndPosition) {
    try {
        Compile(u"x = 1;\ny = ;\nbreak;");
        FAIL() << "compiled";
    } catch (const eZORCompileError& error) {
        EXPECT_EQ(std::u16string(error.GetMessageText().Text()),
                  std::u16string(ZORFormatMessage(ZORSyntaxError, {u"syntax error"}).Text()));
        EXPECT_EQ(error.Block, Block_);
        EXPECT_EQ(Block_->GetLineNumber(error.Position), 1);
    }
    EXPECT_EQ(Block_->ErrorCount(), 2);
    // Texts of other reporters are kept as they are.
    Block_->ReportError(tZORStringRef(u"memory exhausted"));
    EXPECT_EQ(Block_->ErrorCount(), 3);
}

TEST_F(tCodegenTest, DescribePositionNamesTheContext) {
    Block_ = new tZORScriptBlock(&tZOREngineAccess::Core(*Engine_));
    Block_->SetName(u"test code");
    Block_->Compile(u"function f() {\n  g();\n}\nproperty p { getter { return 1; } }", false,
                    false);
    const tZORInterCodeContext& f = Context(kindFunction, u"f");
    EXPECT_EQ(std::u16string(f.DescribePosition(0).Text()), u"test code(2)[(function) f]");
    const tZORInterCodeContext& p = Context(kindProperty, u"p");
    ASSERT_NE(p.PropertyGetter(), nullptr);
    EXPECT_EQ(std::u16string(p.PropertyGetter()->DescribeBriefly().Text()), u"(property getter) p");
    EXPECT_EQ(p.PropertySetter(), nullptr);
}

TEST_F(tCodegenTest, ListingShowsPositionsAndConstantValues) {
    Compile(u"o.name = 25;");
    tZORInterCodeContext& top = *Block_->TopLevel();
    const std::vector<int32_t> code = top.CompiledCode();
    const std::string listing = ZORDisassembleListing(
        code.data(), static_cast<int32_t>(code.size()), top.DataArea(), top.DataCount());
    EXPECT_EQ(listing, "0: const %1, *0  ; *0 = 25\n"
                       "3: gpd %2, %-2.*1  ; *1 = \"o\"\n"
                       "7: spde %2.*2, %1  ; *2 = \"name\"\n"
                       "11: srv %0\n"
                       "13: ret\n");
    // The embedder's form takes the compiled object and shows the code as compiled, also once
    // the code became its execution form (where "srv %0; ret" fuses).
    (void)top.ExecutionCode();
    EXPECT_EQ(top.CodeSize(), 14);
    EXPECT_EQ(ZORDisassembleCode(&top), listing);
    tZORCustomObject plain;
    EXPECT_EQ(ZORDisassembleCode(&plain), "");
}

TEST_F(tCodegenTest, ASecondTopLevelIsAnInternalError) {
    CompileBlock(u"x;");
    try {
        Block_->Compile(u"y;", false, false);
        FAIL() << "compiled twice";
    } catch (const eZORError& error) {
        EXPECT_EQ(std::u16string(error.GetMessageText().Text()), ZORInternalError.Text);
    }
}

TEST_F(tCodegenTest, NoFinalizerRunsOnceACompilationHasAnError) {
    // Parsing goes on after the error in the try; the second Res then replaces the first,
    // whose nested finalize holds a try without its catch. Found by the run fuzzer, where it
    // looped for ever: its catch led back into the same try.
    Engine_->SetExecutionBudget(1000);
    const std::u16string error =
        CompileError(u"class s{function Res(){function finalize{try);d;}}function Res");
    const int64_t left = Engine_->ExecutionBudgetLeft();
    Engine_->SetExecutionBudget(0);
    EXPECT_EQ(error, ZORFormatMessage(ZORSyntaxError, {u"syntax error"}).Text());
    EXPECT_EQ(left, 1000); // no script code ran
}

TEST_F(tCodegenTest, CodeOfAFailedCompilationNeverRuns) {
    // Releasing the contexts of a failed compilation must not call a class's finalize method:
    // after a syntax error its code may hold unfinished jumps.
    tZORCustomObject& global = *tZOREngineAccess::Core(*Engine_).Global();
    const tZORVariant zero(int64_t{0});
    ASSERT_TRUE(global.MemberSet(ZOR_MF_CREATE, u"ran", nullptr, &zero, &global).Succeeded());
    EXPECT_EQ(CompileError(u"class A { function finalize() { global.ran = 1; } } x = ;"),
              ZORFormatMessage(ZORSyntaxError, {u"syntax error"}).Text());
    Block_->ReleaseContexts();
    tZORVariant ran;
    ASSERT_TRUE(global.MemberGet(0, u"ran", nullptr, &ran, &global).Succeeded());
    EXPECT_EQ(ran.AsInteger(), 0);
}
