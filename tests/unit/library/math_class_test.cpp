// The Math class: constants, argument rules, max/min with signed zeros and NaN, round, random.
#include "library/math_class.h"

#include "library/math_random.h"

#include <zor2/exceptions.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Calls the Math class object as a script would and checks constants, conversions, signed zeros,
// NaN and the random sequence. The fixture's Call turns result codes into exceptions, Real also
// requires a real result, and ErrorOf reads the message of a raised error. Many comparisons use
// bit patterns instead of numeric equality. Random values come from a generator seeded through
// ZORSeedMathRandom, so each test that needs a known sequence seeds it first.
constexpr double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::nan("");

// Numeric comparison treats 0.0 and -0.0 as equal; comparing the raw bits tells them apart.
uint64_t Bits(double x) {
    return std::bit_cast<uint64_t>(x);
}

std::u16string Text(const tZORStringRef& s) {
    return std::u16string(s.Text(), s.Length());
}

class MathClass : public ::testing::Test {
protected:
    // Calls a member on the class object, as a script's `Math.name(...)` does; failures are
    // raised as their errors. `wanted` false passes no result place.
    tZORVariant Call(const char16_t* name, std::vector<tZORVariant> arguments, bool wanted = true) {
        std::vector<tZORVariant*> pointers;
        for (tZORVariant& argument : arguments)
            pointers.push_back(&argument);
        tZORVariant result;
        // The member name goes along with the code for the error that is raised. With no result
        // place the returned variant simply keeps its default value.
        ZORThrowFromResult(Math->FuncCall(0, name, nullptr, wanted ? &result : nullptr,
                                          static_cast<int32_t>(pointers.size()), pointers.data(),
                                          Math.Get()),
                           name);
        return result;
    }

    double Real(const char16_t* name, std::vector<tZORVariant> arguments) {
        tZORVariant result = Call(name, std::move(arguments));
        EXPECT_TRUE(result.IsReal()) << "type " << result.Type();
        return result.AsReal();
    }

    template <class Action> std::u16string ErrorOf(Action action) {
        try {
            action();
        } catch (const eZORError& e) {
            return Text(e.GetMessageText());
        }
        return u"(nothing thrown)";
    }

    tZORObjectRef<tZORNC_Math> Math = tZORObjectRef<tZORNC_Math>::Adopt(new tZORNC_Math);
};

// The platform generator the Math.random source reproduces.
struct tReferenceLcg {
    uint32_t State;
    // The unsigned state wraps modulo 2^32, and bits 16 to 30 become the value, giving 0 to 32767.
    // From state 1 the next state is 214013 + 2531011 = 2745024, and shifting that right by 16
    // gives 41.
    int32_t Next() {
        State = State * 214013u + 2531011u;
        return static_cast<int32_t>((State >> 16) & 0x7FFF);
    }
};

} // namespace

TEST_F(MathClass, ConstantsAreRealsWithTheirExactBits) {
    struct Case {
        const char16_t* name;
        uint64_t bits;
    } cases[] = {
        {u"E", 0x4005BF0A8B145769},       {u"LOG2E", 0x3FF71547652B82FE},
        {u"LOG10E", 0x3FDBCB7B1526E50E},  {u"LN10", 0x40026BB1BBB55516},
        {u"LN2", 0x3FE62E42FEFA39EF},     {u"PI", 0x400921FB54442D18},
        {u"SQRT1_2", 0x3FE6A09E667F3BCD}, {u"SQRT2", 0x3FF6A09E667F3BCD},
    };
    for (const Case& c : cases) {
        tZORVariant value;
        ASSERT_EQ(Math->MemberGet(0, c.name, nullptr, &value, Math.Get()), ZOR_OK);
        ASSERT_TRUE(value.IsReal());
        // Two units can be read even for the one-letter name E, because the second is its
        // terminating zero.
        EXPECT_EQ(Bits(value.AsReal()), c.bits) << std::string(c.name, c.name + 2);
    }
    EXPECT_EQ(Bits(std::acos(-1.0)), 0x400921FB54442D18u); // the table's PI is the library's
}

TEST_F(MathClass, WritingAConstantIsRefusedAndLeavesItUnchanged) {
    tZORVariant three(3.0);
    tZORResult write = Math->MemberSet(0, u"PI", nullptr, &three, Math.Get());
    EXPECT_EQ(write, ZOR_ERR_ACCESS);
    EXPECT_EQ(ErrorOf([&] { ZORThrowFromResult(write); }), ZORAccessDenyed.Text);
    tZORVariant value;
    ASSERT_EQ(Math->MemberGet(0, u"PI", nullptr, &value, Math.Get()), ZOR_OK);
    // Reading the constant again shows that the refused write changed nothing, down to the last
    // bit.
    EXPECT_EQ(Bits(value.AsReal()), 0x400921FB54442D18u);
}

TEST_F(MathClass, MissingArgumentsAreACountErrorAndExtraOnesAreIgnored) {
    for (const char16_t* name : {u"sin", u"abs", u"round", u"sqrt"}) {
        EXPECT_EQ(ErrorOf([&] { Call(name, {}); }), ZORBadParamCount.Text);
    }
    for (const char16_t* name : {u"atan2", u"pow"}) {
        EXPECT_EQ(ErrorOf([&] { Call(name, {tZORVariant(1.0)}); }), ZORBadParamCount.Text);
    }
    // The second argument is text that has no numeric meaning, and sqrt still answers 3 because it
    // looks at the first one only.
    EXPECT_EQ(Real(u"sqrt", {tZORVariant(int64_t{9}), tZORVariant(u"ignored")}), 3.0);
    EXPECT_EQ(Real(u"pow", {tZORVariant(2.0), tZORVariant(int64_t{10}), tZORVariant()}), 1024.0);
}

TEST_F(MathClass, FunctionsConvertArgumentsAndAnswerReals) {
    struct Case {
        const char16_t* name;
        std::vector<tZORVariant> arguments;
        double expected;
    } cases[] = {
        {u"sqrt", {tZORVariant(u"16")}, 4.0},
        {u"floor", {tZORVariant(-1.5)}, -2.0},
        {u"ceil", {tZORVariant(-1.5)}, -1.0},
        {u"ceil", {tZORVariant(int64_t{7})}, 7.0},
        {u"exp", {tZORVariant(int64_t{0})}, 1.0},
        {u"log", {tZORVariant(1.0)}, 0.0},
        {u"cos", {tZORVariant(0.0)}, 1.0},
        {u"acos", {tZORVariant(-1.0)}, std::bit_cast<double>(uint64_t{0x400921FB54442D18})},
        {u"atan2",
         {tZORVariant(0.0), tZORVariant(int64_t{-1})},
         std::bit_cast<double>(uint64_t{0x400921FB54442D18})},
        {u"pow", {tZORVariant(u"2"), tZORVariant(-2.0)}, 0.25},
    };
    // Bits are compared, so a result must be exact and carry the right sign, including the zero
    // from log.
    for (Case& c : cases)
        EXPECT_EQ(Bits(Real(c.name, c.arguments)), Bits(c.expected));
    EXPECT_EQ(Real(u"log", {tZORVariant(0.0)}), -Inf);
    EXPECT_TRUE(std::isnan(Real(u"sqrt", {tZORVariant(-1.0)})));
    EXPECT_TRUE(std::isnan(Real(u"asin", {tZORVariant(2.0)})));
}

TEST_F(MathClass, AbsClearsTheSignBit) {
    EXPECT_EQ(Bits(Real(u"abs", {tZORVariant(int64_t{-3})})), Bits(3.0));
    // All 64 bits must be zero, which rules out an answer of -0.0.
    EXPECT_EQ(Bits(Real(u"abs", {tZORVariant(-0.0)})), 0u);
    EXPECT_EQ(Real(u"abs", {tZORVariant(-Inf)}), Inf);
    // The sign is checked on NaN as well: bit 63 must be clear, although the value still compares
    // unequal to everything.
    double nan = Real(u"abs", {tZORVariant(-NaN)});
    EXPECT_TRUE(std::isnan(nan));
    EXPECT_EQ(Bits(nan) >> 63, 0u);
}

TEST_F(MathClass, RoundTakesHalvesTowardPositiveInfinity) {
    // Halves go up, so 2.5 becomes 3 while -2.5 becomes -2. Both -0.5 and -0.2 must give positive
    // zero, which the bit comparison below enforces.
    struct Case {
        double x, expected;
    } cases[] = {
        {0.5, 1.0}, {-0.5, 0.0}, {-1.5, -1.0}, {2.5, 3.0}, {-2.5, -2.0}, {1.4999, 1.0}, {-0.2, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bits(Real(u"round", {tZORVariant(c.x)})), Bits(c.expected)) << c.x;
    }
    EXPECT_EQ(Bits(Real(u"round", {tZORVariant(int64_t{-4})})), Bits(-4.0));
}

TEST_F(MathClass, MaxAndMinOrderSignedZerosAndStopAtNaN) {
    // The octet cannot be converted to a number, so it reveals whether an argument was converted:
    // the call throws if it was.
    tZORVariant pz(0.0), nz(-0.0), octet(reinterpret_cast<const uint8_t*>("x"), 1);
    // Without arguments max gives minus infinity and min plus infinity, values that any ordinary
    // number replaces. Positive zero ranks above negative zero whatever the argument order, so max
    // of the two is 0.0 and min is -0.0, while a single zero keeps its own sign.
    struct Case {
        const char16_t* name;
        std::vector<tZORVariant> arguments;
        double expected;
    } cases[] = {
        {u"max", {}, -Inf},
        {u"min", {}, Inf},
        {u"max", {pz, nz}, 0.0},
        {u"max", {nz, pz}, 0.0},
        {u"max", {nz}, -0.0},
        {u"max", {tZORVariant(int64_t{-1}), nz}, -0.0},
        {u"min", {pz, nz}, -0.0},
        {u"min", {nz, pz}, -0.0},
        {u"min", {pz}, 0.0},
        {u"min", {tZORVariant(int64_t{1}), pz}, 0.0},
        {u"max", {tZORVariant(int64_t{3}), tZORVariant(u"7.5"), tZORVariant(-2.0)}, 7.5},
        {u"min", {tZORVariant(int64_t{3}), tZORVariant(u"7.5"), tZORVariant(-2.0)}, -2.0},
        {u"max", {tZORVariant(-Inf)}, -Inf},
    };
    for (Case& c : cases) {
        EXPECT_EQ(Bits(Real(c.name, c.arguments)), Bits(c.expected))
            << (c.name[1] == 'a' ? "max" : "min") << " of " << c.arguments.size();
    }
    // A NaN is the result and ends the scan: the octet after it is never converted.
    for (const char16_t* name : {u"max", u"min"}) {
        EXPECT_TRUE(std::isnan(Real(name, {tZORVariant(1.0), tZORVariant(NaN), octet})));
        // Without a NaN in front of it the same octet is reached and raises the error, which shows
        // that the line above really stopped early.
        EXPECT_THROW(Call(name, {tZORVariant(1.0), octet}), eZORVariantError);
    }
}

TEST_F(MathClass, WithoutAResultPlaceNothingIsConvertedOrDrawn) {
    tZORVariant octet(reinterpret_cast<const uint8_t*>("x"), 1);
    EXPECT_NO_THROW(Call(u"sin", {octet}, false));
    EXPECT_NO_THROW(Call(u"max", {octet}, false));
    EXPECT_THROW(Call(u"sin", {octet}), eZORVariantError);

    // The two calls without a result place must not advance the generator, so the third still sees
    // the first value for seed 1, which is 41.
    ZORSeedMathRandom(1);
    Call(u"random", {}, false);
    Call(u"random", {}, false);
    EXPECT_EQ(Real(u"random", {}), 41 / 32767.0); // still the first value after seeding
}

TEST_F(MathClass, RandomDividesThe15BitSequenceBy32767) {
    // The platform generator seeded with 1 starts 41, 18467, 6334, 26500, 19169.
    ZORSeedMathRandom(1);
    for (int value : {41, 18467, 6334, 26500, 19169}) {
        EXPECT_EQ(Real(u"random", {tZORVariant(u"ignored")}), value / 32767.0);
    }
    // The local generator and the library start from the same seed and must agree for 1000 draws,
    // so the state may not be advanced anywhere between calls.
    tReferenceLcg reference{0xDEADBEEF};
    ZORSeedMathRandom(0xDEADBEEF);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(Real(u"random", {}), reference.Next() / 32767.0);
}

TEST_F(MathClass, RandomReachesExactlyOne) {
    uint32_t seed = 0;
    // Searches for a seed whose first draw is the largest value, 32767. The division by 32767 then
    // gives exactly 1.0, so callers cannot assume that random stays below one. The search ends
    // because the odd multiplier makes each state reachable from some seed.
    while (tReferenceLcg{seed}.Next() != 32767)
        ++seed;
    ZORSeedMathRandom(seed);
    EXPECT_EQ(Real(u"random", {}), 1.0);
}

TEST_F(MathClass, StaticMembersStayOnTheClass) {
    iZORDispatch2* made = nullptr;
    ASSERT_EQ(Math->CreateInstance(0, nullptr, nullptr, &made, 0, nullptr, nullptr), ZOR_OK);
    auto instance = tZORObjectRef<>::Adopt(made);
    tZORVariant value;
    EXPECT_EQ(instance->MemberGet(ZOR_MF_DIRECT, u"finalize", nullptr, &value, nullptr), ZOR_OK);
    for (const char16_t* name : {u"sin", u"PI", u"random", u"Math"}) {
        // Only the name Math is found on the instance; the functions and the constant stay on the
        // class and are reported as missing.
        EXPECT_EQ(instance->MemberGet(ZOR_MF_DIRECT, name, nullptr, &value, nullptr),
                  name[0] == 'M' ? ZOR_OK : ZOR_ERR_NO_MEMBER);
    }
    EXPECT_EQ(instance->InstanceOfTest(0, nullptr, nullptr, u"Math", nullptr), ZOR_TRUE);
}
