// Memory running out inside a try block is an error the catch receives with the table's message.
#include "support/allocation_limit.h"
#include "vm/executor_fixture.h"

// Filling memory with objects inside a try block, under the sanitizers too: the catch still gets
// its Exception object (the reserve given back makes room for it), and the script goes on once
// it has let go of the memory.
TEST_F(tExecutorTest, RunningOutOfMemoryInsideTryIsCaughtWithTheTableMessage) {
    const char16_t* const fills[] = {
        u"for (;;) keep.add([1, 2]);",                                // many small objects
        u"var o = <% 00 01 %>; for (;;) { keep.add(o); o = o + o; }", // octets
    };
    for (const char16_t* fill : fills) {
        {
            const tAllocationLimit limit(64 * 1024 * 1024);
            Engine_->RunScript((u"var keep = [], caught = 'nothing caught';\n"
                                u"try { " +
                                std::u16string(fill) +
                                u" } catch (e) { caught = e.message; }\n"
                                u"keep = void;\n"
                                u"var after = [1, 2, 3].count;")
                                   .c_str());
        }
        EXPECT_EQ(GlobalText(u"caught"), ZOREncodeUtf8(ZORFormatMessage(ZORInsufficientMem).Text()))
            << ZOREncodeUtf8(fill);
        EXPECT_EQ(GlobalText(u"after"), "3");
    }
}
