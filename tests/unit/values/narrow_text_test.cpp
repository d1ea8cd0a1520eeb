// UTF-8 decoding (strict and lenient) and encoding for output.
#include <zor2/text.h>

#include <gtest/gtest.h>

TEST(NarrowText, StrictDecodingRejectsEveryInvalidForm) {
    std::u16string out;
    const char* invalid[] = {
        "\xC0\xAF",         // overlong "/"
        "\xED\xA0\x80",     // encoded surrogate
        "\xF4\x90\x80\x80", // past U+10FFFF
        "\xE3\x81",         // truncated sequence
        "\x80",             // lone continuation byte
        "\xFF",             // never valid
    };
    for (const char* text : invalid)
        EXPECT_FALSE(ZORDecodeUtf8Strict(text, out)) << text;
    ASSERT_TRUE(ZORDecodeUtf8Strict("a\xE3\x81\x82\xF0\x9F\x98\x80", out));
    EXPECT_EQ(out, (std::u16string{u'a', 0x3042, 0xD83D, 0xDE00}));
    // A failure keeps what came before the invalid byte (error reports show that much).
    EXPECT_FALSE(ZORDecodeUtf8Strict("ab\xE3\x81\x82\xFF"
                                     "c",
                                     out));
    EXPECT_EQ(out, (std::u16string{u'a', u'b', 0x3042}));
}

TEST(NarrowText, LenientDecodingReplacesEachInvalidByte) {
    EXPECT_EQ(ZORDecodeUtf8Lenient("a\xFF\xE3\x81"
                                   "b"),
              (std::u16string{u'a', 0xFFFD, 0xFFFD, 0xFFFD, u'b'}));
    // Four bytes give two units: the text ending in pairs is cut to its exact length.
    EXPECT_EQ(ZORDecodeUtf8Lenient("\xF0\x9F\x98\x80\xF0\x9F\x98\x80"),
              (std::u16string{0xD83D, 0xDE00, 0xD83D, 0xDE00}));
}

TEST(NarrowText, EncodingWritesPairsAndReplacesLoneSurrogates) {
    EXPECT_EQ(ZOREncodeUtf8(u"\u3042"), "\xE3\x81\x82");
    EXPECT_EQ(ZOREncodeUtf8(std::u16string{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(ZOREncodeUtf8(std::u16string{u'x', 0xD83D, u'y', 0xDE00}),
              "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}
