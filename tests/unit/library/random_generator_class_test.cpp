// The RandomGenerator class: seeding, the draw methods, restoring a saved state and its checks.
#include "library/dictionary.h"
#include "library/random_generator_class.h"
#include "library/random_generator_reference.h"
#include "objects/object_test_support.h"

#include <zor2/exceptions.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

// The inverse of the output tempering: the state word that draws as `y`.
uint32_t Untemper(uint32_t y) {
    // The four tempering steps are undone in reverse order. A shift by 18 of 32 bits is its own
    // inverse, because shifting twice moves everything out (36 bits).
    y ^= y >> 18;
    // Also self-inverse: the lowest bit in the mask is bit 17, and a second shift by 15 would push
    // it to bit 32, out of the word.
    y ^= (y << 15) & 0xEFC60000u;
    uint32_t t = y;
    // Undoing the shift by 7 takes repetition. The low 7 bits of `y` are already right and each
    // round settles 7 more from them, so 14, 21, 28 and then all 32 are right after the fourth
    // round. A further round changes nothing.
    for (int i = 0; i < 5; ++i)
        t = y ^ ((t << 7) & 0x9D2C5680u);
    y = t;
    // Here the top 11 bits are right from the start. This step makes 22 right and the return
    // expression the rest, so two steps are enough.
    t = y ^ (y >> 11);
    return y ^ (t >> 11);
}

// Writes each word as exactly eight lower-case hex digits without separators, so 624 words give
// 4992 characters and word `i` starts at character 8 * `i`. For example, 0x1F becomes "0000001f".
std::u16string StateText(const std::vector<uint32_t>& words) {
    std::u16string text;
    for (uint32_t word : words) {
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(word));
        text.append(digits, digits + 8);
    }
    return text;
}

// An object holding a saved state in the serialized members.
tZORObjectRef<tZORCustomObject> SavedState(const std::u16string& state, int64_t left,
                                           int64_t next) {
    tZORObjectRef<tZORCustomObject> saved = MakeObject();
    Put(saved.Get(), u"state", tZORVariant(state.c_str()));
    Put(saved.Get(), u"left", tZORVariant(left));
    Put(saved.Get(), u"next", tZORVariant(next));
    return saved;
}

std::vector<uint32_t> SampleState() {
    std::vector<uint32_t> words(624);
    // The product wraps modulo 2^32. As the multiplier is odd, the 624 words are all different and
    // none is zero, so a word restored to the wrong place shows up in the draws.
    for (uint32_t i = 0; i < 624; ++i)
        words[i] = (i + 1) * 2654435761u;
    return words;
}

class RandomGeneratorClass : public ::testing::Test {
protected:
    // `new Math.RandomGenerator(arguments...)`; failures are raised as their errors.
    tZORObjectRef<> New(std::vector<tZORVariant> arguments) {
        // The pointers refer to the elements of `arguments`, which this method owns by value, so
        // they stay valid through the call as long as the vector is not changed.
        std::vector<tZORVariant*> pointers = Pointers(arguments);
        iZORDispatch2* made = nullptr;
        ZORThrowFromResult(Class->CreateInstance(0, nullptr, nullptr, &made,
                                                 static_cast<int32_t>(pointers.size()),
                                                 pointers.data(), nullptr));
        return tZORObjectRef<>::Adopt(made);
    }

    // Calls a method on a generator; `wanted` false passes no result place.
    static tZORVariant Call(iZORDispatch2* generator, const char16_t* name,
                            std::vector<tZORVariant> arguments = {}, bool wanted = true) {
        std::vector<tZORVariant*> pointers = Pointers(arguments);
        tZORVariant result;
        ZORThrowFromResult(generator->FuncCall(0, name, nullptr, wanted ? &result : nullptr,
                                               static_cast<int32_t>(pointers.size()),
                                               pointers.data(), generator),
                           name);
        return result;
    }

    static int64_t Integer(iZORDispatch2* generator, const char16_t* name) {
        tZORVariant value = Call(generator, name);
        // An EXPECT is needed because the fatal ASSERT macros return without a value and cannot be
        // used in a method that returns one. After a wrong type the conversion below still runs.
        EXPECT_TRUE(value.IsInteger()) << "type " << value.Type();
        return value.AsInteger();
    }

    static double Real(iZORDispatch2* generator) {
        tZORVariant value = Call(generator, u"random");
        EXPECT_TRUE(value.IsReal()) << "type " << value.Type();
        return value.AsReal();
    }

    // Draws from the generator with every method and checks each result against the words of
    // the reference: random32 one word; random, random63, random64 two, the first the low half.
    static void ExpectSequence(iZORDispatch2* generator, tReferenceTwister& reference, int rounds) {
        // One round takes 7 words (1 + 2 + 2 + 2), so the 100 rounds used by the callers take 700
        // and cross at least one regeneration of the 624-word state. A failed ASSERT leaves only
        // this method, not the calling test.
        for (int i = 0; i < rounds; ++i) {
            ASSERT_EQ(Integer(generator, u"random32"), int64_t{reference.Next()});
            // The two draws are separate initializers and therefore run in order: `a` is the
            // earlier word and `b` the later one. Swapping them would exchange the low and high
            // halves.
            uint64_t a = reference.Next(), b = reference.Next();
            // The low 20 bits of `b` go above the 32 bits of `a`, which gives a 52-bit integer
            // that a double holds exactly. Scaling by 2^-52 puts it in [0, 1): `a` = 1 and `b` = 0
            // give 2^-52.
            ASSERT_EQ(Real(generator), std::ldexp(double((b & 0xFFFFF) << 32 | a), -52));
            a = reference.Next(), b = reference.Next();
            ASSERT_EQ(Integer(generator, u"random63"), int64_t((b & 0x7FFFFFFF) << 32 | a));
            a = reference.Next(), b = reference.Next();
            // The script integer is signed and is negative whenever the top bit of `b` is set, so
            // both sides are compared as unsigned values.
            ASSERT_EQ(static_cast<uint64_t>(Integer(generator, u"random64")), b << 32 | a);
        }
    }

    // Only errors derived from eZORError become text. Any other exception leaves the method and
    // fails the test. The closing text stands for "no error", so a missing error shows up as a
    // mismatch.
    template <class Action> static std::u16string ErrorOf(Action action) {
        try {
            action();
        } catch (const eZORError& e) {
            return Text(e.GetMessageText());
        }
        return u"(nothing thrown)";
    }

    // Takes the vector by non-const reference so that a temporary cannot be passed, since the
    // result points into it. The vector must outlive the pointers and must not grow while they are
    // used.
    static std::vector<tZORVariant*> Pointers(std::vector<tZORVariant>& arguments) {
        std::vector<tZORVariant*> pointers;
        for (tZORVariant& argument : arguments)
            pointers.push_back(&argument);
        return pointers;
    }

    // GoogleTest builds a new fixture object for each test, so each test works with its own class
    // object.
    tZORObjectRef<tZORNC_RandomGenerator> Class =
        tZORObjectRef<tZORNC_RandomGenerator>::Adopt(new tZORNC_RandomGenerator);
};

} // namespace

TEST_F(RandomGeneratorClass, AnIntegerSeedIsTheKeyOfItsLowAndHighWords) {
    // The low 32 bits come first in the key: -2 is 0xFFFFFFFFFFFFFFFE and gives {0xFFFFFFFE,
    // 0xFFFFFFFF}. Text and reals are converted to an integer first, so "77" gives 77 and 3.9 is
    // cut to 3. The high word stays in the key even when it is zero.
    struct Case {
        tZORVariant seed;
        std::vector<uint32_t> key;
    } cases[] = {
        {tZORVariant(int64_t{5489}), {5489, 0}},
        {tZORVariant(int64_t{-2}), {0xFFFFFFFE, 0xFFFFFFFF}},
        {tZORVariant(int64_t{0x123456789ABCDEF0}), {0x9ABCDEF0, 0x12345678}},
        {tZORVariant(u"77"), {77, 0}},
        {tZORVariant(3.9), {3, 0}},
    };
    for (Case& c : cases) {
        tZORObjectRef<> generator = New({c.seed});
        tReferenceTwister reference(c.key);
        ExpectSequence(generator.Get(), reference, 100);

        // The generator has drawn 700 words by now, so the second comparison passes only if
        // randomize starts the sequence again from its first word. The extra argument must have no
        // effect.
        Call(generator.Get(), u"randomize", {c.seed, tZORVariant(u"ignored")});
        tReferenceTwister again(c.key);
        ExpectSequence(generator.Get(), again, 100);
    }
}

TEST_F(RandomGeneratorClass, TheIntegerSeedDiffersFromTheOneWordSeed) {
    tZORObjectRef<> generator = New({tZORVariant(int64_t{5489})});
    // 3499211612 is the first output for the one-word seed 5489. An integer argument goes through
    // the two-word key {5489, 0} instead, which mixes the state differently.
    EXPECT_NE(Integer(generator.Get(), u"random32"), int64_t{3499211612});
}

TEST_F(RandomGeneratorClass, NoArgumentsSeedFromTheClock) {
    // The clock is read on both sides of the construction because the second may change in
    // between; either reading is accepted as the seed. The clock value is used as a one-word seed,
    // unlike an integer argument.
    uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    tZORObjectRef<> generator = New({});
    uint32_t after = static_cast<uint32_t>(std::time(nullptr));
    int64_t first = Integer(generator.Get(), u"random32");
    EXPECT_TRUE(first == tReferenceTwister(before).Next() ||
                first == tReferenceTwister(after).Next());
}

TEST_F(RandomGeneratorClass, DrawsAdvanceEvenWithoutAResultPlace) {
    struct Case {
        const char16_t* name;
        int words;
    } cases[] = {{u"random32", 1}, {u"random", 2}, {u"random63", 2}, {u"random64", 2}};
    for (const Case& c : cases) {
        tZORObjectRef<> generator = New({tZORVariant(int64_t{99})});
        Call(generator.Get(), c.name, {}, false);
        tReferenceTwister reference(std::vector<uint32_t>{99, 0});
        for (int i = 0; i < c.words; ++i)
            (void)reference.Next();
        // If the discarded draw took `c.words` words, the next random32 gives the word right after
        // them. A draw skipped for want of a result place would give an earlier word.
        EXPECT_EQ(Integer(generator.Get(), u"random32"), int64_t{reference.Next()});
    }
}

TEST_F(RandomGeneratorClass, ResultsSpanTheirWholeRanges) {
    tZORObjectRef<> generator = New({tZORVariant(int64_t{1})});
    // Restores a state whose next draws give exactly `low` and `high`, then draws with `name`.
    auto draw = [&](const char16_t* name, uint32_t low, uint32_t high) {
        // Position 3, 0 means that two words, 0 and 1, can be drawn before the state is
        // regenerated. Those are the two prepared words, so the zeros in the rest never reach a
        // result. For random32 only `low` counts.
        std::vector<uint32_t> words(624, 0);
        words[0] = Untemper(low);
        words[1] = Untemper(high);
        Call(generator.Get(), u"randomize",
             {tZORVariant(SavedState(StateText(words), 3, 0).Get())});
        return Call(generator.Get(), name);
    };
    EXPECT_EQ(draw(u"random", 0, 0).AsReal(), 0.0);
    EXPECT_EQ(draw(u"random", 0xFFFFFFFF, 0xFFFFFFFF).AsReal(), 1.0 - std::ldexp(1.0, -52));
    // The top 12 bits of the high word are not used by `random`. 0xFFF00000 has nothing below
    // them, so only the 1 in the low word is left and the result is 2^-52.
    EXPECT_EQ(draw(u"random", 1, 0xFFF00000).AsReal(), std::ldexp(1.0, -52));
    EXPECT_EQ(draw(u"random32", 0xFFFFFFFF, 0).AsInteger(), int64_t{0xFFFFFFFF});
    EXPECT_EQ(draw(u"random63", 0xFFFFFFFF, 0xFFFFFFFF).AsInteger(), INT64_MAX);
    EXPECT_EQ(draw(u"random63", 1, 0x80000000).AsInteger(), 1);
    EXPECT_EQ(draw(u"random64", 0xFFFFFFFF, 0xFFFFFFFF).AsInteger(), -1);
    // The bits are 2^63 + 1, which is INT64_MIN + 1 as a signed value. random63 drops that top
    // bit, so the same two words gave it plain 1.
    EXPECT_EQ(draw(u"random64", 1, 0x80000000).AsInteger(), INT64_MIN + 1);
}

TEST_F(RandomGeneratorClass, RestoringContinuesFromTheSavedPosition) {
    std::vector<uint32_t> words = SampleState();
    std::u16string text = StateText(words);
    std::u16string upper = text;
    for (char16_t& c : upper)
        c = (c >= u'a' && c <= u'f') ? c - u'a' + u'A' : c;
    // A `left` of 1 means that no word is left and the next draw regenerates, whatever `next`
    // says, so both 1, 0 and 1, 624 match a reference at 624. With 300, 325 the words 325 to 623
    // are drawn first: 299 of them, one fewer than `left`. Upper-case digits must read the same as
    // lower-case ones.
    struct Case {
        std::u16string state;
        int64_t left, next;
        int referencenext;
    } cases[] = {
        {text, 1, 0, 624},     {upper, 1, 0, 624},  {text, 624, 1, 1},
        {text, 300, 325, 325}, {text, 1, 624, 624},
    };
    for (const Case& c : cases) {
        tZORObjectRef<> generator = New({tZORVariant(SavedState(c.state, c.left, c.next).Get())});
        tReferenceTwister reference = tReferenceTwister::FromState(words, c.referencenext);
        ExpectSequence(generator.Get(), reference, 100);
    }
}

TEST_F(RandomGeneratorClass, MalformedStatesAreRejectedAndTheGeneratorKept) {
    std::u16string text = StateText(SampleState());
    std::u16string g = text;
    // Character 4000 is the first digit of word 500, so the fault lies deep in the text, after
    // many good words have been read.
    g[4000] = u'g';
    tZORObjectRef<tZORCustomObject> nostate = SavedState(text, 1, 0);
    (void)nostate->MemberDelete(0, u"state", nullptr, nostate.Get());
    tZORObjectRef<tZORCustomObject> noleft = SavedState(text, 1, 0);
    (void)noleft->MemberDelete(0, u"left", nullptr, noleft.Get());
    const std::u16string rejected = ZORNotReconstructiveRandomizeData.Text;
    struct Case {
        tZORVariant data;
        std::u16string message;
    } cases[] = {
        {tZORVariant(SavedState(g, 1, 0).Get()), rejected},
        {tZORVariant(SavedState(text.substr(1), 1, 0).Get()), rejected},
        {tZORVariant(SavedState(text + u"0", 1, 0).Get()), rejected},
        {tZORVariant(SavedState(u"", 1, 0).Get()), rejected},
        {tZORVariant(SavedState(text, 0, 0).Get()), rejected},
        {tZORVariant(SavedState(text, 1, -1).Get()), rejected},
        {tZORVariant(SavedState(text, 624, 2).Get()), rejected},
        {tZORVariant(SavedState(text, 1, 625).Get()), rejected},
        {tZORVariant(nostate.Get()), ZORMemberNotFoundNoNameGiven.Text},
        {tZORVariant(noleft.Get()), ZORMemberNotFoundNoNameGiven.Text},
        {tZORVariant(static_cast<iZORDispatch2*>(nullptr)), ZORNullAccess.Text},
    };
    tZORObjectRef<> generator = New({tZORVariant(int64_t{8})});
    tReferenceTwister reference(std::vector<uint32_t>{8, 0});
    // The generator draws one word after each refusal and must stay in step with a reference that
    // knows nothing of the refusals. This shows that a failed randomize neither changes the words
    // nor moves the position, even when the bad digit comes late or only the position is wrong.
    for (Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { Call(generator.Get(), u"randomize", {c.data}); }), c.message);
        ASSERT_EQ(Integer(generator.Get(), u"random32"), int64_t{reference.Next()});
    }
    EXPECT_EQ(ErrorOf([&] { New({tZORVariant(SavedState(g, 1, 0).Get())}); }), rejected);
}

TEST_F(RandomGeneratorClass, MethodsRefuseObjectsWithoutGeneratorData) {
    tZORObjectRef<tZORCustomObject> plain = MakeObject();
    for (const char16_t* name :
         {u"random", u"random32", u"random63", u"random64", u"randomize", u"serialize"}) {
        tZORVariant method;
        ASSERT_EQ(Class->MemberGet(ZOR_MF_DIRECT, name, nullptr, &method, Class.Get()), ZOR_OK);
        tZORVariant result;
        // A borrowed pointer: `method` holds the function and stays in scope through the call
        // below. The function is called on a plain object first, then by name on the class object
        // itself; neither carries generator data.
        iZORDispatch2* function = method.AsObjectClosure().Object;
        EXPECT_EQ(function->FuncCall(0, nullptr, nullptr, &result, 0, nullptr, plain.Get()),
                  ZOR_ERR_WRONG_CONTEXT);
        EXPECT_EQ(Class->FuncCall(0, name, nullptr, &result, 0, nullptr, Class.Get()),
                  ZOR_ERR_WRONG_CONTEXT);
    }
}

TEST_F(RandomGeneratorClass, AnUnconvertibleSeedRaisesTheConversionError) {
    // The length 1 leaves out the terminating zero of the literal, so the octet is the single byte
    // 0x78.
    tZORVariant octet(reinterpret_cast<const uint8_t*>("x"), 1);
    EXPECT_THROW(New({octet}), eZORVariantError);
}

TEST_F(RandomGeneratorClass, SerializeRightAfterSeedingGivesTheFreshState) {
    tZORObjectRef<> generator = New({tZORVariant(int64_t{5489})});
    tZORVariant saved = Call(generator.Get(), u"serialize");
    ASSERT_TRUE(saved.IsObject());
    iZORDispatch2* dictionary = saved.AsObjectClosure().Object;
    EXPECT_EQ(saved.AsObjectClosure().ObjThis, dictionary);
    iZORNativeInstance* data = nullptr;
    // Asking for the native instance under the dictionary's class ID shows that the result is a
    // real dictionary, not just an object with the same members.
    EXPECT_EQ(dictionary->NativeInstanceAccess(ZOR_NI_GET, DictionaryClassID(), &data), ZOR_OK);

    tReferenceTwister reference(std::vector<uint32_t>{5489, 0});
    // The words are copied before any draw from the reference, because its first draw regenerates
    // them in place.
    std::vector<uint32_t> words(reference.State(), reference.State() + 624);
    tZORVariant state = Get(dictionary, u"state");
    ASSERT_TRUE(state.IsString());
    EXPECT_EQ(Text(state.ToString()), StateText(words));
    tZORVariant left = Get(dictionary, u"left"), next = Get(dictionary, u"next");
    ASSERT_TRUE(left.IsInteger() && next.IsInteger());
    EXPECT_EQ(left.AsInteger(), 1);
    EXPECT_EQ(next.AsInteger(), 0);
}

TEST_F(RandomGeneratorClass, ASerializedStateContinuesInAnotherGenerator) {
    tZORObjectRef<> original = New({tZORVariant(int64_t{-77})});
    for (int i = 0; i < 700; ++i)
        (void)Call(original.Get(), u"random32");
    tZORVariant saved = Call(original.Get(), u"serialize");
    // 700 draws: the second regeneration came at draw 625, 76 words of it are taken.
    EXPECT_EQ(Get(saved.AsObjectClosure().Object, u"left").AsInteger(), 549);
    // Within a block the two numbers add up to 625, here 549 + 76, so each draw takes one from
    // `left` and adds one to `next`.
    EXPECT_EQ(Get(saved.AsObjectClosure().Object, u"next").AsInteger(), 76);

    // The copy starts from a different seed, so equal draws can come only from the restored state.
    tZORObjectRef<> copy = New({tZORVariant(int64_t{1})});
    Call(copy.Get(), u"randomize", {saved});
    // Each pass takes 7 words, 5600 in all, which carries both generators through nine more
    // regenerations.
    for (int i = 0; i < 800; ++i) {
        for (const char16_t* name : {u"random32", u"random", u"random63", u"random64"}) {
            tZORVariant expected = Call(original.Get(), name), actual = Call(copy.Get(), name);
            ASSERT_EQ(actual.Type(), expected.Type());
            if (expected.IsReal()) {
                ASSERT_EQ(actual.AsReal(), expected.AsReal()) << i;
            } else {
                ASSERT_EQ(actual.AsInteger(), expected.AsInteger()) << i;
            }
        }
    }
}
