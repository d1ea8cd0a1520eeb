// Member caches placed at an instruction's second run: the execution form's words say which
// instructions have run once, which have caches, and the code as compiled stays as it was.
#include "vm/code_context.h"
#include "vm/execution_form.h"
#include "vm/member_cache_table.h"

#include "executor_fixture.h"

#include <string>
#include <vector>

namespace {
// The positions of the instructions reading member `name` by constant (gpd) in the code.
std::vector<int32_t> ReadsOf(const tZORInterCodeContext& context, const std::vector<int32_t>& code,
                             const char16_t* name) {
    std::vector<int32_t> reads;
    for (int32_t at = 0; at < static_cast<int32_t>(code.size());) {
        const tZORInstructionView view = ZORViewInstruction(code.data(), code.size(), at);
        if (view.Length == 0) break;
        if (code[at] == opGPD) {
            const tZORVariant& constant = context.DataArea()[ZORDecodeConstant(code[at + 3])];
            if (constant.IsString() && std::u16string(constant.ToString().Text()) == name)
                reads.push_back(at);
        }
        at += view.Length;
    }
    return reads;
}
} // namespace

TEST_F(tExecutorTest, MemberCachesArePlacedAtAnInstructionsSecondRun) {
    Run(u"class Box { var a = 1; }\n"
        u"var o = new Box();\n"
        u"var once = o.a;\n"
        u"var looped = 0;\n"
        u"for (var i = 0; i < 3; i++) looped += o.a;\n"
        u"if (looped < 0) once = o.a;\n");
    EXPECT_EQ(GlobalText(u"looped"), "3");
    tZORInterCodeContext& top = *Block_->TopLevel();
    const std::vector<int32_t> code = top.CompiledCode();
    const std::vector<int32_t> reads = ReadsOf(top, code, u"a");
    ASSERT_EQ(reads.size(), 3u);
    const int32_t* const form = top.ExecutionCode();
    EXPECT_EQ(form[reads[0]], ZORSecondRunMark + opGPD); // ran once
    EXPECT_EQ(form[reads[1]], opGPD);                    // in the loop: its caches are placed
    EXPECT_EQ(form[reads[2]], ZORFirstRunMark + opGPD);  // never ran
    // The loop's read remembers the member it found.
    EXPECT_NE(top.MemberCaches()->At(reads[1], 0).Entry, nullptr);
    EXPECT_EQ(top.CompiledCode(), code);
}
