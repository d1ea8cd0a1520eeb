// The script cache: compiles and runs script texts, and keeps up to a fixed number of compiled
// expressions for reuse, evicting the least recently used.
#pragma once

#include "values/string_block.h"

#include <zor2/dispatch.h>
#include <zor2/variant.h>

#include <cstdint>
#include <string>
#include <vector>

class tZOREngineCore;
class tZORScriptBlock;

class tZORScriptCache {
public:
    tZORScriptCache(tZOREngineCore* engine, int32_t capacity);
    tZORScriptCache(const tZORScriptCache&) = delete;
    tZORScriptCache& operator=(const tZORScriptCache&) = delete;
    ~tZORScriptCache();

    // Runs a script in the global context as a new block named "test code". The context, name
    // and line offset are not used.
    void RunScriptText(std::u16string text, tZORVariant* result, iZORDispatch2* context,
                       const char16_t* name, int32_t lineoffset);
    // Evaluates an expression with `context` as this; blocks of one context that do not use
    // conditional compilation are kept, keyed by text and whether a result is wanted.
    void EvaluateText(const char16_t* text, tZORVariant* result, iZORDispatch2* context,
                      const char16_t* name, int32_t lineoffset);

    int32_t Count() const { return Count_; }

private:
    static constexpr uint32_t BucketCount = 64;

    struct tEntry {
        tZORStringRef Key;
        bool WantResult = false;
        uint32_t Hash = 0;
        tZORScriptBlock* Block = nullptr; // counted
        tEntry* NextInBucket = nullptr;
        tEntry* Newer = nullptr;
        tEntry* Older = nullptr;
    };

    tEntry* Find(const tZORStringRef& key, bool wantResult, uint32_t hash) const;
    void Insert(const tZORStringRef& key, bool wantResult, uint32_t hash, tZORScriptBlock* block);
    void Unlink(tEntry* entry);
    void LinkNewest(tEntry* entry);
    void Evict(tEntry* entry);

    tZOREngineCore* Engine_;
    int32_t Capacity_;
    int32_t Count_ = 0;
    std::vector<tEntry*> Buckets_;
    tEntry* Newest_ = nullptr;
    tEntry* Oldest_ = nullptr;
};
