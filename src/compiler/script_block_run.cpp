// Running a script block: compile, call the top-level context, and let go of the contexts of a
// block that defined functions, properties or classes (their registrations keep them alive).
#include "compiler/script_block.h"
#include "objects/custom_object.h"

#include <zor2/exceptions.h>

#include <utility>

void tZORScriptBlock::Run(tZORVariant* result, iZORDispatch2* context) {
    ZORThrowFromResult(TopLevel()->FuncCall(0, nullptr, nullptr, result, 0, nullptr, context));
}

void tZORScriptBlock::CompileAndRun(tZORVariant* result, std::u16string text,
                                    iZORDispatch2* context, bool isExpression) {
    try {
        Compile(std::move(text), isExpression, result != nullptr);
        Run(result, context);
    } catch (...) {
        if (Contexts().size() > 1) ReleaseContexts();
        throw;
    }
    if (Contexts().size() > 1) ReleaseContexts();
}
