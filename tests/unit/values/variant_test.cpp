// Variants: references, conversions and their errors, object references, masked floating point.
#include "values/floating_point.h"

#include <zor2/dispatch_base.h>
#include <zor2/exceptions.h>
#include <zor2/variant.h>

#include "counted_object.h"
#include "value_test_support.h"
#include "values/string_block.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// These tests check how a variant owns its content, converts it and reaches members through it.
// Ownership is observed from outside: tCountedObject exposes its count, tLastReleaseLogger records
// the order in which objects go, References reads the count of any live object, and the live block
// count covers strings and octets. Conversion tests run tables of values or compare the exact
// error text. The last test stands apart and changes the floating-point state of its thread.
const uint8_t kBytes[] = {0x01, 0xAB};
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// An object of the dispatch base that writes its name to a log at its last release.
class tLastReleaseLogger : public tZORDispatch {
public:
    tLastReleaseLogger(std::string* log, char name) : Log_(log), Name_(name) {}
    // The base calls this when the last reference goes. Letters are appended, so the log shows
    // order as well as fact: "bc" means b went before c.
    void OnLastRelease() override { *Log_ += Name_; }

private:
    // The log is not owned; the string must outlive each object that writes to it.
    std::string* Log_;
    char Name_;
};

// AddRef returns the new count, so one is taken off for the reference added here, and Release
// gives that one back. The caller must know that someone still holds the object, or the probe
// itself would end it.
int32_t References(iZORDispatch2* object) {
    const int32_t count = object->AddRef() - 1;
    object->Release();
    return count;
}

} // namespace

TEST(Variant, ObjectCopiesCountBothPointers) {
    tCountedObject object, context;
    {
        tZORVariant v(&object, &context);
        // A counted object starts at 1, the share of the test itself, so 2 means that the variant
        // holds one.
        EXPECT_EQ(object.References, 2);
        EXPECT_EQ(context.References, 2);
        tZORVariant copy = v;
        EXPECT_EQ(object.References, 3);
        EXPECT_EQ(context.References, 3);
        tZORVariant bare(&object);
        EXPECT_EQ(object.References, 4);
        // A value without a this-context counts only its object, so the other count stays put.
        EXPECT_EQ(context.References, 3);
        bare = v; // a this-context added, nothing lost
        EXPECT_EQ(object.References, 4);
        EXPECT_EQ(context.References, 4);
        // Overwriting with an integer gives up both pointers of the old value.
        v = int64_t{3};
        EXPECT_EQ(object.References, 3);
    }
    // Leaving the block destroys the remaining variants, and only the test's own share is left.
    EXPECT_EQ(object.References, 1);
    EXPECT_EQ(context.References, 1);
}

// A value whose this-context is its object holds one reference for both; objects go at the moment
// their last reference does, object before this-context.
TEST(Variant, ObjectValuesBoundToTheirObjectHoldOneReference) {
    std::string log;
    auto* a = new tLastReleaseLogger(&log, 'a');
    auto* b = new tLastReleaseLogger(&log, 'b');
    tZORVariant v(a, b);
    a->Release();
    b->Release(); // v holds the only references
    tZORVariant same = tZORVariant::FromObject(a);
    // One reference belongs to v and one to same, although same names the object twice.
    EXPECT_EQ(References(a), 2);
    tZORVariant copy = same;
    EXPECT_EQ(References(a), 3);
    v = same; // from (a, b) to (a, a): b's last reference goes here
    EXPECT_EQ(log, "b");
    // The assignment gave up v's old reference to a and took a new one, so v, same and copy still
    // make three.
    EXPECT_EQ(References(a), 3);
    same.Clear();
    copy = int64_t{1};
    EXPECT_EQ(References(a), 1);

    auto* c = new tLastReleaseLogger(&log, 'c');
    v.SetClosureThis(c);
    c->Release();
    // With a separate this-context, v holds one reference to each object; a's count does not move.
    EXPECT_EQ(References(a), 1);
    EXPECT_EQ(References(c), 1);
    v.SetClosureThis(a); // bound to its own object again: c goes
    EXPECT_EQ(log, "bc");
    EXPECT_EQ(References(a), 1);
    v.SetClosureThis(nullptr);
    // Unbinding must not release the reference that a bound value shares between object and
    // this-context, as the object itself is still held.
    EXPECT_EQ(References(a), 1);

    auto* d = new tLastReleaseLogger(&log, 'd');
    v.SetClosureThis(d);
    d->Release();
    v.Clear();
    // Clearing lets the object a go first and its this-context d second.
    EXPECT_EQ(log, "bcad");

    tCountedObject counted; // counts through its own AddRef and Release
    {
        tZORVariant self = tZORVariant::FromObject(&counted);
        EXPECT_EQ(counted.References, 2);
        tZORVariant other = self;
        EXPECT_EQ(counted.References, 3);
    }
    EXPECT_EQ(counted.References, 1);
}

TEST(Variant, StringSelfAssignmentKeepsTheCount) {
    tZORVariant v(tZORStringRef(u"text"));
    tZORStringBlock* block = v.AsStringBlock();
    // The cast selects copy assignment with v on both sides. Releasing the old content before
    // taking the new would free the block still to be read.
    v = static_cast<const tZORVariant&>(v);
    EXPECT_EQ(v.AsStringBlock(), block);
    // A string block counts the holders beyond the first: 0 for one holder, 1 after the copy
    // below.
    EXPECT_EQ(block->RefCount, 0);
    tZORVariant copy = v;
    EXPECT_EQ(block->RefCount, 1);
}

// An assignment takes the new content before the old goes, even where the old content is the
// last holder of the new; a value moved onto itself stays as it is.
TEST(Variant, AssignmentsReleaseTheOldContentLast) {
    struct tHolder : tLastReleaseLogger {
        using tLastReleaseLogger::tLastReleaseLogger;
        // Held is destroyed together with its holder, so releasing the holder also gives up
        // whatever Held still contains.
        tZORVariant Held;
    };
    std::string log;
    for (bool moved : {false, true}) {
        log.clear();
        auto* holder = new tHolder(&log, 'h');
        auto* held = new tLastReleaseLogger(&log, 'x');
        holder->Held = tZORVariant::FromObject(held);
        held->Release();
        tZORVariant v = tZORVariant::FromObject(holder);
        holder->Release(); // v holds the holder, the holder the other
        // Either way the source lies inside the object that v is about to release. Letting the
        // holder go first would destroy the source before it is read.
        if (moved)
            v = std::move(holder->Held);
        else
            v = holder->Held;
        EXPECT_EQ(log, "h");
        // After a copy, Held's reference went with the holder; after a move, there was just one to
        // begin with. Both leave v as the only holder.
        EXPECT_EQ(References(held), 1);
        tZORVariant& same = v;
        // Source and target are the same variant. Emptying the source after the move would lose
        // the value and its reference.
        v = std::move(same);
        EXPECT_EQ(References(held), 1);
        v.Clear();
        EXPECT_EQ(log, "hx");
    }
}

TEST(Variant, ReleasesEveryStringAndOctet) {
    // The starting count is kept for comparison, because other blocks may be alive before the
    // test.
    int live = ZORLiveBlockCount();
    {
        tZORVariant s(u"a string value that lives in a long buffer");
        tZORVariant o(kBytes, 2);
        tZORVariant copy = s;
        // The variant changes kind here: it gives up its share of the string and takes one of the
        // octet.
        copy = o;
        o.Clear();
        s = copy;
        // An octet block counts its holders, here copy and s, so the count is 2. A string block
        // with two holders would show 1.
        EXPECT_EQ(s.AsOctet()->RefCount, 2);
    }
    EXPECT_EQ(ZORLiveBlockCount(), live);
}

// Reals are cut toward zero, and NaN, infinities and values out of range give INT64_MIN. In
// strings the number at the start counts and the rest is ignored, so "12abc" is 12. A space is
// accepted after the sign but not at the very start, and "true" counts only as a whole word.
TEST(Variant, ToIntegerTruncatesAndReadsStrings) {
    struct Case {
        tZORVariant value;
        int64_t expected;
    } cases[] = {
        {tZORVariant(), 0},
        {tZORVariant(2.9), 2},
        {tZORVariant(-2.9), -2},
        {tZORVariant(kNaN), INT64_MIN},
        {tZORVariant(1e30), INT64_MIN},
        {tZORVariant(-kInf), INT64_MIN},
        {tZORVariant(u"1.9"), 1},
        {tZORVariant(u"0x10"), 16},
        {tZORVariant(u"-0x10"), -16},
        {tZORVariant(u"- 5"), -5},
        {tZORVariant(u"12abc"), 12},
        {tZORVariant(u" 12"), 0},
        {tZORVariant(u"true"), 1},
        {tZORVariant(u"trueish"), 0},
        {tZORVariant(u""), 0},
        {tZORVariant(int64_t{INT64_MIN}), INT64_MIN},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].value.ToInteger(), cases[i].expected) << "case " << i;
}

TEST(Variant, ToRealAndToBoolean) {
    EXPECT_EQ(tZORVariant(u"1e3").ToReal(), 1000.0);
    EXPECT_EQ(tZORVariant(u"abc").ToReal(), 0.0);
    EXPECT_EQ(tZORVariant(int64_t{7}).ToReal(), 7.0);
    EXPECT_TRUE(std::isinf(tZORVariant(u"Infinity").ToReal()));
    EXPECT_TRUE(std::isnan(tZORVariant(u"NaN").ToReal()));

    tCountedObject object;
    // A string is judged by its integer value, so "0.5" becomes 0 and is false, while a real is
    // only compared with zero, which makes NaN true. A null object is false, and an octet is true
    // as soon as it has a byte.
    struct Case {
        tZORVariant value;
        bool expected;
    } cases[] = {
        {tZORVariant(), false},         {tZORVariant(u"abc"), false},
        {tZORVariant(u"2"), true},      {tZORVariant(u"0.5"), false},
        {tZORVariant(u""), false},      {tZORVariant(kNaN), true},
        {tZORVariant(-0.0), false},     {tZORVariant(kBytes, 0), false},
        {tZORVariant(kBytes, 1), true}, {tZORVariant(static_cast<iZORDispatch2*>(nullptr)), false},
        {tZORVariant(&object), true},   {tZORVariant(int64_t{-1}), true},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].value.ToBoolean(), cases[i].expected) << "case " << i;
}

TEST(Variant, ToStringOfEachKind) {
    EXPECT_TRUE(tZORVariant().ToString().IsEmpty());
    EXPECT_EQ(Text(tZORVariant(int64_t{INT64_MIN}).ToString()), u"-9223372036854775808");
    // The shortest text that reads back as the same double is wanted, not the digits of its exact
    // binary value.
    EXPECT_EQ(Text(tZORVariant(0.1).ToString()), u"0.1");
    tZORVariant s(u"shared");
    // Converting a string copies no characters: the handle refers to the variant's own block.
    EXPECT_EQ(s.ToString().Block(), s.AsStringBlock());

    tCountedObject object;
    tZORVariant o(&object);
    char expected[64];
    // The first number is the address of the interface part, the pointer type the variant was
    // given, padded to 16 digits; the second is the this-context, null here. The text takes 46
    // characters, so the buffer of 64 is enough.
    std::snprintf(expected, sizeof expected, "(object 0x%016" PRIXPTR ":0x0000000000000000)",
                  reinterpret_cast<uintptr_t>(static_cast<iZORDispatch2*>(&object)));
    EXPECT_EQ(Text(o.ToString()), Text(tZORStringRef::FromNarrow(expected)));
}

TEST(Variant, ImpossibleConversionsNameValueAndTarget) {
    tZORVariant octet(kBytes, 2);
    EXPECT_EQ(VariantErrorOf([&] { octet.ToString(); }),
              u"(octet)<% 01 AB %> から string へ型を変換できません");
    EXPECT_EQ(VariantErrorOf([&] { octet.ToInteger(); }),
              u"(octet)<% 01 AB %> から int へ型を変換できません");
    EXPECT_EQ(VariantErrorOf([&] { octet.ToReal(); }),
              u"(octet)<% 01 AB %> から real へ型を変換できません");
    EXPECT_EQ(VariantErrorOf([&] { tZORVariant(u"x").OctetValue(); }),
              u"(string)\"x\" から octet へ型を変換できません");
    EXPECT_EQ(VariantErrorOf([&] { octet.ToNumberInPlace(); }),
              u"(octet)<% 01 AB %> から int/real へ型を変換できません");
    EXPECT_EQ(VariantErrorOf([] { tZORVariant(int64_t{5}).ClosureValue(); }),
              u"(int)5 から Object へ型を変換できません。Object 型が要求される文脈で Object "
              u"型以外の値が渡されるとこのエラーが発生します");
    // The expected text is built from the message template, with "(void)" put in for the value.
    EXPECT_EQ(VariantErrorOf([] { tZORVariant().SetClosureThis(nullptr); }),
              ZORFormatMessage(ZORVariantConvertErrorToObject, {tZORStringRef(u"(void)")}).Text());
    // Void converts to an octet without an error and gives the null pointer of an empty one, where
    // a string throws.
    EXPECT_EQ(tZORVariant().OctetValue(), nullptr);
}

TEST(Variant, InPlaceConversions) {
    tZORVariant v(u"");
    // An empty string becomes integer 0, not real 0.0.
    v.ToNumberInPlace();
    EXPECT_TRUE(v.IsInteger());
    EXPECT_EQ(v.AsInteger(), 0);
    v = u"2.5";
    v.ToNumberInPlace();
    EXPECT_TRUE(v.IsReal());
    EXPECT_EQ(v.AsReal(), 2.5);
    // The fraction is lost for good: 2.5 becomes 2, turning it into a real again gives 2.0, and
    // its text is "2".
    v.ToIntegerInPlace();
    EXPECT_EQ(v.AsInteger(), 2);
    v.ToRealInPlace();
    EXPECT_EQ(v.AsReal(), 2.0);
    v.ToStringInPlace();
    EXPECT_EQ(Text(v.ToString()), u"2");
    tZORVariant nothing;
    nothing.ToStringInPlace();
    EXPECT_TRUE(nothing.IsString());
    // A null block stands for the empty string, so the kind has to be checked apart from the
    // pointer. The octet below follows the same rule.
    EXPECT_EQ(nothing.AsStringBlock(), nullptr);
    nothing = tZORVariant();
    nothing.ToOctetInPlace();
    EXPECT_TRUE(nothing.IsOctet());
    EXPECT_EQ(nothing.AsOctet(), nullptr);
    EXPECT_NE(VariantErrorOf([] { tZORVariant(1.5).ToOctetInPlace(); }), u"(nothing thrown)");
}

TEST(Variant, ClosureThisReplacementAndMemberAccess) {
    tCountedObject object, first, second;
    tZORVariant v(&object, &first);
    v.SetClosureThis(&second);
    // The replaced this-context gets its reference back at once, leaving the test's own share.
    EXPECT_EQ(first.References, 1);
    EXPECT_EQ(second.References, 2);

    tCountedObject offered;
    const tZORObjectClosure& bound = v.ClosureValue();
    EXPECT_EQ(bound.PropGet(0, u"x", nullptr, nullptr, &offered), ZOR_OK);
    // A value bound to a this-context passes that one on and ignores the one offered in the call.
    EXPECT_EQ(object.LastThis, &second);
    EXPECT_EQ(object.LastMember, u"x");

    tZORVariant unbound(&object);
    const tZORObjectClosure& closure = unbound.ClosureValue();
    EXPECT_EQ(closure.PropSet(0, u"y", nullptr, nullptr, &offered), ZOR_OK);
    // Without a context of its own, the value passes on the offered one. When none is offered
    // either, as in the function call below, the object serves as its own context.
    EXPECT_EQ(object.LastThis, &offered);
    EXPECT_EQ(closure.FuncCall(0, u"f", nullptr, nullptr, 0, nullptr, nullptr), ZOR_OK);
    EXPECT_EQ(object.LastThis, &object);
    EXPECT_EQ(closure.Operation(0, u"o", nullptr, nullptr, nullptr, nullptr), ZOR_OK);
    EXPECT_EQ(object.LastMember, u"o");
    EXPECT_EQ(closure.Invalidate(0, u"i", nullptr, nullptr), ZOR_OK);
    EXPECT_EQ(object.LastMember, u"i");
    EXPECT_EQ(closure.IsValid(0, u"v", nullptr, nullptr), ZOR_OK);
    EXPECT_EQ(object.LastMember, u"v");

    // A null object still converts to a closure; only the member access fails. The clause for
    // conversion errors stands first because the general clause after it would catch those too.
    tZORVariant null(static_cast<iZORDispatch2*>(nullptr));
    try {
        (void)null.ClosureValue().PropGet(0, u"x", nullptr, nullptr, nullptr);
        FAIL() << "no exception";
    } catch (const eZORVariantError&) {
        FAIL() << "a null access is not a conversion error";
    } catch (const eZORError& e) {
        EXPECT_EQ(Text(e.GetMessageText()), u"null オブジェクトにアクセスしようとしました");
    }
}

TEST(Variant, OctetsFromBytes) {
    tZORVariant empty(kBytes, 0);
    EXPECT_TRUE(empty.IsOctet());
    EXPECT_EQ(empty.AsOctet(), nullptr);
    tZORVariant none(nullptr, 4);
    // Without source bytes the octet is empty, whatever length is given.
    EXPECT_EQ(none.AsOctet(), nullptr);
    tZORVariant two(kBytes, 2);
    ASSERT_NE(two.AsOctet(), nullptr);
    EXPECT_EQ(two.AsOctet()->Length, 2);
    EXPECT_EQ(two.AsOctet()->Data[1], 0xAB);
    tZOROctetBlock* joined = tZOROctetBlock::Concat(two.AsOctet(), nullptr);
    EXPECT_EQ(joined->Length, 2);
    // The block from Concat is handed over to this variant, so the test does not release it
    // itself.
    tZORVariant adopted = tZORVariant::AdoptOctet(joined);
    EXPECT_EQ(tZOROctetBlock::Concat(nullptr, nullptr), nullptr);
}

TEST(Variant, TypeNames) {
    const char16_t* names[] = {u"void", u"object", u"string", u"octet",
                               u"int",  u"real",   u"unknown"};
    // The index is the number of the kind. Six is past the last kind and has to give "unknown"
    // instead of reading outside the names.
    for (uint32_t type = 0; type < 7; ++type)
        EXPECT_EQ(std::u16string(ZORVariantTypeName(type)), names[type]);
}

TEST(FloatingPoint, MaskedStateNeverTraps) {
    // Traps are switched on first, so that the operations below would stop the process if the call
    // did not mask them again.
    feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
    ZORFloatingPointMasked = false;
    ZORMaskFloatingPoint();
    EXPECT_TRUE(ZORFloatingPointMasked);
    // Volatile operands keep the compiler from working out the results in advance, so the
    // operations really run under the masked state.
    volatile double zero = 0.0, big = 1e308;
    EXPECT_TRUE(std::isinf(1.0 / zero));
    EXPECT_TRUE(std::isnan(zero / zero));
    EXPECT_TRUE(std::isinf(big * big));
    // The result is the set of enabled traps; zero means that all three switched on above are off
    // again.
    EXPECT_EQ(fegetexcept(), 0);
}
