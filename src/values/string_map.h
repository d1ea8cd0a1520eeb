// The string map of each thread: interns strings so that equal names share one hinted block.
// It holds at most 5000 strings, forgetting the least recently used.
#pragma once

#include "values/string_block.h"

// The shared block holding the same text as `string`, with its hint set to the text's hash.
// Without a map, the given handle itself. The empty string interns to the empty string.
tZORStringRef ZORInternString(const tZORStringRef& string);

// Takes a share of the map, creating it when none exists.
void ZORStringMapAddRef();
// Gives a share back; the last one releases every held string and destroys the map.
void ZORStringMapRelease();
