// The local-variable namespace of a code context: nested scopes of names numbered in one sequence.
#pragma once

#include "values/string_block.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// A stack of scopes. Variable number = the scope's base + the slot index; numbers of a closed
// scope are reused by later scopes. The high-water mark is the frame size the code needs.
// Lookups go through an index from each name to its declarations, innermost last, so they
// cost the same however many variables are declared.
class tZORLocalScopes {
public:
    void OpenScope();
    // Raises the high-water mark to the slots of all open scopes, then drops the innermost scope.
    void CloseScope();
    // Adds the name to the innermost scope unless it already has it: first empty slot, else
    // appended.
    void AddName(const tZORStringRef& name);
    // Variable number of the name, innermost scope outwards; -1 when not declared.
    int32_t FindName(const tZORStringRef& name) const;
    // Empties the slot of the name in the innermost scope that has it.
    void RemoveName(const tZORStringRef& name);

    int32_t ScopeCount() const { return static_cast<int32_t>(Scopes_.size()); }
    // Slots of all open scopes together.
    int32_t TotalCount() const;
    int32_t MaxVariableCount() const { return MaxVariableCount_; }
    void RaiseMaxVariableCount(int32_t count) {
        if (count > MaxVariableCount_) MaxVariableCount_ = count;
    }
    void Clear();

private:
    struct tScope {
        std::vector<std::u16string> Slots; // names; an empty text is an empty slot
        int32_t Base;
        int32_t EmptySlots = 0;
    };
    struct tDeclaration {
        int32_t Scope; // index in Scopes_
        int32_t Slot;
    };
    static std::u16string Key(const tZORStringRef& name) {
        return std::u16string(name.Text(), static_cast<size_t>(name.Length()));
    }

    std::vector<tScope> Scopes_;
    std::unordered_map<std::u16string, std::vector<tDeclaration>> Declarations_;
    int32_t MaxVariableCount_ = 0;
};
