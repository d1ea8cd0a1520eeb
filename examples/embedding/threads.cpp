// Engines on several threads at once: each thread makes, uses and ends its own engine, and
// only C++ values cross from one thread to another.
#include <zor2/bind.h>
#include <zor2/engine.h>

#include <cstdio>
#include <thread>
#include <vector>

int main() {
    std::vector<int64_t> sums(4);
    std::vector<std::thread> workers;
    for (size_t i = 0; i < sums.size(); ++i) {
        workers.emplace_back([i, &sums] {
            tZOR engine;
            engine.RunScript(u"function sumTo(n) { var s = 0; for (var k = 1; k <= n; k++) s += k; "
                             u"return s; }");
            sums[i] = ZORChecked<int64_t>(ZORCall(engine, u"sumTo", (i + 1) * 1000));
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    for (size_t i = 0; i < sums.size(); ++i)
        std::printf("thread %zu: %lld\n", i + 1, static_cast<long long>(sums[i]));
    return 0;
}
