// One class builder and one typed function shared by engines on separate threads: each engine
// gets member objects of its own, so no reference count is touched from two threads. Run under
// ThreadSanitizer by `make test-tsan`, where no race may show.
#include <zor2/bind.h>
#include <zor2/engine.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

struct tTally {
    int64_t Count = 0;
    int64_t Add(int64_t n) { return Count += n; }
};

} // namespace

TEST(BindingsOnThreads, ABuilderSharedByEnginesOnSeveralThreads) {
    tZORClassBuilder<tTally> tally(u"Tally");
    tally.Method(u"add", &tTally::Add).Property(u"count", &tTally::Count);
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t) {
        threads.emplace_back([&tally, &result = results[t]] {
            tZOR engine;
            tally.Define(engine);
            engine.RunScript(u"var total = 0; for (var i = 0; i < 200; i++) { var t = new Tally(); "
                             u"t.add(i); var add = t.add; add(1); total += t.count; }");
            tZORVariant total;
            engine.EvaluateExpression(u"total", &total);
            result = std::to_string(total.ToInteger());
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& result : results)
        EXPECT_EQ(result, "20100"); // 0 + 1 + ... + 199, and 1 more each time
}
