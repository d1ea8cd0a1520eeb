// A context's code, data area and code-to-source table in one allocation, counted by the memory
// meter.
#pragma once

#include "vm/position_table.h"

#include <zor2/variant.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The data area first, then the code with room for one word more (the execution form's last),
// then the table (see position_table.h).
class tZORCodeStorage {
public:
    tZORCodeStorage() = default;
    // Room for `codeSize` words of code, for the caller to write; the constants are moved in and
    // the table (sorted by code position) written. Throws std::bad_alloc with nothing moved.
    tZORCodeStorage(int32_t codeSize, std::vector<tZORVariant>& constants,
                    const std::vector<tZORSourcePosition>& positions);
    tZORCodeStorage(tZORCodeStorage&& other) noexcept { Take(other); }
    // The storage held before is freed once this one holds the other's: freeing a constant may
    // come back to the context.
    tZORCodeStorage& operator=(tZORCodeStorage&& other) noexcept;
    tZORCodeStorage(const tZORCodeStorage&) = delete;
    tZORCodeStorage& operator=(const tZORCodeStorage&) = delete;
    ~tZORCodeStorage() { Free(); }

    int32_t* Code() const { return Code_; }
    int32_t CodeSize() const { return CodeSize_; }
    const tZORVariant* DataArea() const { return Data_; }
    int32_t DataCount() const { return DataCount_; }
    // The table, for ZORPositionTable::SourcePositionAt.
    const unsigned char* PositionTable() const {
        return reinterpret_cast<const unsigned char*>(Code_ + CodeSize_ + 1);
    }

private:
    static size_t Bytes(int32_t codeSize, int32_t dataCount, size_t tableBytes);
    void Take(tZORCodeStorage& other) noexcept;
    void Free() noexcept;

    tZORVariant* Data_ = nullptr; // where the allocation starts
    int32_t* Code_ = nullptr;
    int32_t CodeSize_ = 0;
    int32_t DataCount_ = 0;
    uint32_t TableBytes_ = 0;
};
