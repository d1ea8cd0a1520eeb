// tZORArrayItems: the element storage of an array, with room for a few elements inline.
#pragma once

#include "values/memory_meter.h"

#include <zor2/variant.h>

#include <cstdint>

// A growable vector of variants. Its first InlineCapacity() elements need no allocation: they
// live in storage that the array object reserves right behind this vector (see
// tZORArrayObject::Make), so that a small array is one allocation. Past that the elements move
// to a metered heap block that grows geometrically and is kept until the vector is emptied.
// A vector that is not the last part of such an object has no inline room.
class tZORArrayItems {
public:
    // The most elements kept inline.
    static constexpr uint32_t MaxInline = 4;

    // Elements taken out of a vector all at once, without allocating: the heap block itself, or
    // the inline elements moved here. Destroys what is left of them and frees the block.
    class tDetached {
    public:
        tDetached() {}
        ~tDetached();
        tDetached(const tDetached&) = delete;
        tDetached& operator=(const tDetached&) = delete;
        tZORVariant* begin() { return Data_; }
        size_t size() const { return Size_; }

    private:
        friend class tZORArrayItems;
        tZORVariant* Data_ = nullptr;
        uint32_t Size_ = 0;
        uint32_t HeapCapacity_ = 0; // 0: the elements are in Local_
        union {
            tZORVariant Local_[MaxInline];
        };
    };

    explicit tZORArrayItems(uint32_t inlineCapacity = 0)
        : Data_(InlineData()), Capacity_(inlineCapacity), InlineCapacity_(inlineCapacity) {}
    ~tZORArrayItems() {
        if (Size_ != 0 || OnHeap()) Release();
    }
    tZORArrayItems(const tZORArrayItems&) = delete;
    tZORArrayItems& operator=(const tZORArrayItems&) = delete;

    size_t size() const { return Size_; }
    bool empty() const { return Size_ == 0; }
    size_t capacity() const { return Capacity_; }
    // Whether the elements are in the inline room (always so for a vector without heap block).
    bool IsInline() const { return !OnHeap(); }
    uint32_t InlineCapacity() const { return InlineCapacity_; }
    tZORVariant& operator[](size_t i) { return Data_[i]; }
    const tZORVariant& operator[](size_t i) const { return Data_[i]; }
    tZORVariant* begin() { return Data_; }
    tZORVariant* end() { return Data_ + Size_; }
    const tZORVariant* begin() const { return Data_; }
    const tZORVariant* end() const { return Data_ + Size_; }

    // Room for `count` elements; growing past the capacity at least doubles it.
    void reserve(size_t count) {
        if (count > Capacity_) Grow(count);
    }
    void push_back(const tZORVariant& value) {
        if (Size_ == Capacity_) Grow(size_t{Size_} + 1);
        new (Data_ + Size_) tZORVariant(value);
        ++Size_;
    }
    // Inserts `count` void elements before position `index` (<= size()).
    void InsertVoid(size_t index, size_t count);
    // Removes the element at `index`; the following ones move down.
    void erase(size_t index);
    // Shrinks to `count` elements by destroying the last ones, or grows with void elements.
    void resize(size_t count);
    // Moves the elements from `from` to the end onto the end of `into` and shrinks to `from`
    // elements.
    void MoveOut(size_t from, tZORMeteredVector<tZORVariant>& into);
    // Empties the vector into `detached` (which must be empty), back to its inline room.
    void DetachAll(tDetached& detached);
    // Puts detached elements back in front of the elements the vector has now.
    void Reattach(tDetached& detached);

private:
    tZORVariant* InlineData() { return reinterpret_cast<tZORVariant*>(this + 1); }
    bool OnHeap() const { return Capacity_ > InlineCapacity_; }
    void Grow(size_t count);
    void FreeHeap();
    // Destroys the elements and frees the heap block.
    void Release();

    // The capacity and the inline room share 32 bits, so that the vector is 16 bytes.
    static constexpr uint32_t CapacityBits = 29;
    static_assert(MaxInline < (1u << (32 - CapacityBits)));

    tZORVariant* Data_;
    uint32_t Size_ = 0;
    uint32_t Capacity_ : CapacityBits;
    uint32_t InlineCapacity_ : 32 - CapacityBits;
};
static_assert(sizeof(tZORArrayItems) == 16);
