// Calls both ways: a C++ function that scripts call, with state of its own, and a script
// function that C++ calls with arguments, reading the dictionary it answers.
#include <zor2/engine.h>
#include <zor2/exceptions.h>
#include <zor2/native.h>
#include <zor2/text.h>
#include <zor2/variant.h>

#include <cstdio>

int main() {
    tZOR engine; // its destructor ends everything the scripts left
    iZORDispatch2* global = engine.GetGlobal();

    // A global function "record(value)" that adds to a total kept in C++.
    int64_t total = 0;
    {
        tZORVariant record(ZORMakeNativeFunction([&total](tZORVariant* result, int32_t count,
                                                          tZORVariant** arguments, iZORDispatch2*) {
                               if (count != 1) return ZOR_ERR_ARG_COUNT;
                               total += arguments[0]->ToInteger();
                               if (result) *result = total;
                               return ZOR_OK;
                           }).Get());
        ZORThrowFromResult(global->MemberSet(ZOR_MF_CREATE, u"record", nullptr, &record, global));
    }
    engine.RunScript(u"function stats(low, high) {\n"
                     u"    var sum = 0;\n"
                     u"    for (var i = low; i <= high; i++) sum = record(i);\n"
                     u"    return %[ count: high - low + 1, sum: sum, label: low + '..' + high ];\n"
                     u"}\n");

    // stats(1, 10) called from C++: the function is a member of the global object.
    tZORVariant stats;
    ZORThrowFromResult(global->MemberGet(0, u"stats", nullptr, &stats, global), u"stats");
    tZORVariant low(1), high(10), answer;
    tZORVariant* arguments[] = {&low, &high};
    ZORThrowFromResult(
        stats.AsObjectClosure().FuncCall(0, nullptr, nullptr, &answer, 2, arguments, global));

    // The answer is a Dictionary: its members are read by name.
    for (const char16_t* key : {u"count", u"sum", u"label"}) {
        tZORVariant value;
        ZORThrowFromResult(answer.AsObjectClosure().PropGet(0, key, nullptr, &value, nullptr), key);
        std::printf("%s: %s\n", ZOREncodeUtf8(key).c_str(),
                    ZOREncodeUtf8(value.ToString().Text()).c_str());
    }
    std::printf("total in C++: %lld\n", static_cast<long long>(total));

    return 0;
}
