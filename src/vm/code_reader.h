// tZORCodeReader: a context's compiled code read one instruction after another, for code that
// recognises what a body does.
#pragma once

#include "vm/activation.h"
#include "vm/code_context.h"
#include "vm/instruction_set.h"

#include <zor2/variant.h>

#include <cstdint>
#include <vector>

class tZORCodeReader {
public:
    // code is the context's code as compiled (CompiledCode), kept alive by the caller.
    tZORCodeReader(const std::vector<int32_t>& code, const tZORInterCodeContext& context)
        : Code_(code), Context_(context) {}

    int32_t Position() const { return Position_; }
    bool AtEnd() const { return Position_ == static_cast<int32_t>(Code_.size()); }
    // Whether the next instruction is whole and has the opcode; its operand words are then
    // Word(1)...
    bool Next(int32_t opcode) const {
        const tZORInstructionView view =
            ZORViewInstruction(Code_.data(), static_cast<int64_t>(Code_.size()), Position_);
        return view.Length != 0 && Code_[Position_] == opcode;
    }
    int32_t Word(int32_t n) const { return Code_[Position_ + n]; }
    // The constant operand word n names, or null when it names none.
    const tZORVariant* Constant(int32_t n) const {
        const int32_t word = Word(n);
        if (!ZORIsDataConstant(Context_, word)) return nullptr;
        return Context_.DataArea() + ZORDecodeConstant(word);
    }
    // Whether operand word n names a string constant with its block (a member name).
    bool NamingString(int32_t n) const {
        const tZORVariant* value = Constant(n);
        return value && value->IsString() && value->AsStringBlock();
    }
    void Skip() { Position_ += ZORInstructionLength(Code_.data() + Position_); }
    // Whether what is left is the end of a body that answers nothing: srv %0; ret.
    bool AtPlainEnd() {
        if (!Next(opSrv) || Word(1) != ZOREncodeRegister(0)) return false;
        Skip();
        if (!Next(opRet)) return false;
        Skip();
        return AtEnd();
    }

private:
    const std::vector<int32_t>& Code_;
    const tZORInterCodeContext& Context_;
    int32_t Position_ = 0;
};
