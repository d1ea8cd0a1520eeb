// How the console program has the C library's allocator treat large blocks.
#pragma once

// Large blocks (a long script's text and code while it is compiled, a big array's elements)
// get pages of their own, which go back to the system as soon as they are freed. Without it the
// allocator raises its bound for such blocks as they are freed and then keeps them in its heap,
// where memory a compilation has finished with still counts towards the program's peak.
void ZORTuneAllocator();
