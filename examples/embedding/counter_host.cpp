// A native class from a C++ class: "Counter" with a constructor, a method and a property,
// extended by a script class; the C++ object behind a script's value; a wrong call caught.
#include <zor2/bind.h>
#include <zor2/debug.h>
#include <zor2/engine.h>
#include <zor2/exceptions.h>
#include <zor2/messages.h>
#include <zor2/text.h>

#include <cstdio>

// An ordinary C++ class; each script instance of Counter holds one.
class tCounter {
public:
    explicit tCounter(int64_t start) : Value_(start) {}
    int64_t Add(int64_t step) { return Value_ += step; }
    int64_t Value() const { return Value_; }
    void SetValue(int64_t value) { Value_ = value; }

private:
    int64_t Value_;
};

int main() {
    ZORSetMessageLanguage(tZORMessageLanguage::English);
    tZOR engine;
    ZORSetGlobal(engine, u"Debug", tZORVariant(ZORMakeDebugClass().Get()));

    // Arguments are counted and converted to the parameter types.
    tZORClassBuilder<tCounter> counter(u"Counter");
    counter.Constructor<int64_t>()
        .Method(u"add", &tCounter::Add)
        .Property(u"value", &tCounter::Value, &tCounter::SetValue)
        .Define(engine);

    engine.RunScript(u"var c = new Counter(40);\n"
                     u"c.add(2);\n"
                     u"c.value = c.value * 10;\n"
                     u"class Tally extends Counter {\n"
                     u"    function Tally() { super.Counter(0); }\n"
                     u"    function addAll(list) {\n"
                     u"        for (var i = 0; i < list.count; i++) add(list[i]);\n"
                     u"        return value;\n"
                     u"    }\n"
                     u"}\n"
                     u"Debug.message('tally:', (new Tally()).addAll([1, 2, 3]));");

    tZORVariant c;
    engine.EvaluateExpression(u"c", &c);
    std::printf("c holds %lld\n", static_cast<long long>(counter.InstanceOf(c)->Value()));

    try {
        engine.RunScript(u"c.add();");
    } catch (const eZORScriptError& error) {
        std::printf("error: %s\n", ZOREncodeUtf8(error.GetMessageText().Text()).c_str());
    }
    return 0;
}
