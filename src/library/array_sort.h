// Sorting an array's elements by one of the built-in orderings or a comparison function.
#pragma once

#include "library/array_instance.h"

// mode: null or void for "+"; an object value for a comparison function (called with x, y on
// the value's this-context, or the function itself; a true answer puts x first); anything
// else is read as text whose first character picks "+", "-", "0", "9", "a" or "z" (others and
// the empty text pick "+"). The elements are sorted detached from the array, so a comparison
// function that changes the array cannot disturb the sort; they are put back in front of
// anything it added.
void ZORSortArray(tZORArrayNI& array, const tZORVariant* mode, bool stable);
