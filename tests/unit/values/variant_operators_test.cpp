// Operators on variants: type rules of each operator, errors, and the operator-code dispatcher.
#include "values/variant_operators.h"

#include <zor2/exceptions.h>

#include "counted_object.h"
#include "values/string_block.h"

#include "value_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Each test builds variants, runs one operation and compares the result's kind and value with a
// literal. Binary operators, increment and decrement go through Apply, which hands the operands to
// the operator-code dispatcher, while the other unary operators, equality and ordering are called
// directly. Conversion errors are thrown, so those cases run inside VariantErrorOf, which turns
// the exception into its message text. The tests share only the constants and helpers here, and
// none depends on another having run.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// The length passed beside this array picks the octet: 2 gives both bytes, 1 gives the <% 10 %>
// seen in the error texts, and 0 gives an octet without a block.
const uint8_t kBytes[] = {0x10, 0x20};

// Checks kind and value together, so an integer 5 never passes for a real 5.0.
void ExpectInteger(const tZORVariant& v, int64_t expected) {
    // A failed ASSERT leaves only this helper, so AsInteger is not read from a variant of another
    // kind, and the calling test goes on with its next check.
    ASSERT_TRUE(v.IsInteger()) << "kind " << v.Type();
    EXPECT_EQ(v.AsInteger(), expected);
}
void ExpectReal(const tZORVariant& v, double expected) {
    ASSERT_TRUE(v.IsReal()) << "kind " << v.Type();
    // The comparison is exact. Infinity passes, but NaN would fail even against NaN and -0.0 would
    // pass for 0.0, so those two results are tested with isnan and signbit instead.
    EXPECT_EQ(v.AsReal(), expected);
}
void ExpectString(const tZORVariant& v, const std::u16string& expected) {
    ASSERT_TRUE(v.IsString()) << "kind " << v.Type();
    EXPECT_EQ(Text(v.ToString()), expected);
}

// The operator writes its result into its left operand. Taking that operand by value gives it a
// copy to change, so callers can pass temporaries and get the result back.
tZORVariant Apply(tZORVariant a, uint32_t opcode, const tZORVariant& b) {
    ZORApplyOperator(a, opcode, &b);
    return a;
}

tZORVariant I(int64_t v) {
    return tZORVariant(v);
}

} // namespace

// A string on either side makes the result a string, an octet joins only with another octet, and
// the remaining pairs add as numbers.
TEST(VariantOperators, AddConcatenatesPromotesAndHandlesVoid) {
    ExpectString(Apply(tZORVariant(u"abc"), ZOR_OP_ADD, I(1)), u"abc1");
    ExpectString(Apply(I(1), ZOR_OP_ADD, tZORVariant(u"abc")), u"1abc");
    ExpectString(Apply(tZORVariant(u"x"), ZOR_OP_ADD, tZORVariant(1.5)), u"x1.5");
    ExpectString(Apply(tZORVariant(), ZOR_OP_ADD, tZORVariant(u"s")), u"s");
    ExpectString(Apply(tZORVariant(u""), ZOR_OP_ADD, tZORVariant(u"")), u"");
    // Void takes the kind of the other side: with integer 1 the sum stays an integer, with 2.5 it
    // is real. Two voids have no kind to follow and give real 0.0, not integer 0.
    ExpectInteger(Apply(tZORVariant(), ZOR_OP_ADD, I(1)), 1);
    ExpectInteger(Apply(I(1), ZOR_OP_ADD, tZORVariant()), 1);
    ExpectReal(Apply(tZORVariant(), ZOR_OP_ADD, tZORVariant(2.5)), 2.5);
    ExpectReal(Apply(tZORVariant(), ZOR_OP_ADD, tZORVariant()), 0.0);
    ExpectReal(Apply(I(1), ZOR_OP_ADD, tZORVariant(0.5)), 1.5);
    // Integer addition wraps around: the largest value plus 1 is the smallest. A plain signed
    // addition in C++ would be undefined here.
    ExpectInteger(Apply(I(INT64_MAX), ZOR_OP_ADD, I(1)), INT64_MIN);

    tZORVariant octets = Apply(tZORVariant(kBytes, 2), ZOR_OP_ADD, tZORVariant(kBytes, 1));
    ASSERT_TRUE(octets.IsOctet());
    EXPECT_EQ(octets.AsOctet()->Length, 3);
    // The left operand fills positions 0 and 1, so position 2 holds the first byte of the right
    // one.
    EXPECT_EQ(octets.AsOctet()->Data[2], 0x10);
    // An empty octet has no block, so joining two of them must give a null pointer rather than a
    // block of length 0.
    EXPECT_EQ(Apply(tZORVariant(kBytes, 0), ZOR_OP_ADD, tZORVariant(kBytes, 0)).AsOctet(), nullptr);

    // The target named in the message depends on the other operand: string when that is a string,
    // real when it is a number.
    EXPECT_EQ(VariantErrorOf([] { Apply(tZORVariant(kBytes, 1), ZOR_OP_ADD, tZORVariant(u"s")); }),
              u"(octet)<% 10 %> から string へ型を変換できません");
    EXPECT_EQ(VariantErrorOf([] { Apply(tZORVariant(kBytes, 1), ZOR_OP_ADD, I(1)); }),
              u"(octet)<% 10 %> から real へ型を変換できません");
}

TEST(VariantOperators, StringAddGrowsASoleOwnerInPlaceAndLeavesSharersAlone) {
    // This variant is the only holder of its block, which is what permits appending in place.
    tZORVariant s(u"start");
    tZORStringBlock* block = s.AsStringBlock();
    tZORVariant piece(u"0123456789");
    for (int i = 0; i < 100000; ++i)
        ZORAdd(s, piece);
    // After 100000 appends of 10 units the block still has its first address, and its length is 5
    // + 1000000. Making a new block for each append would copy the whole text every time.
    EXPECT_EQ(s.AsStringBlock(), block);
    EXPECT_EQ(s.AsStringBlock()->Length, 5 + 1000000);

    tZORVariant shared(u"ab");
    tZORVariant alias = shared;
    // The right operand is also the target, and alias holds the same block. The append has to
    // leave that block unchanged for alias while still reading both halves of "abab" from it.
    ZORAdd(shared, shared);
    ExpectString(shared, u"abab");
    ExpectString(alias, u"ab");
}

// Strings are read as numbers first and keep the kind they read as: "2" - 1 is integer 1, while
// "2.5" * 2 is real 5.0.
TEST(VariantOperators, ArithmeticOnStringsAndMixedKinds) {
    ExpectInteger(Apply(tZORVariant(u"2"), ZOR_OP_SUB, I(1)), 1);
    ExpectReal(Apply(tZORVariant(u"2.5"), ZOR_OP_MUL, I(2)), 5.0);
    // Text that is no number counts as 0, so the result is 0 - 1.
    ExpectInteger(Apply(tZORVariant(u"x"), ZOR_OP_SUB, I(1)), -1);
    // The true product, 2 to the power 63, does not fit, so the result wraps back to INT64_MIN.
    ExpectInteger(Apply(I(INT64_MIN), ZOR_OP_MUL, I(-1)), INT64_MIN);
    // This division gives a real even for two integers. A zero divisor therefore yields infinity,
    // or NaN for 0 / 0, where the integer division and the remainder throw.
    ExpectReal(Apply(I(5), ZOR_OP_DIV, I(2)), 2.5);
    ExpectReal(Apply(I(5), ZOR_OP_DIV, I(0)), kInf);
    EXPECT_TRUE(std::isnan(Apply(I(0), ZOR_OP_DIV, tZORVariant(0.0)).AsReal()));
    ExpectReal(Apply(tZORVariant(), ZOR_OP_SUB, tZORVariant(0.5)), -0.5);
    tCountedObject object;
    // Only the first eight characters are compared, because the text of an object contains
    // addresses that differ from run to run.
    EXPECT_EQ(VariantErrorOf([&] { Apply(tZORVariant(&object), ZOR_OP_SUB, I(1)); }).substr(0, 8),
              u"(object)");
    // Multiplication names int/real as its target where addition names real, so only that part of
    // the message is looked for.
    EXPECT_NE(VariantErrorOf([] {
                  Apply(I(1), ZOR_OP_MUL, tZORVariant(kBytes, 1));
              }).find(u"から int/real へ"),
              std::u16string::npos);
}

// The quotient is cut toward zero and the remainder takes the sign of the dividend: -7 is 2 * -3 -
// 1. INT64_MIN by -1 needs its own handling, since its quotient does not fit and the plain C++
// division is undefined; the expected pair is INT64_MIN and 0.
TEST(VariantOperators, IntegerDivisionAndRemainder) {
    struct Case {
        int64_t a, b, quotient, remainder;
    } cases[] = {
        {7, 2, 3, 1},
        {-7, 2, -3, -1},
        {7, -2, -3, 1},
        {INT64_MIN, -1, INT64_MIN, 0},
    };
    for (const Case& c : cases) {
        ExpectInteger(Apply(I(c.a), ZOR_OP_IDIV, I(c.b)), c.quotient);
        ExpectInteger(Apply(I(c.a), ZOR_OP_MOD, I(c.b)), c.remainder);
    }
    // Both operands become integers before dividing: 7.9 turns into 7, "2" into 2, and 7 / 2 is 3.
    ExpectInteger(Apply(tZORVariant(7.9), ZOR_OP_IDIV, tZORVariant(u"2")), 3);
    const std::u16string divideByZero = u"0 で除算をしようとしました";
    EXPECT_EQ(VariantErrorOf([] { Apply(I(5), ZOR_OP_IDIV, I(0)); }), divideByZero);
    // Void converts to 0, so it fails as a divisor just like a written 0.
    EXPECT_EQ(VariantErrorOf([] { Apply(I(5), ZOR_OP_MOD, tZORVariant()); }), divideByZero);
    // The remainder converts its divisor first.
    EXPECT_EQ(VariantErrorOf([] { Apply(tZORVariant(kBytes, 1), ZOR_OP_MOD, I(0)); }),
              divideByZero);
}

// Counts of 64 and more, undefined for a C++ shift, push every bit out: SAL and SR give 0, while
// SAR leaves only the sign, -1 for -8 and 0 for 8. SR treats the left operand as unsigned, so -8
// shifted by 1 is (2^64 - 8) / 2 = 9223372036854775804.
TEST(VariantOperators, BitwiseAndShifts) {
    struct Case {
        uint32_t opcode;
        int64_t a, b, expected;
    } cases[] = {
        {ZOR_OP_BAND, 12, 10, 8}, {ZOR_OP_BOR, 12, 10, 14},
        {ZOR_OP_BXOR, 12, 10, 6}, {ZOR_OP_SAL, 1, 63, INT64_MIN},
        {ZOR_OP_SAL, 1, 64, 0},   {ZOR_OP_SAL, 1, 256 + 3, 8}, // only the low 8 bits count
        {ZOR_OP_SAL, 1, -1, 0},                                // 255
        {ZOR_OP_SAR, -8, 1, -4},  {ZOR_OP_SAR, -8, 64, -1},
        {ZOR_OP_SAR, 8, 200, 0},  {ZOR_OP_SR, -8, 1, 9223372036854775804},
        {ZOR_OP_SR, -8, 64, 0},   {ZOR_OP_SR, -1, 0, -1},
    };
    for (const Case& c : cases) {
        // The checks fail inside a shared helper, so the trace adds the operator code and both
        // operands to tell the rows apart.
        SCOPED_TRACE(testing::Message() << "op " << c.opcode << " " << c.a << ", " << c.b);
        ExpectInteger(Apply(I(c.a), c.opcode, I(c.b)), c.expected);
        // The same through the conversion path: a string count and a real left operand.
        ExpectInteger(Apply(tZORVariant(static_cast<double>(c.a)), c.opcode,
                            tZORVariant::FromNarrow(std::to_string(c.b).c_str())),
                      c.expected);
    }
    tZORVariant v(5.9);
    // The real is cut to 5 before its bits are inverted, giving -6.
    ZORBitNot(v);
    ExpectInteger(v, ~int64_t{5});
}

// The result is integer 0 or 1, not one of the operands.
TEST(VariantOperators, LogicalOperatorsGiveIntegers) {
    // A real counts as true when it is not zero, so 0.5 is true here without being cut to 0 first.
    ExpectInteger(Apply(tZORVariant(u"0"), ZOR_OP_LOR, tZORVariant(0.5)), 1);
    ExpectInteger(Apply(tZORVariant(), ZOR_OP_LOR, tZORVariant(u"abc")), 0);
    // An octet's truth depends on its length alone: one byte is true, none is false.
    ExpectInteger(Apply(I(2), ZOR_OP_LAND, tZORVariant(kBytes, 1)), 1);
    ExpectInteger(Apply(I(2), ZOR_OP_LAND, tZORVariant(kBytes, 0)), 0);
    tZORVariant v(u"");
    ZORLogicalNot(v);
    ExpectInteger(v, 1);
}

TEST(VariantOperators, IncrementAndDecrement) {
    // The string is read as a number, giving 10 and not a longer text. The void right operand only
    // fills the parameter Apply needs.
    ExpectInteger(Apply(tZORVariant(u"9"), ZOR_OP_INC, tZORVariant()), 10);
    ExpectInteger(Apply(tZORVariant(u"abc"), ZOR_OP_INC, tZORVariant()), 1);
    // An empty string, like void and text that is no number, counts as integer 0 before the step.
    ExpectInteger(Apply(tZORVariant(u""), ZOR_OP_DEC, tZORVariant()), -1);
    ExpectInteger(Apply(tZORVariant(), ZOR_OP_INC, tZORVariant()), 1);
    ExpectInteger(Apply(tZORVariant(), ZOR_OP_DEC, tZORVariant()), -1);
    ExpectInteger(Apply(I(INT64_MAX), ZOR_OP_INC, tZORVariant()), INT64_MIN);
    ExpectReal(Apply(tZORVariant(u"1.5"), ZOR_OP_DEC, tZORVariant()), 0.5);
    EXPECT_EQ(VariantErrorOf([] { Apply(tZORVariant(kBytes, 1), ZOR_OP_INC, tZORVariant()); }),
              u"(octet)<% 10 %> から int/real へ型を変換できません");
}

TEST(VariantOperators, NegateAndPlus) {
    tZORVariant v(I(INT64_MIN));
    ZORNegate(v);
    // The positive counterpart of INT64_MIN does not fit in 64 bits, so negation leaves the value
    // as it was.
    ExpectInteger(v, INT64_MIN);
    v = 0.0;
    ZORNegate(v);
    ASSERT_TRUE(v.IsReal());
    // The result must be -0.0. Computing 0 - v would give +0.0, which an equality check could not
    // tell apart.
    EXPECT_TRUE(std::signbit(v.AsReal()));
    v = u"-3";
    ZORNegate(v);
    ExpectInteger(v, 3);
    v = tZORVariant();
    // Plus only converts to a number: void and unreadable text become integer 0, and "2.5" becomes
    // a real.
    ZORPlus(v);
    ExpectInteger(v, 0);
    v = u"nope";
    ZORPlus(v);
    ExpectInteger(v, 0);
    v = u"2.5";
    ZORPlus(v);
    ExpectReal(v, 2.5);
}

// A string against a number is compared as text, so "1" equals 1 but "1.0" does not. Void equals
// 0, -0.0 and the empty string, yet not an octet of length 0. For two objects the this-context is
// ignored.
TEST(VariantOperators, NormalEquality) {
    // Declared before the table, the objects are destroyed after the variants that hold references
    // to them.
    tCountedObject object, other;
    struct Case {
        tZORVariant a, b;
        bool expected;
    } cases[] = {
        {tZORVariant(u"1"), I(1), true},
        {tZORVariant(u"1.0"), I(1), false},
        {tZORVariant(), I(0), true},
        {tZORVariant(), tZORVariant(-0.0), true},
        {tZORVariant(), tZORVariant(u""), true},
        {tZORVariant(), tZORVariant(kNaN), false},
        {tZORVariant(), tZORVariant(kBytes, 0), false},
        {tZORVariant(), tZORVariant(), true},
        {tZORVariant(kNaN), tZORVariant(kNaN), false},
        {tZORVariant(kInf), tZORVariant(kInf), true},
        {tZORVariant(kInf), tZORVariant(-kInf), false},
        {tZORVariant(0.0), tZORVariant(-0.0), true},
        {I(1), tZORVariant(1.0), true},
        {tZORVariant(u""), tZORVariant(u"a"), false},
        {tZORVariant(u"ab"), tZORVariant(u"ab"), true},
        {tZORVariant(kBytes, 2), tZORVariant(kBytes, 2), true},
        {tZORVariant(kBytes, 2), tZORVariant(kBytes, 1), false},
        {tZORVariant(kBytes, 1), tZORVariant(u"10"), false}, // an error becomes false
        {tZORVariant(kBytes, 1), I(16), false},
        {tZORVariant(&object), I(1), false},
        {tZORVariant(&object, &other), tZORVariant(&object), true},
        {tZORVariant(&object), tZORVariant(&other), false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ZOREquals(cases[i].a, cases[i].b), cases[i].expected) << "case " << i;
        // Swapping the operands must not change the answer, whichever side needs converting.
        EXPECT_EQ(ZOREquals(cases[i].b, cases[i].a), cases[i].expected)
            << "case " << i << " swapped";
    }
    // An object against a string is compared through its text form, so the text made from the
    // object equals it.
    tZORVariant objectText(tZORVariant(&object).ToString());
    EXPECT_TRUE(ZOREquals(tZORVariant(&object), objectText));
}

// No operand is converted: integer 1 differs from real 1.0 and void from 0. Unlike in normal
// equality, the this-contexts must match too, and NaN still differs from itself.
TEST(VariantOperators, StrictEquality) {
    tCountedObject object, other;
    struct Case {
        tZORVariant a, b;
        bool expected;
    } cases[] = {
        {I(1), tZORVariant(1.0), false},
        {I(1), I(1), true},
        {tZORVariant(), tZORVariant(), true},
        {tZORVariant(), I(0), false},
        {tZORVariant(kNaN), tZORVariant(kNaN), false},
        {tZORVariant(u"a"), tZORVariant(u"a"), true},
        {tZORVariant(&object, &other), tZORVariant(&object), false},
        {tZORVariant(&object, &other), tZORVariant(&object, &other), true},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ZORStrictEquals(cases[i].a, cases[i].b), cases[i].expected) << "case " << i;
}

TEST(VariantOperators, Ordering) {
    struct Case {
        tZORVariant a, b;
        // Both answers are listed because neither follows from the other: with NaN, less and
        // greater are both false. INT64_MAX and INT64_MAX - 1 become the same double, so two
        // integers have to be compared as integers.
        bool less, greater;
    } cases[] = {
        {tZORVariant(u"a"), tZORVariant(u"b"), true, false},
        {tZORVariant(u"B"), tZORVariant(u"a"), true, false},
        {tZORVariant(u""), tZORVariant(u"a"), true, false},
        {tZORVariant(u"ab"), tZORVariant(u"a"), false, true},
        {tZORVariant(u"\xFFFF"), tZORVariant(u"a"), false, true}, // unsigned code units
        {I(-1), I(1), true, false},
        {I(INT64_MAX), I(INT64_MAX - 1), false, true},
        {tZORVariant(u"10"), I(9), false, true}, // one string: compared as numbers
        {tZORVariant(kNaN), I(1), false, false},
        {tZORVariant(), tZORVariant(0.5), true, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ZORLessThan(cases[i].a, cases[i].b), cases[i].less) << "case " << i;
        EXPECT_EQ(ZORGreaterThan(cases[i].a, cases[i].b), cases[i].greater) << "case " << i;
    }
    // Ordering passes a conversion error on to the caller, where normal equality turns it into
    // false.
    EXPECT_EQ(VariantErrorOf([] { ZORLessThan(tZORVariant(kBytes, 1), I(1)); }),
              u"(octet)<% 10 %> から real へ型を変換できません");
}

TEST(VariantOperators, UnknownOperatorCode) {
    tZORVariant a = I(1), b = I(2);
    try {
        ZORApplyOperator(a, 0, &b);
        FAIL() << "no exception";
    } catch (const eZORError& e) {
        // VariantErrorOf catches only conversion errors, so this one is caught by hand as the
        // general error type.
        EXPECT_EQ(Text(e.GetMessageText()), u"不正な VM コードです");
    }
}
