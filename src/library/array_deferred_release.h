// Bounded-depth release of collected object references, for containers that drop many at once.
#pragma once

#include <zor2/dispatch.h>

#include <vector>

// Releases the references in the order given and empties the list. Releasing an object can
// release the objects it holds in turn; once such nested releases run deeper than a fixed
// bound, further references are queued and released by the outermost call instead, so a chain
// of containers nested 100,000 deep is freed without exhausting the native stack.
void ZORReleaseCollected(std::vector<tZORObjectRef<>>& references);
