// A context's code, data area and code-to-source table in one allocation, counted by the memory
// meter.
#pragma once

#include <zor2/variant.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// One entry of the code-to-source table.
struct tZORSourcePosition {
    int32_t CodePosition;
    int32_t SourcePosition;
};

// The data area first, then the code with room for one word more (the execution form's last),
// then the table, sorted by code position.
class tZORCodeStorage {
public:
    tZORCodeStorage() = default;
    // Room for `codeSize` words of code, for the caller to write; the constants are moved in and
    // the table copied. Throws std::bad_alloc with nothing moved.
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
    const tZORSourcePosition* Positions() const {
        return reinterpret_cast<const tZORSourcePosition*>(Code_ + CodeSize_ + 1);
    }
    int32_t PositionCount() const { return PositionCount_; }

private:
    static size_t Bytes(int32_t codeSize, int32_t dataCount, int32_t positionCount);
    void Take(tZORCodeStorage& other) noexcept;
    void Free() noexcept;

    tZORVariant* Data_ = nullptr; // where the allocation starts
    int32_t* Code_ = nullptr;
    int32_t CodeSize_ = 0;
    int32_t DataCount_ = 0;
    int32_t PositionCount_ = 0;
};
