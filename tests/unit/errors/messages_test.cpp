// The message table: identifiers, texts and order.
#include <zor2/exceptions.h>
#include <zor2/messages.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

// Guards the table that messages are looked up in: the position of chosen entries, exact wording,
// and agreement between the two languages. Placeholders reduces a text to the set of its arguments
// so that translations can be compared whatever their word order. The last test switches the
// current language and has to switch it back, since other code reads that same setting.
TEST(MessageTable, HasAllEntriesInDefinitionOrder) {
    // Stops the test before index 57 is read from a shorter table. Entries added after the 58th do
    // not break it.
    ASSERT_GE(ZORMessageCount, 58);
    EXPECT_EQ(std::u16string(ZORMessageTable[0]->Identifier), u"ZORInternalError");
    EXPECT_EQ(std::u16string(ZORMessageTable[57]->Identifier), u"ZORSeekError");
    // The table holds pointers to the named entries, so this compares addresses, not texts.
    EXPECT_EQ(ZORMessageTable[12], &ZORMemberNotFound);
}

TEST(MessageTable, TextsAreExact) {
    EXPECT_EQ(std::u16string(ZORMemberNotFound.Text), u"メンバ \"%1\" が見つかりません");
    EXPECT_EQ(std::u16string(ZORWarning.Text), u"警告: ");
    std::u16string delimiter = ZORObjectCreationHistoryDelimiter.Text;
    EXPECT_EQ(delimiter, u"\r\n" + std::u16string(21, u' '));
    EXPECT_EQ(std::u16string(ZORMisplacedCase.Text), u"\"case\" はここに書くことはできません");
}

// The placeholders "%1" to "%4" a text carries, as a bit set.
static int Placeholders(std::u16string_view text) {
    // "%1" sets bit 0 and "%3" bit 2, so a text with both gives 5. Repeats and order make no
    // difference, and a final "%" is never read past.
    int found = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'%' && text[i + 1] >= u'1' && text[i + 1] <= u'4')
            found |= 1 << (text[i + 1] - u'1');
    return found;
}

TEST(MessageTable, EveryEnglishTextFillsTheSamePlaceholders) {
    for (int i = 0; i < ZORMessageCount; ++i) {
        const tZORMessageEntry& entry = *ZORMessageTable[i];
        const std::u16string_view english = entry.EnglishText;
        EXPECT_FALSE(english.empty()) << i;
        EXPECT_EQ(Placeholders(english), Placeholders(entry.Text)) << i;
    }
}

TEST(MessageTable, RaisedTextsFollowTheChosenLanguage) {
    EXPECT_EQ(ZORGetMessageLanguage(), tZORMessageLanguage::Japanese);
    ZORSetMessageLanguage(tZORMessageLanguage::English);
    // The text is copied into a string within this statement, because the formatted message is a
    // temporary that dies at its end.
    const std::u16string english(ZORFormatMessage(ZORMemberNotFound, {tZORStringRef(u"x")}).Text());
    ZORSetMessageLanguage(tZORMessageLanguage::Japanese);
    const std::u16string japanese(
        ZORFormatMessage(ZORMemberNotFound, {tZORStringRef(u"x")}).Text());
    EXPECT_EQ(english, u"Member \"x\" not found");
    EXPECT_EQ(japanese, u"メンバ \"x\" が見つかりません");
}
