// The saveStruct writer and the assignStruct copy, over an explicit stack of open structures.
#include "library/structured_data.h"

#include "library/array_instance.h"
#include "library/dictionary.h"
#include "library/dictionary_object.h"
#include "objects/native_class.h"
#include "values/text_format.h"
#include "vm/run_limits.h"

#include <zor2/exceptions.h>

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

// What counts is the native dictionary instance registered under DictionaryClassID. The
// nested-object code tests for this first and tries the array instance only when it is absent.
bool IsDictionary(iZORDispatch2* object) {
    return ZORGetNativeInstance<tZORDictionaryNI>(object, DictionaryClassID()) != nullptr;
}

// One array or dictionary being walked: its items taken at the start (names only for a
// dictionary) and the position of the next item. The walk runs no script code between items,
// so the snapshot is what a direct walk would see.
struct tZOROpenStructure {
    // An object passed with `dictionary` false must have an array instance, because the pointer is
    // used unchecked below; callers test for it before opening a structure.
    tZOROpenStructure(iZORDispatch2* object, bool dictionary)
        : Object(tZORObjectRef<>::Share(object)), IsDictionary(dictionary) {
        if (dictionary) {
            ZOREnumerateMembersDirect(
                object, [&](const tZORVariant& name, uint32_t flags, const tZORVariant& value) {
                    // Hidden members are left out of both vectors together, so Names[i] still
                    // belongs to Values[i].
                    if (flags & ZOR_MF_HIDDEN) return;
                    Names.push_back(name);
                    Values.push_back(value);
                });
        } else {
            const tZORArrayItems& items = ZORGetArrayInstance(object)->Items;
            Values.assign(items.begin(), items.end());
        }
    }
    // Measured against Values because Names stays empty for an array.
    bool Done() const { return Next == Values.size(); }

    // The reference keeps the structure alive for as long as it is open, which also keeps its raw
    // pointer in the path's set valid.
    tZORObjectRef<> Object;
    bool IsDictionary;
    std::vector<tZORVariant> Names;
    std::vector<tZORVariant> Values;
    size_t Next = 0;
};

// The path from the root to the structure being processed, with a set for identity tests.
class tZORStructurePath {
public:
    bool Contains(iZORDispatch2* object) const { return Members_.count(object) != 0; }
    // The object must not be on the path already: the set would hold it once for two entries, and
    // the first Pop would unmark it while the outer entry is still open. Nested objects are
    // therefore checked with Contains first.
    void Push(iZORDispatch2* object, bool dictionary) {
        Open_.emplace_back(object, dictionary);
        Members_.insert(object);
    }
    void Pop() {
        // The pointer is read from the top entry, so this has to come before pop_back. Once
        // unmarked, the same object may be opened again elsewhere, so only true cycles are cut,
        // not repeated siblings.
        Members_.erase(Open_.back().Object.Get());
        Open_.pop_back();
    }
    bool Empty() const { return Open_.empty(); }
    tZOROpenStructure& Top() { return Open_.back(); }
    size_t Depth() const { return Open_.size(); }

private:
    std::vector<tZOROpenStructure> Open_;
    std::unordered_set<iZORDispatch2*> Members_;
};

// Each turn of the loop either closes the top structure or writes one of its items. A nested
// structure becomes the new top, so it is written out completely before its parent goes on, and
// deep nesting costs heap instead of native stack.
class tZORStructuredTextWriter {
public:
    explicit tZORStructuredTextWriter(tZORStructuredTextSink& sink) : Sink_(sink) {}

    // The root must be a dictionary or an array. An array holding a and an inner array of b gives
    // "(const) [", a at one space, "(const) [" at one space, b at two, "]" at one and "]" at none.
    void WriteRoot(iZORDispatch2* root) {
        Open(root, IsDictionary(root));
        while (!Path_.Empty()) {
            tZORRunLimits::PollInterrupt(); // a long walk runs no script steps
            tZOROpenStructure& open = Path_.Top();
            if (open.Done()) {
                Close(open);
                continue;
            }
            // Advanced before the item is written, so that the parent resumes at the following
            // item once a nested structure has closed.
            size_t index = open.Next++;
            if (index) Put(u",\r\n");
            Indent(Path_.Depth());
            if (open.IsDictionary) {
                Put(u"\"");
                PutText(EscapeText(open.Names[index].ToString()));
                Put(u"\" => ");
            }
            // A copy, because opening a nested structure pushes onto the stack and may move its
            // entries; `open` must not be used after WriteObject.
            tZORVariant value = open.Values[index];
            if (value.IsObject()) {
                WriteObject(value.AsObjectClosure());
            } else {
                PutText(ToLiteralText(value));
            }
        }
    }

private:
    void Open(iZORDispatch2* object, bool dictionary) {
        Put(dictionary ? u"(const) %[\r\n" : u"(const) [\r\n");
        Path_.Push(object, dictionary);
    }
    void Close(const tZOROpenStructure& open) {
        // The opening text already ended its line, so an empty structure gets no second line break
        // and its bracket follows on the next line.
        if (!open.Values.empty()) Put(u"\r\n");
        // One less than the items' depth lines the bracket up with the line that opened the
        // structure. This runs before Pop, while the structure still counts in Depth.
        Indent(Path_.Depth() - 1);
        Put(u"]");
        Path_.Pop();
    }
    void WriteObject(const tZORObjectClosure& closure) {
        iZORDispatch2* object = closure.ChooseThis(nullptr);
        // Only objects still open count as recursion: an array that contains itself gets null at
        // that place, which ends the walk.
        if (object && Path_.Contains(object)) {
            Put(u"null /* object recursion detected */");
        } else if (!object) {
            Put(u"null");
        } else if (IsDictionary(object)) {
            Open(object, true);
        } else if (ZORGetArrayInstance(object)) {
            Open(object, false);
        } else {
            // Any other object is written as null, with its string form kept in a comment for the
            // reader.
            Put(u"null /* (object) \"");
            PutText(EscapeText(tZORVariant(object, object).ToString()));
            Put(u"\" */");
        }
    }
    void Indent(size_t depth) {
        // Grows to twice the depth asked for, so deeper levels rarely resize: depth 1 makes 2
        // spaces, which also serve depth 2, and depth 3 makes 6.
        if (Spaces_.size() < depth) Spaces_.resize(depth * 2, u' ');
        Sink_.Write(Spaces_.data(), depth);
    }
    void Put(std::u16string_view text) { Sink_.Write(text.data(), text.size()); }
    void PutText(const tZORStringRef& text) { Sink_.Write(text.Text(), text.Length()); }

    tZORStructuredTextSink& Sink_;
    tZORStructurePath Path_;
    std::u16string Spaces_;
};

// Collects the text and hands it to the output in large pieces.
class tZORBufferedTextOutput : public tZORStructuredTextSink {
public:
    // Counted in UTF-16 units, not bytes. A piece is appended whole before the check, so one flush
    // can hand over more than this.
    static constexpr size_t FlushSize = 1 << 16;

    explicit tZORBufferedTextOutput(iZORTextOutput* output) : Output_(output) {}

    void Write(const char16_t* text, size_t length) override {
        Buffer_.append(text, length);
        if (Buffer_.size() >= FlushSize) Flush();
    }
    void Flush() {
        if (Buffer_.empty()) return;
        Output_->Write(tZORStringRef(Buffer_.data(), static_cast<int32_t>(Buffer_.size())));
        Buffer_.clear();
    }

private:
    iZORTextOutput* Output_;
    std::u16string Buffer_;
};

// The copy: the destination of each open source structure, parallel to the path.
class tZORStructureCopier {
public:
    // The destination receives items as they are met; nothing is cleared here.
    void CopyRoot(iZORDispatch2* destination, iZORDispatch2* source, bool dictionary) {
        Open(destination, source, dictionary);
        while (!Path_.Empty()) {
            tZORRunLimits::PollInterrupt(); // a long copy runs no script steps
            tZOROpenStructure& open = Path_.Top();
            if (open.Done()) {
                Path_.Pop();
                Destinations_.pop_back();
                continue;
            }
            size_t index = open.Next++;
            iZORDispatch2* into = Destinations_.back().Get();
            // Null marks an array item, which Store appends; a dictionary item carries its key.
            const tZORVariant* name = open.IsDictionary ? &open.Names[index] : nullptr;
            tZORVariant value = open.Values[index];
            iZORDispatch2* object = value.IsObject() ? value.AsObjectClosure().Object : nullptr;
            if (!object) {
                Store(into, name, value);
                continue;
            }
            const bool isDictionary = IsDictionary(object);
            if (!isDictionary && !ZORGetArrayInstance(object)) {
                // Objects that are neither dictionary nor array are not duplicated: the copy
                // refers to the same object as the source.
                Store(into, name, value);
            } else if (Path_.Contains(object)) {
                // A reference back to a structure still being copied becomes a null object, since
                // following it would never end.
                Store(into, name, tZORVariant(static_cast<iZORDispatch2*>(nullptr)));
            } else {
                tZORObjectRef<> copy = isDictionary ? NewDictionaryObject() : NewArrayObject();
                // The empty copy is attached to its parent first and filled in later turns, which
                // keeps array order. A structure reached twice by separate routes gets two
                // independent copies.
                Store(into, name, tZORVariant(copy.Get(), copy.Get()));
                Open(copy.Get(), object, isDictionary);
            }
        }
    }

private:
    void Open(iZORDispatch2* destination, iZORDispatch2* source, bool dictionary) {
        Destinations_.push_back(tZORObjectRef<>::Share(destination));
        Path_.Push(source, dictionary);
    }
    // Appends to an array, or stores a dictionary key (the source's flags are not carried).
    static void Store(iZORDispatch2* into, const tZORVariant* name, const tZORVariant& value) {
        if (!name) {
            ZORGetArrayInstance(into)->Append(into, value);
            return;
        }
        (void)into->MemberSetByBlock(ZOR_MF_CREATE | ZOR_MF_DIRECT, ZORKeyNameBlock(*name), &value,
                                     into);
    }

    tZORStructurePath Path_;
    std::vector<tZORObjectRef<>> Destinations_;
};

} // namespace

void ZORWriteStructuredText(iZORDispatch2* root, tZORStructuredTextSink& sink) {
    tZORStructuredTextWriter(sink).WriteRoot(root);
}

void ZORSaveStructuredText(iZORDispatch2* root, const tZORStringRef& name,
                           const tZORStringRef& mode) {
    tZORTextOutputHandle output(name, mode);
    tZORBufferedTextOutput buffered(output.Get());
    ZORWriteStructuredText(root, buffered);
    // Needed for the tail: Write flushes only from 65536 units up, and the buffer does not flush
    // itself when destroyed.
    buffered.Flush();
}

// The copied items go after whatever the array already holds.
void ZORAssignArrayStruct(iZORDispatch2* array, iZORDispatch2* source) {
    if (!ZORGetArrayInstance(source)) ZORThrowError(ZORSpecifyDicOrArray);
    tZORStructureCopier().CopyRoot(array, source, false);
}

void ZORAssignDictionaryStruct(tZORCustomObject* dictionary, iZORDispatch2* source) {
    // Checked before anything is cleared, so a wrong source leaves the dictionary as it was.
    if (!IsDictionary(source)) ZORThrowError(ZORSpecifyDicOrArray);
    // The source stays alive even when clearing drops the destination's last hold on it.
    tZORObjectRef<> keep = tZORObjectRef<>::Share(source);
    dictionary->ClearMembers();
    tZORStructureCopier().CopyRoot(dictionary, source, true);
}

// No reference is added for the caller, so `value` has to keep the object alive while the result
// is in use. A null object raises ZORNullAccess, so the result is never null.
iZORDispatch2* ZORAssignSource(const tZORVariant& value) {
    const tZORObjectClosure& closure = value.ClosureValue();
    iZORDispatch2* source = closure.ChooseThis(nullptr);
    if (!source) ZORThrowError(ZORNullAccess);
    return source;
}
