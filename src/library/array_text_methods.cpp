// Array methods between elements and text: load, save, split and join.
#include "library/array.h"
#include "library/array_methods.h"

#include <string_view>

namespace {

const tZORStringRef& LineEnd() {
    // Built once per thread, so threads do not share the string object, and the returned reference
    // stays valid as long as the thread runs.
    thread_local const tZORStringRef text(u"\r\n");
    return text;
}

// Appends each line of `text` as a string; a line ends at CR, LF or CR LF, and a last line
// without an end counts only when it is not empty.
void AppendLines(const tZORArrayCall& call, std::u16string_view text) {
    // `start` is where the current line begins. The text "a", CR, LF, LF, "b" gives "a", an empty
    // string and "b".
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        call.Array.Append(call.Object,
                          tZORStringRef(text.data() + start, static_cast<int32_t>(i - start)));
        // Steps over the LF of a CR LF pair, which would otherwise end a second, empty line.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) {
        call.Array.Append(call.Object, tZORStringRef(text.data() + start,
                                                     static_cast<int32_t>(text.size() - start)));
    }
}

// The view borrows the characters, so the string must outlive it.
std::u16string_view View(const tZORStringRef& text) {
    return {text.Text(), static_cast<size_t>(text.Length())};
}

} // namespace

namespace ZORArrayMethods {

void Load(const tZORArrayCall& call) {
    // Opening comes before the clearing: if the stream cannot be opened, the exception leaves the
    // array's elements in place.
    tZORTextInputHandle input(call.Arg(0).ToString(), call.OptionalText(1));
    call.Array.SafeClear(call.Object);
    tZORStringRef text;
    input->Read(text, 0);
    AppendLines(call, View(text));
    call.Return(tZORVariant(call.Object, call.Object));
}

// The lines go to the sink in one Write, so a failing sink reports it there.
void Save(const tZORArrayCall& call) {
    tZORTextOutputHandle output(call.Arg(0).ToString(), call.OptionalText(1));
    tZORStringRef text;
    for (size_t i = 0; i < call.Array.Items.size(); ++i) {
        const tZORVariant& item = call.Array.Items[i];
        // Other kinds of element write an empty line, so line and element numbers still match: 1,
        // void, "x" become three lines, each with its line end.
        if (item.IsString() || item.IsInteger() || item.IsReal()) text += item.ToString();
        text += LineEnd();
    }
    output->Write(text);
    call.Return(tZORVariant(call.Object, call.Object));
}

void Split(const tZORArrayCall& call) {
    call.Array.SafeClear(call.Object);
    const tZORStringRef delimiters = call.Arg(0).ToString();
    const tZORStringRef text = call.Arg(1).ToString();
    const bool removeEmpty = call.Has(3) && call.Arg(3).ToBoolean();
    // Each character of the delimiters separates on its own: with ",;" the text "a,b;c" gives
    // three pieces.
    const std::u16string_view set = View(delimiters);
    const std::u16string_view all = View(text);
    size_t start = 0;
    auto store = [&](size_t end) {
        if (end == start && removeEmpty) return;
        call.Array.Append(call.Object,
                          tZORStringRef(all.data() + start, static_cast<int32_t>(end - start)));
    };
    for (size_t i = 0; i < all.size(); ++i) {
        if (set.find(all[i]) == std::u16string_view::npos) continue;
        store(i);
        start = i + 1;
    }
    // The rest after the last delimiter is a piece too, even when empty: "a,,b," split at ","
    // gives "a", "", "b", "", or just "a" and "b" with removeEmpty.
    store(all.size());
    call.Return(tZORVariant(call.Object, call.Object));
}

void Join(const tZORArrayCall& call) {
    const tZORStringRef separator = call.Arg(0).ToString();
    const bool skipVoid = call.Has(2) && call.Arg(2).ToBoolean();
    tZORStringRef joined;
    bool first = true;
    for (size_t i = 0; i < call.Array.Items.size(); ++i) {
        const tZORVariant& item = call.Array.Items[i];
        if (skipVoid && item.IsVoid()) continue;
        // The flag is needed because skipped voids may come first: void, 1, 2 joined with "," and
        // skipVoid gives "1,2" without a leading separator.
        if (!first) joined += separator;
        first = false;
        joined += item.ToString();
    }
    call.Return(std::move(joined));
}

} // namespace ZORArrayMethods
