// The context stack of a script block: opening and committing code contexts.
#include "compiler/script_block.h"

#include <zor2/exceptions.h>

tZORInterCodeContext* tZORScriptBlock::EnterContext(const char16_t* name, int32_t kind) {
    tZORInterCodeContext* parent = CurrentContext();
    if (!parent && TopLevel_) ZORThrowError(ZORInternalError);
    auto* context = new tZORInterCodeContext(parent, name, this, kind);
    if (!parent) {
        context->AddRef();
        TopLevel_ = context;
    }
    ContextStack_.push_back(context);
    return context;
}

void tZORScriptBlock::LeaveContext() {
    if (ContextStack_.empty()) {
        ReportError(tZORStringRef(u"syntax error"));
        return;
    }
    tZORInterCodeContext* context = ContextStack_.back();
    context->Commit();
    ContextStack_.pop_back();
    context->Release();
}

tZORVariant tZORScriptBlock::LeaveContextAsValue() {
    if (ContextStack_.empty()) {
        ReportError(tZORStringRef(u"syntax error"));
        return tZORVariant();
    }
    tZORVariant value(static_cast<iZORDispatch2*>(ContextStack_.back()));
    LeaveContext();
    return value;
}
