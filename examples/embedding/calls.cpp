// Calls both ways: a C++ function that scripts call, with state of its own, and a script
// function that C++ calls by name, reading the dictionary it answers.
#include <zor2/bind.h>
#include <zor2/engine.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

int main() {
    tZOR engine;

    // record(n) adds n to a total kept in C++ and answers the total.
    int64_t total = 0;
    ZORDefineFunction(engine, u"record", [&total](int64_t n) { return total += n; });
    ZORSetGlobal(engine, u"weights", ZORMakeValue(std::vector<int64_t>{3, 1, 2}));
    engine.RunScript(u"function stats(low, high) {\n"
                     u"    var sum = 0;\n"
                     u"    for (var i = low; i <= high; i++) sum += i * weights[i % 3];\n"
                     u"    return %[ count: high - low + 1, sum: sum, recorded: record(sum) ];\n"
                     u"}\n");

    // Arguments of any type the bindings convert; the answer is a Dictionary.
    tZORVariant first = ZORCall(engine, u"stats", 1, 10);
    for (const auto& [name, value] : ZORMembers(first))
        std::printf("%s = %s\n", ZOREncodeUtf8(name).c_str(),
                    ZORConvert<std::string>(value).c_str());

    // Or the whole dictionary as a std::map, each value checked to be an integer.
    auto second = ZORConvert<std::map<std::string, tZORVariant>>(ZORCall(engine, u"stats", 2, 3));
    std::printf("second: sum %lld, recorded %lld; total in C++: %lld\n",
                static_cast<long long>(ZORChecked<int64_t>(second["sum"])),
                static_cast<long long>(ZORChecked<int64_t>(second["recorded"])),
                static_cast<long long>(total));
    return 0;
}
