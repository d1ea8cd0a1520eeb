// String blocks and handles: storage, capacities, appending, comparison, truncation, hash.
#include "values/string_block.h"

#include <zor2/exceptions.h>

#include "value_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds texts of chosen lengths and checks handles by looking at the block behind them. Equal
// block addresses mean that a text is shared or was changed in place, a null LongText means that
// it is stored inline, and LongCapacity shows how a buffer was sized. Copied handles share a block
// until one of them is written to, which then moves to a block of its own. Tests of ownership
// compare the count of live blocks before and after.
tZORStringRef Repeat(char16_t c, int n) {
    std::u16string text(n, c);
    return tZORStringRef(text.c_str());
}

} // namespace

// A first long buffer holds 17 more than the length: 22 gives 39 here, and 30 gives 47 in the
// narrow text test.
TEST(StringBlock, TwentyOneCharactersInlineTwentyTwoInALongBufferOf39) {
    tZORStringRef inlined = Repeat(u'a', 21);
    EXPECT_EQ(inlined.Block()->LongText, nullptr);
    EXPECT_EQ(inlined.Length(), 21);
    tZORStringRef longer = Repeat(u'b', 22);
    ASSERT_NE(longer.Block()->LongText, nullptr);
    EXPECT_EQ(longer.Block()->LongCapacity(), 39u);
    EXPECT_EQ(Text(longer), std::u16string(22, u'b'));
}

// Public handles read the count, length and hint through the head's address.
TEST(StringBlock, TheHeadLeadsTheBlock) {
    tZORStringRef text = Repeat(u'h', 30);
    tZORStringBlock* block = text.Block();
    EXPECT_EQ(ZORBlockHead(block), static_cast<tZORStringBlockHead*>(block));
    tZORStringRef shared = text;
    // Two handles hold the block, yet the count is 1: it counts the owners beyond the first.
    EXPECT_EQ(ZORBlockHead(block)->RefCount, 1);
    EXPECT_EQ(shared.Length(), 30);
    EXPECT_EQ(*shared.HintSlot(), block->Hint);
}

// Empty is represented by having no block. A given length is an upper limit, so asking for 9
// characters of a two-character text stops at its NUL.
TEST(StringBlock, EmptyTextsMakeNoBlock) {
    EXPECT_TRUE(tZORStringRef(u"").IsEmpty());
    EXPECT_TRUE(tZORStringRef(nullptr).IsEmpty());
    EXPECT_TRUE(tZORStringRef(u"abc", 0).IsEmpty());
    EXPECT_TRUE(tZORStringRef::FromNarrow("").IsEmpty());
    EXPECT_TRUE(tZORStringRef::Reserved(0).IsEmpty());
    EXPECT_EQ(Text(tZORStringRef(u"abcdef", 3)), u"abc");
    EXPECT_EQ(Text(tZORStringRef(u"ab", 9)), u"ab");
}

TEST(StringBlock, AppendingSwitchesToLongBufferThenGrowsByDoubling) {
    tZORStringRef s = Repeat(u'x', 21);
    // The 22nd character no longer fits inline, so the text moves to a buffer sized like that of a
    // new text.
    s.Append(u"y");
    ASSERT_NE(s.Block()->LongText, nullptr);
    EXPECT_EQ(s.Block()->LongCapacity(), 39u);
    EXPECT_EQ(Text(s), std::u16string(21, u'x') + u"y");
    s.Append(std::u16string(17, u'z').c_str()); // 39 characters + NUL: 40 > 39
    // The needed 40 is doubled, not the old capacity of 39.
    EXPECT_EQ(s.Block()->LongCapacity(), 80u);
    EXPECT_EQ(s.Length(), 39);
    EXPECT_EQ(s.Text()[39], 0);
}

TEST(StringBlock, GrowthIsLinearBeyondFourMillion) {
    tZORStringRef s = Repeat(u'a', 30);
    s.Block()->ExtendBlock(4000000 - 30); // room for 4,000,001 is needed: 4,000,001 + 4,000,000
    EXPECT_EQ(s.Block()->LongCapacity(), 8000001u);
    // The extension counts as length at once, 30 + 3,999,970, and the NUL is placed behind it.
    EXPECT_EQ(s.Length(), 4000000);
    EXPECT_EQ(s.Text()[4000000], 0);
}

TEST(StringBlock, AppendToItselfAndToASharedBlock) {
    tZORStringRef s(u"abc");
    s += s;
    EXPECT_EQ(Text(s), u"abcabc");
    tZORStringRef shared = s;
    // The block is shared with s, so the append must work on a copy and leave s alone.
    shared += tZORStringRef(u"!");
    EXPECT_EQ(Text(s), u"abcabc");
    EXPECT_EQ(Text(shared), u"abcabc!");
    // 20 characters fit inline but 40 do not, so the append has to change storage while reading
    // from it.
    tZORStringRef grown = Repeat(u'q', 20);
    grown.Append(grown.Text(), grown.Length()); // own text as the source while it moves
    EXPECT_EQ(Text(grown), std::u16string(40, u'q'));
    tZORStringRef empty;
    empty += s;
    EXPECT_EQ(Text(empty), u"abcabc");
    // Appending to an empty handle copies the text instead of sharing the block of s.
    EXPECT_NE(empty.Block(), s.Block());
}

TEST(StringBlock, AppendWithOneOwnerKeepsTheBlock) {
    tZORStringRef s(u"start");
    tZORStringBlock* block = s.Block();
    for (int i = 0; i < 1000; ++i)
        s.Append(u"0123456789");
    // Growth replaces the text buffer, not the block, so the block's address holds through every
    // enlargement.
    EXPECT_EQ(s.Block(), block);
    EXPECT_EQ(s.Length(), 5 + 10000);
}

TEST(StringBlock, AssigningTextRefillsOnlyAnUnsharedBlock) {
    tZORStringRef s(u"one");
    tZORStringBlock* block = s.Block();
    s = u"a text long enough to need a buffer";
    EXPECT_EQ(s.Block(), block);
    tZORStringRef other = s;
    s = u"two";
    // other still holds the old block, so refilling it would have changed other's text as well.
    EXPECT_NE(s.Block(), block);
    EXPECT_EQ(Text(other), u"a text long enough to need a buffer");
    // The source lies in the storage about to be refilled, so it must be read before it is
    // overwritten.
    s = s.Text() + 1; // a text inside the handle's own block
    EXPECT_EQ(Text(s), u"wo");
    s = u"";
    EXPECT_TRUE(s.IsEmpty());
}

TEST(StringBlock, EqualityComparesTextsAndTreatsNullAsEmptyOnly) {
    tZORStringRef null;
    tZORStringRef a(u"abc"), b(u"abc"), c(u"abd");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_FALSE(null == a);
    EXPECT_FALSE(a == null);
    EXPECT_TRUE(null == tZORStringRef());
    EXPECT_TRUE(null == u"");
    EXPECT_TRUE(a == u"abc");
    EXPECT_FALSE(a == u"ab");
}

TEST(StringBlock, ConcatenationMakesANewHandle) {
    EXPECT_EQ(Text(tZORStringRef(u"ab") + tZORStringRef(u"cd")), u"abcd");
    EXPECT_TRUE((tZORStringRef() + tZORStringRef()).IsEmpty());
    // 11 + 11 is one more than fits inline, and the result gets the same capacity as a text
    // created with 22 characters.
    tZORStringRef joined = Repeat(u'a', 11) + Repeat(u'b', 11);
    EXPECT_EQ(joined.Block()->LongCapacity(), 39u);
}

// The three dots count toward n: a cut at 10 keeps 7 letters. At 3 just the dots remain, at 2
// there is no room for them and the text is simply cut, and a text no longer than n is unchanged.
TEST(StringBlock, TruncateWithEllipsis) {
    struct Case {
        int length, n;
        std::u16string expected;
    } cases[] = {
        {20, 10, u"aaaaaaa..."}, {20, 2, u"aa"},   {20, 3, u"..."},
        {5, 5, u"aaaaa"},        {5, 9, u"aaaaa"},
    };
    for (const Case& c : cases) {
        tZORStringRef s = Repeat(u'a', c.length);
        // A second owner, so that the cut has to be made on a separate block.
        tZORStringRef keep = s;
        s.TruncateWithEllipsis(c.n);
        EXPECT_EQ(Text(s), c.expected) << c.length << " cut at " << c.n;
        EXPECT_EQ(keep.Length(), c.length);
    }
    tZORStringRef s(u"abc");
    s.TruncateWithEllipsis(0);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(StringBlock, RecountLengthFreesAnEmptiedBlockAndRefusesSharedOnes) {
    int live = ZORLiveBlockCount();
    tZORStringRef s(u"hello");
    // A NUL written through Writable shortens the text, and RecountLength then brings the stored
    // length into line with it.
    s.Writable()[2] = 0;
    s.RecountLength();
    EXPECT_EQ(Text(s), u"he");
    s.Writable()[0] = 0;
    s.RecountLength();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(ZORLiveBlockCount(), live);
    // With two owners the recount is refused with an error, even though the text itself has not
    // changed.
    EXPECT_EQ(VariantErrorOf([] {
                  tZORStringRef a(u"x");
                  tZORStringRef b = a;
                  a.RecountLength();
              }),
              u"文字列メモリブロックを解放できません");
}

TEST(StringBlock, NarrowTextIsUtf8AndInvalidBytesAreAnError) {
    EXPECT_EQ(Text(tZORStringRef::FromNarrow("h\xC3\xA9llo \xE6\x97\xA5")), u"héllo 日");
    EXPECT_EQ(Text(tZORStringRef::FromNarrow("\xF0\x9F\x98\x80")), u"\U0001F600");
    std::string longer(30, 'n');
    EXPECT_EQ(tZORStringRef::FromNarrow(longer.c_str()).Block()->LongCapacity(), 47u);
    EXPECT_EQ(VariantErrorOf([] { tZORStringRef::FromNarrow("ab\xFF"); }),
              ZORNarrowToWideConversionError.Text);
    EXPECT_EQ(VariantErrorOf([] { tZORStringRef::FromNarrow("\xC0\xAF"); }),
              ZORNarrowToWideConversionError.Text);
}

TEST(StringBlock, HugeLengthsFailWithTheAllocationError) {
    EXPECT_EQ(VariantErrorOf([] {
                  tZORStringRef s(u"abc");
                  // 3 + 2,147,483,646 characters is more than an int32_t can hold; the sum must
                  // end in the error and not wrap to a small size.
                  s.Block()->ExtendBlock(INT32_MAX - 1);
              }),
              u"文字列メモリブロックを確保できません");
}

TEST(BlockHash, OneAtATimeOverSixteenBitCharacters) {
    // Computed by hand from the one-at-a-time rules for "a" (97).
    uint32_t h = 97;
    // These two steps run once for each character, after it is added; here the single character is
    // the starting value.
    h += h << 10;
    h ^= h >> 6;
    // The last three steps run once, after the final character.
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    EXPECT_EQ(BlockHash(u"a"), h);
    EXPECT_EQ(tZORStringRef(u"a").Hash(), h);
    EXPECT_NE(BlockHash(u"ab"), BlockHash(u"ba"));
    EXPECT_EQ(BlockHash(u"\x4E00"), BlockHash(u"\x4E00", 1));
    EXPECT_EQ(BlockHash(u"key199999"), BlockHash(u"key199999", 9)); // both forms, one value
    // A handle without a block gives 0, which BlockHash does not return for any text, not even an
    // empty one.
    EXPECT_EQ(tZORStringRef().Hash(), 0u);
    EXPECT_EQ(BlockHash(u""), 0xFFFFFFFFu); // a computed 0 is never a hash
}

TEST(StringBlock, HandlesGiveEveryBlockBack) {
    int live = ZORLiveBlockCount();
    {
        tZORStringRef a(u"abc");
        tZORStringRef b = a;
        tZORStringRef c = std::move(b);
        c = a;
        // Self-assignment must leave the owner count as it was.
        a = static_cast<const tZORStringRef&>(a);
        tZORStringRef d = Repeat(u'z', 100) + a;
        d += c;
        // Two blocks remain: one for abc, shared by a and c, and one for d. The temporary of 100
        // characters is already gone.
        EXPECT_EQ(ZORLiveBlockCount(), live + 2);
    }
    EXPECT_EQ(ZORLiveBlockCount(), live);
}

// A text of one common character shares the thread's block for it, outside the heap; any way of
// writing to such a handle first gives it a block of its own.
TEST(StringBlock, OneCommonCharacterSharesABlockThatIsNeverWritten) {
    int live = ZORLiveBlockCount();
    {
        tZORStringRef a(u"a");
        // The text comes from the middle of a literal with an explicit length, and still finds the
        // shared block: the character decides, not the source.
        tZORStringRef b(u"xa" + 1, 1);
        EXPECT_EQ(a.Block(), b.Block());
        EXPECT_EQ(ZORLiveBlockCount(), live);
        // U+0080 is not among the common characters, so each handle gets its own block.
        EXPECT_NE(tZORStringRef(u"\x80").Block(), tZORStringRef(u"\x80").Block());
        EXPECT_NE(tZORStringRef(u"ab", 2).Block(), a.Block());

        // From here each handle that starts on the shared block is changed in a different way:
        // direct writing, appending, assigning and cutting.
        b.Writable()[0] = u'z';
        tZORStringRef c(u"a");
        c.Append(u"bc");
        tZORStringRef d(u"a");
        d = u"q";
        tZORStringRef e(u"a");
        e.TruncateWithEllipsis(0);
        EXPECT_EQ(b, u"z");
        EXPECT_EQ(c, u"abc");
        EXPECT_EQ(d, u"q");
        EXPECT_TRUE(e.IsEmpty());
        EXPECT_EQ(a, u"a");
        // A new handle still finds the same block with its text intact, so none of the changes
        // above reached it.
        EXPECT_EQ(tZORStringRef(u"a").Block(), a.Block());
        // Even a single handle is refused here, because the thread's block counts as shared.
        EXPECT_THROW(tZORStringRef(u"a").RecountLength(), eZORVariantError);
    }
    EXPECT_EQ(ZORLiveBlockCount(), live);
}
