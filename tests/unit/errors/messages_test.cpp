// The message table: identifiers, texts and order.
#include <zor2/messages.h>

#include <gtest/gtest.h>

#include <string>

TEST(MessageTable, HasAllEntriesInDefinitionOrder) {
    ASSERT_GE(ZORMessageCount, 58);
    EXPECT_EQ(std::u16string(ZORMessageTable[0]->Identifier), u"ZORInternalError");
    EXPECT_EQ(std::u16string(ZORMessageTable[57]->Identifier), u"ZORSeekError");
    EXPECT_EQ(ZORMessageTable[12], &ZORMemberNotFound);
}

TEST(MessageTable, TextsAreExact) {
    EXPECT_EQ(std::u16string(ZORMemberNotFound.Text), u"メンバ \"%1\" が見つかりません");
    EXPECT_EQ(std::u16string(ZORWarning.Text), u"警告: ");
    std::u16string delimiter = ZORObjectCreationHistoryDelimiter.Text;
    EXPECT_EQ(delimiter, u"\r\n" + std::u16string(21, u' '));
    EXPECT_EQ(std::u16string(ZORMisplacedCase.Text), u"\"case\" はここに書くことはできません");
}
