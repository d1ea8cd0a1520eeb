// Tests of the execution form: which sequences fuse, and that no reachable word is out of range.
#include "vm/execution_form.h"

#include "vm/instruction_set.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
constexpr int32_t R(int32_t n) {
    return ZOREncodeRegister(n);
}
constexpr int32_t K(int32_t n) {
    return ZOREncodeConstant(n);
}
constexpr int32_t J(int32_t words) {
    return ZOREncodeJump(words);
}

// Constants: *0 = 2, *1 = 0, *2 = -1, *3 = "2", *4 = 2.0
const std::vector<tZORVariant> Data = {tZORVariant(int64_t{2}), tZORVariant(int64_t{0}),
                                       tZORVariant(int64_t{-1}), tZORVariant(u"2"),
                                       tZORVariant(2.0)};

// The execution form of the code; it and the words it made invalid give the code back.
std::vector<int32_t> Form(const std::vector<int32_t>& code) {
    const int32_t size = static_cast<int32_t>(code.size());
    std::vector<int32_t> form = code;
    form.push_back(0); // the room for the form's last word
    tZORMemberCacheTable caches;
    const std::unique_ptr<tZORInvalidatedWords> invalidated = ZORMakeExecutionForm(
        form.data(), size, Data.data(), static_cast<int32_t>(Data.size()), caches);
    EXPECT_EQ(ZORCompiledCode(form.data(), size, invalidated.get()), code);
    return form;
}
} // namespace

TEST(ExecutionForm, FusedSequencesChangeOnlyTheirFirstOpcode) {
    const std::vector<int32_t> code = {
        opConst, R(1),   K(0),  opSub,   R(-3),   R(1), // 0: K sub
        opCp,    R(2),   R(-3), opConst, R(3),    K(0),
        opMod,   R(2),   R(3), // 6: Cp K mod (its inner K mod too)
        opConst, R(1),   K(0),  opClt,   R(-3),   R(1),
        opJnf,   J(-21),                                // 15: K clt, jnf (its inner clt, jnf too)
        opCeq,   R(-3),  R(-4), opJf,    J(2),          // 23: ceq, jf
        opInc,   R(-4),  opJmp, J(-30),                 // 28: inc, jmp
        opDec,   R(-4),  opJmp, J(-34),                 // 32: dec, jmp
        opSrv,   R(1),   opRet,                         // 36: srv, ret
        opConst, R(1),   K(4),  opDiv,   R(-3),   R(1), // 39: K div (real)
        opNop,   opCp,   R(2),  R(-3),   opConst, R(3),
        K(4),    opMul,  R(2),  R(3),                    // 46: Cp K mul (real), its inner K mul too
        opCp,    R(2),   R(-3), opSub,   R(2),    R(-4), // 55: Cp sub
        opCp,    R(-5),  R(2),                           // 61: sub, cp (the sub's own word)
    };
    std::vector<int32_t> expected = code;
    expected[0] = opKSub;
    expected[6] = opCpKMod;
    expected[9] = opKMod;
    expected[15] = opKCltJnf;
    expected[18] = opCltJnf;
    expected[23] = opCeqJf;
    expected[28] = opIncJmp;
    expected[32] = opDecJmp;
    expected[36] = opSrvRet;
    expected[3] = opSubCp; // the K sub's inner sub is followed by a copy of its result
    expected[39] = opKRDiv;
    expected[46] = opCpKRMul;
    expected[49] = opKRMul;
    expected[55] = opCpSub;
    expected[58] = opSubCp;
    expected.push_back(opInvalidWord);
    EXPECT_EQ(Form(code), expected);
}

TEST(ExecutionForm, SequencesThatDoNotFitStayAsTheyAre) {
    const std::vector<std::vector<int32_t>> cases = {
        {opConst, R(1), K(3), opAdd, R(-3), R(1)},                   // a string constant
        {opConst, R(1), K(4), opMod, R(-3), R(1)},                   // a real divisor of %
        {opCp, R(2), R(-3), opAdd, R(2), R(2)},                      // adds the copy to itself
        {opCp, R(2), R(-3), opSal, R(2), R(-4)},                     // a shift
        {opAdd, R(2), R(-3), opCp, R(-4), R(3)},                     // copies another register
        {opConst, R(1), K(1), opMod, R(-3), R(1)},                   // divisor 0
        {opConst, R(1), K(2), opIdiv, R(-3), R(1)},                  // divisor -1
        {opConst, R(1), K(0), opAdd, R(-3), R(2)},                   // adds another register
        {opConst, R(1), K(0), opAdd, R(1), R(1)},                    // into the constant's own
        {opConst, R(1), K(0), opSal, R(-3), R(1)},                   // a shift
        {opConst, R(1), K(0), opClt, R(-3), R(1), opSetf, R(1)},     // no branch after it
        {opCp, R(2), R(-3), opConst, R(2), K(0), opAdd, R(2), R(2)}, // the copy overwritten
        {opCp, R(2), R(-3), opConst, R(3), K(0), opAdd, R(2), R(4)}, // adds another register
        {opConst, R(1), K(9), opAdd, R(-3), R(1)},                   // no such constant
        {opSrv, R(1), opNop, opRet},
    };
    for (const auto& code : cases) {
        std::vector<int32_t> expected = code;
        expected.push_back(opInvalidWord);
        EXPECT_EQ(Form(code), expected) << "first opcode " << code[0] << ", length " << code.size();
    }
}

TEST(ExecutionForm, JumpsToNoInstructionAndBadWordsBecomeInvalid) {
    struct tCase {
        std::vector<int32_t> Code;
        std::vector<int32_t> InvalidAt;
    };
    const std::vector<tCase> cases = {
        {{opJmp, J(3), opConst, R(1), K(0)}, {0}}, // into an operand
        {{opJmp, J(9), opNop}, {0}},               // past the end
        {{opJmp, J(-1), opNop}, {0}},              // before the start
        {{opJmp, 5, opNop}, {0}},                  // not a whole word
        {{opEntry, J(2), R(1), opNop}, {0}},       // a catch position into an operand
        {{opJmp, J(3), opNop}, {}},                // to the end: runs the final InvalidWord
        {{opNop, ZOROpcodeCount, opNop, opJmp, J(-3)}, {1}}, // an invalid opcode ends the
        {{opJmp, J(3), ZOROpcodeCount, opNop}, {0, 2}},      // instructions, and nothing after
                                                             // it is one
        {{opCall, R(0), R(1), 3, R(2)}, {0}},                // an argument list cut off
        {{opCall, R(0), R(1), ZORArgumentsExpanded}, {0}},   // an expanded list without its count
        {{opCall, R(0), R(1), -7}, {0}},                     // an unknown argument count
    };
    for (const tCase& c : cases) {
        std::vector<int32_t> expected = c.Code;
        for (const int32_t at : c.InvalidAt)
            expected[at] = opInvalidWord;
        expected.push_back(opInvalidWord);
        EXPECT_EQ(Form(c.Code), expected) << "case with " << c.Code.size() << " words";
    }
}

TEST(ExecutionForm, InstructionsWithCachesAreMarkedToWaitForTheirSecondRun) {
    const std::vector<int32_t> code = {
        opGPD,
        R(1),
        R(-3),
        K(3), // 0: marked
        opCallD,
        R(1),
        R(-3),
        K(3),
        1,
        R(-4), // 4: marked
        opGPI,
        R(1),
        R(-3),
        R(-4), // 10: uses no caches
        opNewLiteral,
        R(1),
        K(3),
        0, // 14: has its cache at once
        opJmp,
        J(2),                    // 18: a jump over the next word
        ZORFirstRunMark + opGPD, // 20: a mark's value as an invalid opcode
    };
    std::vector<int32_t> expected = code;
    expected[0] = ZORFirstRunMark + opGPD;
    expected[4] = ZORFirstRunMark + opCallD;
    expected[18] = opInvalidWord; // its target lies after the invalid word
    expected[20] = opInvalidWord;
    expected.push_back(opInvalidWord);
    EXPECT_EQ(Form(code), expected);
}
