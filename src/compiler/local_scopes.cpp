// The local-variable namespace of a code context.
#include "compiler/local_scopes.h"

#include <cstddef>

void tZORLocalScopes::OpenScope() { Scopes_.push_back({{}, TotalCount()}); }

void tZORLocalScopes::CloseScope() {
    RaiseMaxVariableCount(TotalCount());
    Scopes_.pop_back();
}

int32_t tZORLocalScopes::TotalCount() const {
    if (Scopes_.empty()) return 0;
    const tScope& innermost = Scopes_.back();
    return innermost.Base + static_cast<int32_t>(innermost.Slots.size());
}

void tZORLocalScopes::AddName(const tZORStringRef& name) {
    std::vector<tZORStringRef>& slots = Scopes_.back().Slots;
    tZORStringRef* empty = nullptr;
    for (tZORStringRef& slot : slots) {
        if (slot.Block() == nullptr) {
            if (!empty) empty = &slot;
        } else if (slot == name) {
            return;
        }
    }
    if (empty)
        *empty = name;
    else
        slots.push_back(name);
}

int32_t tZORLocalScopes::FindName(const tZORStringRef& name) const {
    for (auto scope = Scopes_.rbegin(); scope != Scopes_.rend(); ++scope) {
        for (std::size_t i = 0; i < scope->Slots.size(); ++i) {
            const tZORStringRef& slot = scope->Slots[i];
            if (slot.Block() != nullptr && slot == name) return scope->Base + static_cast<int32_t>(i);
        }
    }
    return -1;
}

void tZORLocalScopes::RemoveName(const tZORStringRef& name) {
    for (auto scope = Scopes_.rbegin(); scope != Scopes_.rend(); ++scope) {
        for (tZORStringRef& slot : scope->Slots) {
            if (slot.Block() != nullptr && slot == name) {
                slot = tZORStringRef();
                return;
            }
        }
    }
}

void tZORLocalScopes::Clear() { Scopes_.clear(); }
