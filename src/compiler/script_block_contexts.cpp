// The context stack of a script block: opening and committing code contexts.
#include "compiler/script_block.h"

#include <zor2/exceptions.h>

// Keeps a stack of builders in which a new context takes the current one as parent, so contexts
// are left in reverse order of entry. Leaving with an empty stack is reported as a syntax error.
void tZORScriptBlock::EnterContext(const char16_t* name, int32_t kind) {
    tZORCodeBuilder* parent = CurrentBuilder();
    if (!parent && TopLevel_) ZORThrowError(ZORInternalError);
    auto builder = std::make_unique<tZORCodeBuilder>(parent, name, this, kind);
    if (!parent) {
        TopLevel_ = &builder->Context();
        // This count keeps the top level after its builder is popped.
        TopLevel_->AddRef();
    }
    ContextStack_.push_back(std::move(builder));
}

void tZORScriptBlock::LeaveContext() {
    if (ContextStack_.empty()) {
        ReportSyntaxError();
        return;
    }
    ContextStack_.back()->Commit();
    ContextStack_.pop_back();
}

tZORVariant tZORScriptBlock::LeaveContextAsValue() {
    if (ContextStack_.empty()) {
        ReportSyntaxError();
        return tZORVariant();
    }
    // Made before LeaveContext pops the builder and its reference.
    tZORVariant value(static_cast<iZORDispatch2*>(&ContextStack_.back()->Context()));
    LeaveContext();
    return value;
}
