// The array element vector: inline room, the metered heap block, growing and shrinking.
#include "library/array_items.h"

#include <algorithm>
#include <new>
#include <utility>

// Size_ keeps its old value, so the vector must not be used afterwards; the destructor is the
// caller.
void tZORArrayItems::Release() {
    std::destroy(begin(), end());
    FreeHeap();
}

// Frees the block only: its elements must already be destroyed or handed on. Capacity_ gives the
// size to free, so it is read before it is reset.
void tZORArrayItems::FreeHeap() {
    if (OnHeap()) ZORFreeMetered(Data_, size_t{Capacity_} * sizeof(tZORVariant));
    Data_ = InlineData();
    Capacity_ = InlineCapacity_;
}

// Arrays grown element by element, as literals are, start with room for two.
void tZORArrayItems::Grow(size_t count) {
    if (count > UINT32_MAX / sizeof(tZORVariant)) throw std::bad_alloc();
    // Doubling a capacity below that bound stays within the capacity's bits.
    static_assert(2 * (UINT32_MAX / sizeof(tZORVariant)) < (size_t{1} << CapacityBits));
    // From no room the capacity goes 0, 2, 4, 8; the fifth element of a vector with inline room
    // for 4 gets max(5, 8, 2) = 8. The old elements stay untouched until the new block exists.
    const size_t capacity = std::max({count, size_t{Capacity_} * 2, size_t{2}});
    auto* data = static_cast<tZORVariant*>(ZORAllocateMetered(capacity * sizeof(tZORVariant)));
    std::uninitialized_move(begin(), end(), data);
    std::destroy(begin(), end());
    const uint32_t size = Size_;
    FreeHeap();
    Data_ = data;
    Size_ = size;
    Capacity_ = static_cast<uint32_t>(capacity);
}

void tZORArrayItems::InsertVoid(size_t index, size_t count) {
    // Growing may move the elements, so the pointers below are taken only after this.
    reserve(size_t{Size_} + count);
    tZORVariant* const at = Data_ + index;
    tZORVariant* const last = end();
    // Elements past the end are raw storage: move-construct there, move-assign inside.
    for (tZORVariant* from = last; from != at;) {
        --from;
        tZORVariant* const to = from + count;
        if (to >= last)
            new (to) tZORVariant(std::move(*from));
        else
            *to = std::move(*from);
    }
    // With 2 elements and 3 inserted at 1, slot 1 held an element and is cleared, while slots 2
    // and 3 are raw and need constructing.
    for (size_t i = 0; i < count; ++i) {
        tZORVariant* const slot = at + i;
        if (slot >= last)
            new (slot) tZORVariant();
        else
            slot->Clear();
    }
    Size_ += static_cast<uint32_t>(count);
}

// Needs index < size(), since the last slot, left over after the move, is destroyed without a
// check.
void tZORArrayItems::erase(size_t index) {
    std::move(begin() + index + 1, end(), begin() + index);
    std::destroy_at(end() - 1);
    --Size_;
}

void tZORArrayItems::resize(size_t count) {
    if (count < Size_) {
        std::destroy(begin() + count, end());
    } else {
        // Data_ may change here, so the range to construct is worked out afterwards.
        reserve(count);
        std::uninitialized_value_construct(end(), Data_ + count);
    }
    Size_ = static_cast<uint32_t>(count);
}

void tZORArrayItems::MoveOut(size_t from, tZORMeteredVector<tZORVariant>& into) {
    into.insert(into.end(), std::make_move_iterator(begin() + from),
                std::make_move_iterator(end()));
    // Destroys the moved-from tail; the capacity stays.
    resize(from);
}

// A heap block changes hands without its elements moving. Inline elements must move, as their room
// belongs to the array object; Local_ holds them all because the inline room is at most MaxInline.
void tZORArrayItems::DetachAll(tDetached& detached) {
    if (OnHeap()) {
        detached.Data_ = Data_;
        detached.HeapCapacity_ = Capacity_;
        Data_ = InlineData();
        Capacity_ = InlineCapacity_;
    } else {
        detached.Data_ = detached.Local_;
        std::uninitialized_move(begin(), end(), detached.Local_);
        std::destroy(begin(), end());
    }
    detached.Size_ = std::exchange(Size_, 0);
}

void tZORArrayItems::Reattach(tDetached& detached) {
    const size_t count = detached.Size_;
    // The block can be taken back whole only if nothing was added meanwhile. Clearing all three
    // fields leaves the destructor of `detached` nothing to destroy or free.
    if (Size_ == 0 && detached.HeapCapacity_ && !OnHeap()) {
        Data_ = std::exchange(detached.Data_, nullptr);
        Capacity_ = std::exchange(detached.HeapCapacity_, 0);
        Size_ = static_cast<uint32_t>(std::exchange(detached.Size_, 0));
        return;
    }
    InsertVoid(0, count); // the moved-from elements stay with `detached`, which destroys them
    std::move(detached.Data_, detached.Data_ + count, Data_);
}

tZORArrayItems::tDetached::~tDetached() {
    std::destroy(Data_, Data_ + Size_);
    if (HeapCapacity_) ZORFreeMetered(Data_, size_t{HeapCapacity_} * sizeof(tZORVariant));
}
