// The disassembler: the written form of instructions ("cp %1, %-3", "calld %1, %-2.*3(%4)").
#pragma once

#include <zor2/variant.h>

#include <cstdint>
#include <string>
#include <vector>

// The written form of the instruction at `position`; `length` receives its word count (1 for
// an invalid opcode or an instruction cut off by the end of the code). Jump targets are
// written as word indexes.
std::string ZORDisassembleInstruction(const int32_t* code, int32_t size, int32_t position,
                                      int32_t& length);

// The written form of every instruction, in order.
std::vector<std::string> ZORDisassemble(const int32_t* code, int32_t size);

// A listing for reading: one line per instruction, "position: form", each constant operand
// followed by its value as a literal ("; *2 = \"name\"").
std::string ZORDisassembleListing(const int32_t* code, int32_t size, const tZORVariant* data,
                                  int32_t dataCount);
