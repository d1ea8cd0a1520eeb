// Debugging aid for embedders: the instruction listing of compiled script code.
#pragma once

#include <zor2/dispatch.h>

#include <string>

// The listing of a compiled function, property accessor, class body or script given as its
// object: one line per instruction, "position: written form", constant operands followed by
// their values. Empty for an object that is not compiled code.
std::string ZORDisassembleCode(iZORDispatch2* object);
