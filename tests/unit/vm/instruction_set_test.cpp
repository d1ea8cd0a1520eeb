// Tests of the opcode table and the operand encoding.
#include "vm/instruction_set.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Pins the numbers that compiled code is built from: opcodes, instruction lengths in 32-bit words
// and byte-scaled operands. The table gives one length per opcode, while ZORInstructionLength
// reads the instruction itself, because a call grows with its arguments. The checks run on literal
// arrays and pointers, with no script being executed.
TEST(InstructionSet, TableNumbersAndLengths) {
    struct tCase {
        int32_t Opcode;
        const char* Mnemonic;
        int32_t Words;
    };
    const tCase cases[] = {
        {0, "nop", 1},     {1, "const", 3},   {4, "ccl", 3},         {17, "jmp", 2},
        {25, "decp", 3},   {26, "lor", 3},    {27, "lorpd", 5},      {28, "lorpi", 5},
        {29, "lorp", 4},   {58, "add", 3},    {61, "addp", 4},       {81, "mulp", 4},
        {82, "bnot", 2},   {99, "call", 4},   {100, "calld", 5},     {102, "new", 4},
        {106, "spdeh", 4}, {120, "entry", 3}, {126, "regmember", 1}, {127, "debugger", 1},
    };
    for (const tCase& c : cases) {
        EXPECT_STREQ(ZOROpcodeInfo(c.Opcode).Mnemonic, c.Mnemonic) << c.Opcode;
        EXPECT_EQ(ZOROpcodeInfo(c.Opcode).Words, c.Words) << c.Mnemonic;
    }
    // Copying into std::string makes the set compare text, not pointers, so a mnemonic used twice
    // leaves it smaller than the opcode count.
    std::set<std::string> mnemonics;
    for (int32_t op = 0; op < ZOROpcodeCount; ++op)
        mnemonics.insert(ZOROpcodeInfo(op).Mnemonic);
    EXPECT_EQ(mnemonics.size(), static_cast<size_t>(ZOROpcodeCount)) << "mnemonics are unique";
}

TEST(InstructionSet, ValidOpcodes) {
    EXPECT_TRUE(ZORIsValidOpcode(0));
    EXPECT_TRUE(ZORIsValidOpcode(ZOROpcodeCount - 1));
    // The count is an exclusive upper bound: the last opcode is one below it.
    EXPECT_FALSE(ZORIsValidOpcode(ZOROpcodeCount));
    EXPECT_FALSE(ZORIsValidOpcode(-1));
}

TEST(InstructionSet, FamilyOpcodes) {
    EXPECT_EQ(ZORFamilyMemberD(opSub), opSubPD);
    EXPECT_EQ(ZORFamilyMemberI(opMul), opMulPI);
    EXPECT_EQ(ZORFamilyProperty(opLor), opLorP);
    // The reverse direction: from a family member back to its base opcode.
    EXPECT_EQ(ZORFamilyBase(opIdivPI), opIdiv);
}

TEST(InstructionSet, OperandScaling) {
    // A register operand is a byte offset, so the register number is multiplied by the size of a
    // variant and keeps its sign.
    EXPECT_EQ(ZOREncodeRegister(-3), -3 * static_cast<int32_t>(sizeof(tZORVariant)));
    EXPECT_EQ(ZORDecodeRegister(ZOREncodeRegister(-3)), -3);
    EXPECT_EQ(ZORDecodeConstant(ZOREncodeConstant(7)), 7);
    // A jump word of 8 at word 10 continues at word 12; -40 goes back ten words.
    const int32_t code[16] = {};
    EXPECT_EQ(ZORJumpTarget(code + 10, 8), code + 12);
    EXPECT_EQ(ZORJumpTarget(code + 10, -40), code + 0);
    tZORVariant registers[4];
    // Starting from slot 2, an offset of minus one variant lands on slot 1.
    EXPECT_EQ(ZOROperandVariant(registers + 2, ZOREncodeRegister(-1)), registers + 1);
}

TEST(InstructionSet, CallLengths) {
    // Four fixed words plus one per argument: 4 + 2 = 6.
    const int32_t plain[] = {opCall, 0, 0, 2, 0, 0};
    EXPECT_EQ(ZORInstructionLength(plain), 6);
    // The marker sits in the count word, here at index 4, and adds no argument words, so the
    // length stays 5.
    const int32_t passThrough[] = {opCallD, 0, 0, 0, ZORArgumentsPassThrough};
    EXPECT_EQ(ZORInstructionLength(passThrough), 5);
    // count -2, two pairs: 4 + 1 + 4 words.
    const int32_t expanded[] = {opCall, 0,        0, ZORArgumentsExpanded, 2, argSpreadArray,
                                0,      argPlain, 0};
    EXPECT_EQ(ZORInstructionLength(expanded), 9);
    const int32_t jump[] = {opJmp, 0};
    EXPECT_EQ(ZORInstructionLength(jump), 2);
}
