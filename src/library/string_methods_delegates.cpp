// The string methods that hand the string to other code: sprintf to the formatter, replace to
// the pattern object's own "replace", split to Array's "split".
#include "library/array.h"
#include "library/string_methods_sprintf.h"
#include "library/string_methods_table.h"

#include <zor2/exceptions.h>

void ZORStringSprintf(const tZORVariant& self, int32_t argc, tZORVariant** argv,
                      tZORVariant* result) {
    *result = ZORFormatArguments(self.ToString(), argc, argv);
}

// pattern.replace(string, replacement) on the pattern's own this-context; its answer code is
// not looked at.
void ZORStringReplace(const tZORVariant& self, int32_t, tZORVariant** argv, tZORVariant* result) {
    thread_local const tZORStringRef replaceName(u"replace");
    const tZORObjectClosure& pattern = argv[0]->ClosureValue();
    tZORVariant text(self);
    tZORVariant* arguments[] = {&text, argv[1]};
    static_cast<void>(pattern.FuncCall(0, replaceName.Text(), replaceName.HintSlot(), result, 2,
                                       arguments, nullptr));
}

// A new Array filled by its "split": the separator's characters are the delimiters, the string
// is the text, and the further arguments follow.
void ZORStringSplit(const tZORVariant& self, int32_t argc, tZORVariant** argv,
                    tZORVariant* result) {
    thread_local const tZORStringRef splitName(u"split");
    tZORObjectRef<> array = NewArrayObject();
    tZORVariant text(self);
    tZORVariant* arguments[] = {argv[0], &text, argc > 1 ? argv[1] : nullptr,
                                argc > 2 ? argv[2] : nullptr};
    static_cast<void>(array->FuncCall(0, splitName.Text(), splitName.HintSlot(), nullptr, argc + 1,
                                      arguments, array.Get()));
    if (result) result->SetObject(array.Get(), array.Get());
}
