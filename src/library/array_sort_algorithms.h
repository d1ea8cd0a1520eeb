// The two sorting methods of arrays, safe with comparisons that throw or contradict themselves.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

// Both sort items[0 .. n-1] with less(x, y) meaning "x comes before y". Elements are only
// swapped or moved, never copied, and every index is checked against the range, so a
// comparison that answers inconsistently never makes them read or write outside it; if a
// comparison throws, every element is still present exactly once.

namespace zor_sort_detail {

constexpr size_t InsertionSortLimit = 32;

template <class T, class Less> void InsertionSort(T* items, size_t n, Less& less) {
    for (size_t i = 1; i < n; ++i) {
        for (size_t j = i; j > 0 && less(items[j], items[j - 1]); --j) {
            std::swap(items[j], items[j - 1]);
        }
    }
}

template <class T, class Less> void SiftDown(T* items, size_t root, size_t n, Less& less) {
    for (size_t child; (child = 2 * root + 1) < n; root = child) {
        if (child + 1 < n && less(items[child], items[child + 1])) ++child;
        if (!less(items[root], items[child])) return;
        std::swap(items[root], items[child]);
    }
}

template <class T, class Less> void HeapSort(T* items, size_t n, Less& less) {
    for (size_t i = n / 2; i-- > 0;)
        SiftDown(items, i, n, less);
    for (size_t end = n; end > 1; --end) {
        std::swap(items[0], items[end - 1]);
        SiftDown(items, 0, end - 1, less);
    }
}

// Puts the median of the first, middle and last elements first, as the pivot.
template <class T, class Less> void PlacePivot(T* items, size_t n, Less& less) {
    size_t a = 0, b = n / 2, c = n - 1;
    if (less(items[b], items[a])) std::swap(a, b);
    if (less(items[c], items[b])) {
        b = c;
        if (less(items[b], items[a])) b = a;
    }
    std::swap(items[0], items[b]);
}

// Hoare partition around items[0]; answers the pivot's final place. Both scans stop at the
// range's ends whatever the comparisons answer.
template <class T, class Less> size_t Partition(T* items, size_t n, Less& less) {
    size_t i = 0, j = n;
    for (;;) {
        do
            ++i;
        while (i < n && less(items[i], items[0]));
        do
            --j;
        while (j > 0 && less(items[0], items[j]));
        if (i >= j) break;
        std::swap(items[i], items[j]);
    }
    std::swap(items[0], items[j]);
    return j;
}

template <class T, class Less> void IntroSort(T* items, size_t n, int depth, Less& less) {
    while (n > InsertionSortLimit) {
        if (depth-- == 0) {
            HeapSort(items, n, less);
            return;
        }
        PlacePivot(items, n, less);
        size_t p = Partition(items, n, less);
        // Recurse into the smaller side, loop on the larger: the stack stays logarithmic.
        if (p < n - p - 1) {
            IntroSort(items, p, depth, less);
            items += p + 1;
            n -= p + 1;
        } else {
            IntroSort(items + p + 1, n - p - 1, depth, less);
            n = p;
        }
    }
    InsertionSort(items, n, less);
}

// Merges the sorted runs [0, mid) and [mid, n) through a buffer holding the first run. If a
// comparison throws, the buffered elements still waiting are moved back into the gap they
// left, so the range again holds every element once.
template <class T, class Less>
void Merge(T* items, size_t mid, size_t n, std::vector<T>& buffer, Less& less) {
    buffer.assign(std::make_move_iterator(items), std::make_move_iterator(items + mid));
    size_t i = 0, j = mid, k = 0;
    try {
        while (i < mid && j < n) {
            if (less(items[j], buffer[i])) {
                items[k++] = std::move(items[j++]);
            } else {
                items[k++] = std::move(buffer[i++]);
            }
        }
    } catch (...) {
        std::move(buffer.begin() + i, buffer.begin() + mid, items + k);
        throw;
    }
    std::move(buffer.begin() + i, buffer.begin() + mid, items + k);
}

template <class T, class Less>
void MergeSort(T* items, size_t n, std::vector<T>& buffer, Less& less) {
    if (n <= InsertionSortLimit) {
        InsertionSort(items, n, less); // stable: swaps only strictly smaller elements forward
        return;
    }
    size_t mid = n / 2;
    MergeSort(items, mid, buffer, less);
    MergeSort(items + mid, n - mid, buffer, less);
    if (less(items[mid], items[mid - 1])) Merge(items, mid, n, buffer, less);
}

} // namespace zor_sort_detail

// Not stable: quicksort with median-of-three pivots, heap sort when partitioning goes too
// deep, insertion sort for short ranges.
template <class T, class Less> void ZORIntroSort(T* items, size_t n, Less less) {
    int depth = 0;
    for (size_t m = n; m > 1; m >>= 1)
        depth += 2;
    zor_sort_detail::IntroSort(items, n, depth, less);
}

// Stable: merge sort with a buffer of at most n/2 rounded up elements.
template <class T, class Less> void ZORStableSort(T* items, size_t n, Less less) {
    std::vector<T> buffer;
    buffer.reserve((n + 1) / 2);
    zor_sort_detail::MergeSort(items, n, buffer, less);
}
