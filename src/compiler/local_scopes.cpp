// The local-variable namespace of a code context.
#include "compiler/local_scopes.h"

void tZORLocalScopes::OpenScope() {
    // The count is taken before the scope is added, so the new base lies just behind the outer
    // slots: with two outer variables the first inner one gets number 2.
    Scopes_.push_back({{}, TotalCount()});
}

void tZORLocalScopes::CloseScope() {
    // Must come before the pop, while the closing scope's slots still count.
    RaiseMaxVariableCount(TotalCount());
    for (const std::u16string& name : Scopes_.back().Slots) {
        if (name.empty()) continue;
        auto found = Declarations_.find(name);
        // The closing scope is the innermost, so its declaration is the last in the name's list.
        found->second.pop_back();
        // No empty list may stay behind, because FindName and RemoveName call back() without a
        // check.
        if (found->second.empty()) Declarations_.erase(found);
    }
    Scopes_.pop_back();
}

int32_t tZORLocalScopes::TotalCount() const {
    if (Scopes_.empty()) return 0;
    const tScope& innermost = Scopes_.back();
    return innermost.Base + static_cast<int32_t>(innermost.Slots.size());
}

void tZORLocalScopes::AddName(const tZORStringRef& name) {
    const int32_t scopeIndex = ScopeCount() - 1;
    std::u16string key = Key(name);
    std::vector<tDeclaration>& declarations = Declarations_[key];
    if (!declarations.empty() && declarations.back().Scope == scopeIndex) return;
    tScope& scope = Scopes_.back();
    int32_t slot = static_cast<int32_t>(scope.Slots.size());
    if (scope.EmptySlots > 0) {
        slot = 0;
        while (!scope.Slots[slot].empty())
            ++slot;
        --scope.EmptySlots;
        scope.Slots[slot] = std::move(key);
    } else {
        scope.Slots.push_back(std::move(key));
    }
    declarations.push_back({scopeIndex, slot});
}

int32_t tZORLocalScopes::FindName(const tZORStringRef& name) const {
    auto found = Declarations_.find(Key(name));
    if (found == Declarations_.end()) return -1;
    const tDeclaration& innermost = found->second.back();
    return Scopes_[innermost.Scope].Base + innermost.Slot;
}

void tZORLocalScopes::RemoveName(const tZORStringRef& name) {
    auto found = Declarations_.find(Key(name));
    if (found == Declarations_.end()) return;
    // Copied, since pop_back destroys the entry.
    const tDeclaration innermost = found->second.back();
    found->second.pop_back();
    if (found->second.empty()) Declarations_.erase(found);
    tScope& scope = Scopes_[innermost.Scope];
    // The slot is emptied but not erased, so later slots in the scope keep their numbers.
    scope.Slots[innermost.Slot].clear();
    ++scope.EmptySlots;
}

void tZORLocalScopes::Clear() {
    // The high-water mark is left as it is.
    Scopes_.clear();
    Declarations_.clear();
}
