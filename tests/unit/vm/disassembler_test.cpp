// Tests of the disassembler's written forms.
#include "vm/disassembler.h"

#include "vm/instruction_set.h"

#include <gtest/gtest.h>

namespace {
constexpr int32_t R(int32_t n) {
    return ZOREncodeRegister(n);
}
constexpr int32_t K(int32_t n) {
    return ZOREncodeConstant(n);
}
} // namespace

TEST(Disassembler, WrittenForms) {
    // Jump operands count words from the jump's own opcode: the jmp at word 9 with -9 prints
    // target 0, and the entry at word 11 with 4 prints 15. The ccl takes a first register and a
    // count, so %3 with 4 prints the range %3-%6.
    const std::vector<int32_t> code = {
        opCp,
        R(1),
        R(-3), // 0
        opCcl,
        R(3),
        4, // 3
        opConst,
        R(2),
        K(5), // 6
        opJmp,
        ZOREncodeJump(-9), // 9
        opEntry,
        ZOREncodeJump(4),
        R(1), // 11
        opGPD,
        R(1),
        R(-2),
        K(3), // 14
        opSPIE,
        R(1),
        R(2),
        R(3), // 18
        opAddPD,
        R(0),
        R(1),
        K(2),
        R(3), // 22
        opMulP,
        R(4),
        R(5),
        R(6), // 27
        opCallD,
        R(1),
        R(-2),
        K(3),
        2,
        R(4),
        R(5), // 31
        opCall,
        R(0),
        R(2),
        0, // 38
        opNew,
        R(1),
        R(2),
        ZORArgumentsPassThrough, // 42
        opCallI,
        R(1),
        R(2),
        R(3),
        ZORArgumentsExpanded,
        3, // 46
        argSpreadArray,
        R(5),
        argPlain,
        R(6),
        argSpreadExtra,
        R(0),
        opNf,
        opRet, // 57, 58
    };
    // One string per instruction. In the expanded calli list each argument is a pair of kind and
    // register: a spread array prints as %5*, a plain one as %6, and the extra arguments as a bare
    // *, without their register.
    const std::vector<std::string> expected = {
        "cp %1, %-3",
        "ccl %3-%6",
        "const %2, *5",
        "jmp 0",
        "entry 15, %1",
        "gpd %1, %-2.*3",
        "spie %1.%2, %3",
        "addpd %0, %1.*2, %3",
        "mulp %4, %5, %6",
        "calld %1, %-2.*3(%4, %5)",
        "call %0, %2()",
        "new %1, %2(...)",
        "calli %1, %2.%3(%5*, %6, *)",
        "nf",
        "ret",
    };
    EXPECT_EQ(ZORDisassemble(code.data(), static_cast<int32_t>(code.size())), expected);
}

TEST(Disassembler, BadWordsNeverReadPastTheCode) {
    // The first value past the opcodes and one below them; each takes up a single word, so the
    // second is still reported.
    const int32_t invalid[] = {ZOROpcodeCount, -1};
    EXPECT_EQ(ZORDisassemble(invalid, 2),
              (std::vector<std::string>{"(invalid opcode " + std::to_string(ZOROpcodeCount) + ")",
                                        "(invalid opcode -1)"}));
    // An argument count running past the end of the code.
    const int32_t cut[] = {opCall, R(0), R(1), 3, R(2)};
    int32_t length = 0;
    // The count 3 needs words 4 to 6, but the code ends after word 4.
    EXPECT_EQ(ZORDisassembleInstruction(cut, 5, 0, length), "(truncated call)");
    // A truncated instruction still has length 1, so a caller stepping by length moves on.
    EXPECT_EQ(length, 1);
    const int32_t shortJump[] = {opJmp};
    EXPECT_EQ(ZORDisassembleInstruction(shortJump, 1, 0, length), "(truncated jmp)");
}
