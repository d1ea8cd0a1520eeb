// Array load and save through the text-stream hooks, with streams kept in memory.
#include "library/array_test_support.h"

#include <map>

namespace {

using V = tZORVariant;
using Texts = std::vector<std::u16string>;

const V Void;

// In-memory streams: files are entries of a map; a name starting with "!" fails to read or
// write. Records the modes and how many streams are alive.
struct tMemoryFiles {
    // The streams keep their state in statics because the hooks are plain static functions that
    // get only a name and a mode. The fixture clears Files and Modes before each test; Open is not
    // reset and has to return to zero by itself.
    static inline std::map<std::u16string, std::u16string> Files;
    static inline std::vector<std::u16string> Modes;
    static inline int Open = 0;

    class tInput final : public iZORTextInput {
    public:
        explicit tInput(std::u16string name) : Name_(std::move(name)) { ++Open; }
        void Read(tZORStringRef& destination, uint32_t size) override {
            EXPECT_EQ(size, 0u);
            // The failure comes from the read, not from opening, so the stream is already counted
            // in Open and load has to destroy it while the error passes through.
            if (Name_[0] == u'!') ZORThrowError(ZORFileReadError, {tZORStringRef(Name_.c_str())});
            const std::u16string& text = Files[Name_];
            destination = tZORStringRef(text.data(), static_cast<int32_t>(text.size()));
        }
        void Destroy() override {
            --Open;
            delete this;
        }

    private:
        std::u16string Name_;
    };

    class tOutput final : public iZORTextOutput {
    public:
        explicit tOutput(std::u16string name) : Name_(std::move(name)) {
            ++Open;
            // Opening for output empties the entry at once, as truncating a file would, even if no
            // Write follows.
            Files[Name_].clear();
        }
        void Write(const tZORStringRef& text) override {
            if (Name_[0] == u'!') ZORThrowError(ZORFileWriteError, {tZORStringRef(Name_.c_str())});
            // Appending lets a save arrive in one piece or in many with the same final text.
            Files[Name_] += Text(text);
        }
        void Destroy() override {
            --Open;
            delete this;
        }

    private:
        std::u16string Name_;
    };

    static iZORTextInput* OpenInput(const tZORStringRef& name, const tZORStringRef& mode) {
        Modes.push_back(Text(mode));
        // A null stream is how a missing file is reported, and load turns it into
        // ZORCannotOpenFile. Names starting with "!" get past this check so that Read can fail
        // later. The mode is recorded first, so a refused open still leaves its entry in Modes.
        if (!Files.count(Text(name)) && Text(name)[0] != u'!') return nullptr;
        return new tInput(Text(name));
    }
    static iZORTextOutput* OpenOutput(const tZORStringRef& name, const tZORStringRef& mode) {
        Modes.push_back(Text(mode));
        return new tOutput(Text(name));
    }
};

class ArrayText : public ::testing::Test {
protected:
    ArrayText() {
        tMemoryFiles::Files.clear();
        tMemoryFiles::Modes.clear();
        ZORSetTextStreamHooks(tMemoryFiles::OpenInput, tMemoryFiles::OpenOutput);
    }
    ~ArrayText() override {
        // The hooks outlive the fixture object, so they are taken out again; ArrayTextWithoutHooks
        // relies on finding none.
        ZORSetTextStreamHooks(nullptr, nullptr);
        // Holds for each test, including those where a read or write throws: a stream left
        // undestroyed shows up here.
        EXPECT_EQ(tMemoryFiles::Open, 0);
    }
};

// An ending closes a line, so one at the very end adds no empty string, and an empty text gives no
// elements. In the last case CR ends a, LF ends b, the next CR ends an empty line, CR ends c, and
// CR LF together end one more empty line: five strings.
TEST_F(ArrayText, LoadMakesOneStringPerLineEndingInCrLfOrCrOrLf) {
    struct {
        std::u16string Text;
        Texts Expected;
    } cases[] = {
        {u"a\r\nb", {u"(string)\"a\"", u"(string)\"b\""}},
        {u"a\r\n", {u"(string)\"a\""}},
        {u"\n\n", {u"(string)\"\"", u"(string)\"\""}},
        {u"", {}},
        {u"a\rb\n\rc\r\r\n",
         {u"(string)\"a\"", u"(string)\"b\"", u"(string)\"\"", u"(string)\"c\"", u"(string)\"\""}},
    };
    for (const auto& c : cases) {
        tMemoryFiles::Files[u"in"] = c.Text;
        // The old element must be gone afterwards, which shows that load replaces the contents and
        // does not append.
        auto a = MakeArray({V(u"old")});
        V answer = Call(a.Get(), u"load", {V(u"in")});
        EXPECT_EQ(answer.AsObjectClosure().Object, a.Get());
        EXPECT_EQ(answer.AsObjectClosure().ObjThis, a.Get());
        EXPECT_EQ(Described(a.Get()), c.Expected) << U8(c.Text);
    }
}

TEST_F(ArrayText, SaveWritesStringFormsOfTextAndNumbersAndEmptyLinesForEverythingElse) {
    uint8_t byte = 1;
    auto object = MakeObject();
    // Void, the one-byte octet and the object each give an empty line, so line numbers still match
    // element indexes.
    auto a = MakeArray({V(1), V(u"a b"), Void, V(2.5), V(&byte, 1), V(object.Get())});
    Call(a.Get(), u"save", {V(u"out"), V(u"w+")});
    EXPECT_EQ(tMemoryFiles::Files[u"out"], u"1\r\na b\r\n\r\n2.5\r\n\r\n\r\n");
    // Loading back keeps the count of six but not the types: 1 and 2.5 return as strings, and the
    // void, octet and object as empty strings.
    Call(a.Get(), u"load", {V(u"out"), Void});
    EXPECT_EQ(Described(a.Get()), (Texts{u"(string)\"1\"", u"(string)\"a b\"", u"(string)\"\"",
                                         u"(string)\"2.5\"", u"(string)\"\"", u"(string)\"\""}));
    // A void mode argument reaches the hook as empty text.
    EXPECT_EQ(tMemoryFiles::Modes, (Texts{u"w+", u""}));
}

TEST_F(ArrayText, SaveStructWritesTheConstantLiteralText) {
    auto inner = MakeArray({V(2)});
    auto a = MakeArray({V(1), V(u"a"), V(inner.Get())});
    // Each nesting level indents by one more space, and unlike save there is no line break after
    // the closing bracket.
    V answer = Call(a.Get(), u"saveStruct", {V(u"out")});
    EXPECT_EQ(answer.AsObjectClosure().Object, a.Get());
    EXPECT_EQ(tMemoryFiles::Files[u"out"],
              u"(const) [\r\n 1,\r\n \"a\",\r\n (const) [\r\n  2\r\n ]\r\n]");
}

TEST_F(ArrayText, StreamErrorsPropagateAndTheStreamIsStillDestroyed) {
    auto a = MakeArray({V(1)});
    EXPECT_EQ(ErrorOf([&] { Call(a.Get(), u"load", {V(u"!bad")}); }),
              MessageText(ZORFileReadError, {u"!bad"}));
    // Load had already emptied the array when the read failed, so the old element is lost.
    EXPECT_EQ(ArrayElementCount(a.Get()), 0);
    // Gives save an element to write, so that the stream's Write is reached and can fail.
    Call(a.Get(), u"add", {V(1)});
    EXPECT_EQ(ErrorOf([&] { Call(a.Get(), u"save", {V(u"!bad")}); }),
              MessageText(ZORFileWriteError, {u"!bad"}));
    EXPECT_EQ(ErrorOf([&] { Call(a.Get(), u"load", {V(u"absent")}); }),
              MessageText(ZORCannotOpenFile, {u"absent"}));
    // A file that cannot be opened is noticed before the array is emptied, so the element added
    // above survives.
    EXPECT_EQ(ArrayElementCount(a.Get()), 1);
}

// A plain TEST without the fixture, so no memory streams are installed and each of the three
// methods has to fail at opening, leaving the array as it was.
TEST(ArrayTextWithoutHooks, NothingIsOpenedAndTheMethodsSayWhichFile) {
    auto a = MakeArray({V(1)});
    for (const char16_t* method : {u"load", u"save", u"saveStruct"}) {
        EXPECT_EQ(ErrorOf([&] { Call(a.Get(), method, {V(u"file.txt")}); }),
                  MessageText(ZORCannotOpenFile, {u"file.txt"}))
            << U8(method);
    }
    EXPECT_EQ(ArrayElementCount(a.Get()), 1);
}

} // namespace
