// saveStruct text and assignStruct deep copies of arrays and dictionaries.
#include "library/structured_data.h"

#include "dictionary_test_support.h"
#include "values/text_format.h"

#include <cstdio>

namespace {

class tCollectingSink final : public tZORStructuredTextSink {
public:
    // The writer delivers the text in many pieces, so each one is appended. A piece is measured by
    // its length and not by a terminator.
    void Write(const char16_t* text, size_t length) override { Text.append(text, length); }
    std::u16string Text;
};

std::u16string Saved(const tZORObjectRef<>& root) {
    tCollectingSink sink;
    ZORWriteStructuredText(root.Get(), sink);
    return sink.Text;
}

// Joins with CR LF between lines and adds none after the last, because the written text ends right
// at its closing bracket.
std::u16string Lines(std::initializer_list<const char16_t*> lines) {
    std::u16string text;
    for (const char16_t* line : lines) {
        if (!text.empty()) text += u"\r\n";
        text += line;
    }
    return text;
}

tZORVariant Element(iZORDispatch2* array, size_t index) {
    const tZORArrayItems& items = ZORGetArrayInstance(array)->Items;
    // A failed EXPECT does not stop the function, so the index is tested again below and a bad one
    // yields a void variant instead of a read past the end.
    EXPECT_LT(index, items.size());
    return index < items.size() ? items[index] : tZORVariant();
}

TEST(StructuredTextTest, NestedStructuresAreIndentedOneSpacePerLevel) {
    auto inner = MakeArray({tZORVariant(int64_t{2})});
    auto map = MakeDictionary({{u"k", tZORVariant(int64_t{3})}});
    // Elements stand one space deeper than the bracket that holds them, and the closing bracket
    // returns to the level of its opening line. The comma that separates a nested structure from
    // the next element follows its closing bracket.
    auto root = MakeArray(
        {tZORVariant(int64_t{1}), tZORVariant(u"a"), ObjectValue(inner), ObjectValue(map)});
    EXPECT_EQ(Saved(root), Lines({u"(const) [", u" 1,", u" \"a\",", u" (const) [", u"  2", u" ],",
                                  u" (const) %[", u"  \"k\" => 3", u" ]", u"]"}));
}

TEST(StructuredTextTest, EmptyStructuresAndHiddenMembers) {
    EXPECT_EQ(Saved(MakeArray({})), u"(const) [\r\n]");
    EXPECT_EQ(Saved(NewDictionaryObject()), u"(const) %[\r\n]");
    auto hidden = NewDictionaryObject();
    // A member with the hidden flag is left out altogether, so the dictionary is written exactly
    // like an empty one.
    Put(hidden.Get(), u"h", tZORVariant(int64_t{1}), ZOR_MF_HIDDEN);
    EXPECT_EQ(Saved(hidden), u"(const) %[\r\n]");
}

TEST(StructuredTextTest, ValuesAreWrittenAsLiterals) {
    uint8_t bytes[] = {0x0a, 0xff};
    // Reals are written in hexadecimal, whose 13 digits after the point hold all 52 fraction bits,
    // with the decimal form only in a comment: -2 is -1 * 2^1, hence `-0x1.0000000000000p1`. An
    // empty octet keeps both inner spaces. A null object is plain `null`, without the comment that
    // other objects get.
    struct tCase {
        tZORVariant Value;
        const char16_t* Text;
    } cases[] = {
        {tZORVariant(), u"void"},
        {tZORVariant(int64_t{-12}), u"-12"},
        {tZORVariant(u"say \"hi\"\n"), u"\"say \\\"hi\\\"\\n\""},
        {tZORVariant(-2.0), u"-0x1.0000000000000p1 /* -2 */"},
        {tZORVariant(1.5), u"0x1.8000000000000p0 /* 1.5 */"},
        {tZORVariant(0.0), u"+0.0 /* +0.0 */"},
        {tZORVariant(bytes, 2), u"<% 0A FF %>"},
        {tZORVariant(static_cast<const uint8_t*>(nullptr), 0), u"<%  %>"},
        {tZORVariant(static_cast<iZORDispatch2*>(nullptr)), u"null"},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(Saved(MakeArray({c.Value})),
                  u"(const) [\r\n " + std::u16string(c.Text) + u"\r\n]");
    }
    // Names are escaped like strings.
    auto named = NewDictionaryObject();
    Put(named.Get(), u"a\tb", tZORVariant(int64_t{1}));
    EXPECT_EQ(Saved(named), u"(const) %[\r\n \"a\\tb\" => 1\r\n]");
}

TEST(StructuredTextTest, OtherObjectsAreNullWithTheirDescription) {
    auto plain = MakeObject();
    auto other = MakeObject();
    // The this-context decides which object is described.
    auto root = MakeArray({tZORVariant(other.Get(), plain.Get())});
    // The addresses are known only at run time, so the expected text is built here: each is 16
    // upper-case hex digits. Both halves show `plain`, the this-context, and `other` must not
    // appear.
    char expected[128];
    std::snprintf(expected, sizeof expected,
                  "(const) [\r\n null /* (object) \"(object 0x%016llX:0x%016llX)\" */\r\n]",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(plain.Get())),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(plain.Get())));
    EXPECT_EQ(Saved(root), Text(tZORStringRef::FromNarrow(expected)));
}

TEST(StructuredTextTest, CyclesAreCutAndSharedStructuresWrittenTwice) {
    // The array has to exist before it can hold itself, so it is created empty and then appended
    // to itself.
    auto self = MakeArray({});
    ZORGetArrayInstance(self.Get())->Append(self.Get(), ObjectValue(self));
    EXPECT_EQ(Saved(self), u"(const) [\r\n null /* object recursion detected */\r\n]");
    // Invalidation breaks the cycle, so the array is freed.
    ASSERT_EQ(self->MemberInvalidate(0, nullptr, nullptr, self.Get()), ZOR_TRUE);

    auto shared = MakeArray({tZORVariant(int64_t{7})});
    auto root = MakeDictionary({{u"x", ObjectValue(shared)}});
    Put(root.Get(), u"y", ObjectValue(shared));
    std::u16string text = Saved(root);
    // The spaces fit an array one level below the root. The search uses only this part of the
    // text, so it does not matter which of "x" and "y" is written first.
    std::u16string once = u"(const) [\r\n  7\r\n ]";
    size_t first = text.find(once);
    ASSERT_NE(first, std::u16string::npos) << text.size();
    // The search starts one past the first hit so that it cannot find the same copy again. Only a
    // structure that is still being written counts as a recursion, and the first copy is finished
    // when the second is reached.
    EXPECT_NE(text.find(once, first + 1), std::u16string::npos);
    EXPECT_EQ(text.find(u"recursion"), std::u16string::npos);
}

TEST(StructuredTextTest, MembersFollowTheEnumerationOrder) {
    auto map = NewDictionaryObject();
    std::u16string expected = u"(const) %[\r\n";
    for (const char16_t* name : {u"alpha", u"beta", u"gamma", u"delta", u"epsilon"}) {
        Put(map.Get(), name, tZORVariant(int64_t{1}));
    }
    // The order of a dictionary's members is not assumed: the expected text is built from what
    // enumeration reports for the same object.
    tEnumerated order = Enumerate(map.Get());
    for (size_t i = 0; i < order.Names.size(); ++i) {
        if (i) expected += u",\r\n";
        expected += u" \"" + order.Names[i] + u"\" => 1";
    }
    EXPECT_EQ(Saved(map), expected + u"\r\n]");
}

TEST(StructuredCopyTest, CopiesStructuresAndSharesOtherObjects) {
    auto plain = MakeObject();
    auto map = MakeDictionary({{u"k", tZORVariant(int64_t{3})}});
    auto shared = MakeArray({tZORVariant(u"s")});
    auto source = MakeArray({tZORVariant(int64_t{1}), ObjectValue(map), ObjectValue(shared),
                             ObjectValue(shared), tZORVariant(plain.Get())});
    auto copy = MakeArray({});
    ZORAssignArrayStruct(copy.Get(), source.Get());

    ASSERT_EQ(ZORGetArrayInstance(copy.Get())->Count(), 5);
    EXPECT_EQ(Element(copy.Get(), 0).AsInteger(), 1);
    // The raw pointer outlives the temporary variant because `copy` still holds the dictionary.
    iZORDispatch2* copiedmap = Element(copy.Get(), 1).AsObjectClosure().Object;
    EXPECT_NE(copiedmap, map.Get());
    // The copied value must have the new dictionary as its this-context as well; otherwise it
    // would still refer to the source.
    EXPECT_EQ(Element(copy.Get(), 1).AsObjectClosure().ObjThis, copiedmap);
    EXPECT_EQ(Get(copiedmap, u"k").AsInteger(), 3);
    // Changing the copy and then reading 3 from the source shows that the two have separate
    // members.
    Put(copiedmap, u"k", tZORVariant(int64_t{4}));
    EXPECT_EQ(Get(map.Get(), u"k").AsInteger(), 3);
    // The same array reached twice becomes two separate copies.
    iZORDispatch2* second = Element(copy.Get(), 2).AsObjectClosure().Object;
    iZORDispatch2* third = Element(copy.Get(), 3).AsObjectClosure().Object;
    EXPECT_NE(second, shared.Get());
    EXPECT_NE(second, third);
    EXPECT_EQ(Text(Element(third, 0).ToString()), u"s");
    // An object that is neither array nor dictionary is not copied, so both arrays refer to the
    // same one.
    EXPECT_EQ(Element(copy.Get(), 4).AsObjectClosure().Object, plain.Get());
}

TEST(StructuredCopyTest, DictionaryCopyClearsFirstDropsFlagsAndCutsCycles) {
    auto source = NewDictionaryObject();
    // The dictionary contains itself, which the copy replaces with a null object. The source keeps
    // its cycle and is invalidated at the end of the test.
    Put(source.Get(), u"me", ObjectValue(source));
    Put(source.Get(), u"static", tZORVariant(int64_t{1}), ZOR_MF_STATIC);
    Put(source.Get(), u"hidden", tZORVariant(int64_t{2}), ZOR_MF_HIDDEN);
    auto destination = MakeDictionary({{u"old", tZORVariant(int64_t{0})}});
    auto* owner = dynamic_cast<tZORCustomObject*>(destination.Get());
    ZORAssignDictionaryStruct(owner, source.Get());

    tEnumerated copied = Enumerate(destination.Get());
    // Two names are left, "me" and "static": "old" was cleared before copying and "hidden" was not
    // taken over. The static member arrives as an ordinary one with flags 0.
    ASSERT_EQ(copied.Names.size(), 2u);
    for (int64_t flags : copied.Flags)
        EXPECT_EQ(flags, 0);
    tZORVariant me = Get(destination.Get(), u"me", ZOR_MF_DIRECT);
    ASSERT_TRUE(me.IsObject());
    EXPECT_EQ(me.AsObjectClosure().Object, nullptr);
    EXPECT_EQ(me.AsObjectClosure().ObjThis, nullptr);
    ASSERT_EQ(source->MemberInvalidate(0, nullptr, nullptr, source.Get()), ZOR_TRUE);
}

TEST(StructuredCopyTest, RootOfTheWrongClassIsRefused) {
    auto array = MakeArray({});
    auto map = NewDictionaryObject();
    // Each assign function accepts only a source of its own kind, so an array given to the
    // dictionary function and a dictionary given to the array function raise the same message.
    std::u16string refused = MessageText(ZORSpecifyDicOrArray);
    EXPECT_EQ(ErrorText([&] {
                  ZORAssignDictionaryStruct(dynamic_cast<tZORCustomObject*>(map.Get()),
                                            array.Get());
              }),
              refused);
    EXPECT_EQ(ErrorText([&] { ZORAssignArrayStruct(array.Get(), map.Get()); }), refused);
}

// Nesting 100,000 deep, alternating arrays and dictionaries.
class DeepNestingTest : public ::testing::Test {
protected:
    // Must stay even. The last pass of SetUp then has an odd `i` and makes the root a dictionary,
    // which the copy test relies on when it calls the dictionary function.
    static constexpr int Depth = 100000;

    void SetUp() override {
        Root = MakeArray({tZORVariant(int64_t{42})});
        for (int i = 1; i < Depth; ++i) {
            // The new container takes a reference to the old root before `Root` is replaced, so
            // the chain built so far stays alive. Odd levels are dictionaries and even levels
            // arrays, with the array holding 42 as level 0.
            Root = i % 2 ? MakeDictionary({{u"d", ObjectValue(Root)}})
                         : MakeArray({ObjectValue(Root)});
        }
    }

    tZORObjectRef<> Root;
};

// Counts the text instead of keeping it: its size grows with the square of the depth.
class tCountingSink final : public tZORStructuredTextSink {
public:
    void Write(const char16_t* text, size_t length) override {
        // Every piece holding a line break ends with it; indents are spaces only.
        Breaks += length && text[length - 1] == u'\n';
        // Counts only a piece that is exactly "42", so the innermost value has to arrive in one
        // Write call of its own.
        if (length == 2 && text[0] == u'4' && text[1] == u'2') ++Answers;
    }
    size_t Breaks = 0;
    size_t Answers = 0;
};

TEST_F(DeepNestingTest, SavesWithoutExhaustingTheStack) {
    tCountingSink sink;
    ZORWriteStructuredText(Root.Get(), sink);
    // Each level holds one element and so gives two line breaks, one after its opening bracket and
    // one after the element.
    EXPECT_EQ(sink.Breaks, size_t{2} * Depth);
    EXPECT_EQ(sink.Answers, 1u);
}

TEST_F(DeepNestingTest, CopiesAndReleasesWithoutExhaustingTheStack) {
    auto copy = NewDictionaryObject();
    ZORAssignDictionaryStruct(dynamic_cast<tZORCustomObject*>(copy.Get()), Root.Get());
    iZORDispatch2* at = copy.Get();
    // Walks back down the levels in the reverse of the order SetUp built them: level 99999 is the
    // root dictionary, and after level 1 `at` is the innermost array. The pointers stay valid
    // because `copy` holds the whole chain.
    for (int i = Depth - 1; i > 0; --i) {
        at = i % 2 ? Get(at, u"d", ZOR_MF_DIRECT).AsObjectClosure().Object
                   : Element(at, 0).AsObjectClosure().Object;
    }
    EXPECT_EQ(Element(at, 0).AsInteger(), 42);
    // Both chains are released inside the test, so freeing 100,000 nested objects is part of what
    // is tested. A release that called itself for each level could run out of stack here.
    copy.Reset();
    Root.Reset();
}

} // namespace
