// The disassembler: decodes instruction words into their written forms.
#include "vm/disassembler.h"

#include "values/text_format.h"
#include "vm/code_context.h"
#include "vm/instruction_set.h"

#include <zor2/disassembler.h>
#include <zor2/text.h>

namespace {
// Operand words hold registers in encoded form, so they are decoded before being written.
std::string Register(int32_t word) {
    return "%" + std::to_string(ZORDecodeRegister(word));
}
// Written as the index into the data area; only the listing adds the constant's value.
std::string Constant(int32_t word) {
    return "*" + std::to_string(ZORDecodeConstant(word));
}

// Writes the argument list of a call whose view is given, from its first argument word.
void AppendArguments(std::string& text, const tZORInstructionView& view, const int32_t* first) {
    text += "(";
    // The caller's own arguments are passed on, so there are no argument words to read.
    if (view.Arguments == tZORArgumentList::PassThrough) {
        text += "...";
    } else if (view.Arguments == tZORArgumentList::Expanded) {
        // Each argument takes two words here, its kind and its register. An array spread of
        // register 3 is written "%3*", while the spread of the extra arguments is a bare "*" and
        // its register word is not used.
        for (int32_t i = 0; i < view.Count; ++i) {
            const int32_t kind = first[2 * i];
            const int32_t reg = first[2 * i + 1];
            if (i) text += ", ";
            if (kind == argSpreadExtra)
                text += "*";
            else
                text += Register(reg) + (kind == argSpreadArray ? "*" : "");
        }
    } else {
        // Plain arguments take one word each, the register.
        for (int32_t i = 0; i < view.Count; ++i) {
            if (i) text += ", ";
            text += Register(first[i]);
        }
    }
    text += ")";
}
} // namespace

std::string ZORDisassembleInstruction(const int32_t* code, int32_t size, int32_t position,
                                      int32_t& length) {
    // Stays 1 on every failure below, so a caller stepping by length moves on to the next word
    // instead of looping on a bad one.
    length = 1;
    const int32_t opcode = code[position];
    // Must come before the table lookup, which needs a valid opcode.
    if (!ZORIsValidOpcode(opcode)) return "(invalid opcode " + std::to_string(opcode) + ")";
    const tZOROpcodeInfo& info = ZOROpcodeInfo(opcode);
    // Checks the words given in the opcode table before any operand is read: 3 words at position 9
    // of 10 would end at 12 and count as truncated. The sum is made in 64 bits so that it can't
    // overflow.
    if (position + static_cast<int64_t>(info.Words) > size)
        return "(truncated " + std::string(info.Mnemonic) + ")";
    const int32_t* w = code + position + 1;
    // Jumps are relative to the position of the jump instruction itself, not to the one after it:
    // an offset of -8 at position 20 is written as 12.
    const auto jumpTarget = [&](int32_t word) {
        return std::to_string(position + ZORDecodeJump(word));
    };
    std::string operands;
    bool isCall = false;
    switch (info.Layout) {
    case tZOROperandLayout::None: break;
    case tZOROperandLayout::R: operands = Register(w[0]); break;
    case tZOROperandLayout::RR: operands = Register(w[0]) + ", " + Register(w[1]); break;
    case tZOROperandLayout::RK: operands = Register(w[0]) + ", " + Constant(w[1]); break;
    // A run of registers, written with its first and last: register 4 with a count of 3 gives
    // "%4-%6". The count is a plain number and is not decoded.
    case tZOROperandLayout::RCount:
        operands = Register(w[0]) + "-%" + std::to_string(ZORDecodeRegister(w[0]) + w[1] - 1);
        break;
    case tZOROperandLayout::RKCount:
        operands = Register(w[0]) + ", " + Constant(w[1]) + ", " + std::to_string(w[2]);
        break;
    case tZOROperandLayout::Addr: operands = jumpTarget(w[0]); break;
    case tZOROperandLayout::AddrR: operands = jumpTarget(w[0]) + ", " + Register(w[1]); break;
    case tZOROperandLayout::RMemberD:
        operands = Register(w[0]) + ", " + Register(w[1]) + "." + Constant(w[2]);
        break;
    case tZOROperandLayout::RMemberI:
        operands = Register(w[0]) + ", " + Register(w[1]) + "." + Register(w[2]);
        break;
    case tZOROperandLayout::MemberDR:
        operands = Register(w[0]) + "." + Constant(w[1]) + ", " + Register(w[2]);
        break;
    case tZOROperandLayout::MemberIR:
        operands = Register(w[0]) + "." + Register(w[1]) + ", " + Register(w[2]);
        break;
    case tZOROperandLayout::RMemberDR:
        operands =
            Register(w[0]) + ", " + Register(w[1]) + "." + Constant(w[2]) + ", " + Register(w[3]);
        break;
    case tZOROperandLayout::RMemberIR:
        operands =
            Register(w[0]) + ", " + Register(w[1]) + "." + Register(w[2]) + ", " + Register(w[3]);
        break;
    case tZOROperandLayout::RRR:
        operands = Register(w[0]) + ", " + Register(w[1]) + ", " + Register(w[2]);
        break;
    // For calls only the operands before the argument list are written here. The list varies in
    // length and is added after the switch.
    case tZOROperandLayout::Call:
        operands = Register(w[0]) + ", " + Register(w[1]);
        isCall = true;
        break;
    case tZOROperandLayout::CallD:
        operands = Register(w[0]) + ", " + Register(w[1]) + "." + Constant(w[2]);
        isCall = true;
        break;
    case tZOROperandLayout::CallI:
        operands = Register(w[0]) + ", " + Register(w[1]) + "." + Register(w[2]);
        isCall = true;
        break;
    }
    if (isCall) {
        // The check above covered only the words in the opcode table. The view also covers the
        // argument words, and its length is 0 when they don't all fit in the code.
        const tZORInstructionView view = ZORViewInstruction(code, size, position);
        if (view.Length == 0) return "(truncated " + std::string(info.Mnemonic) + ")";
        AppendArguments(operands, view, code + position + view.FirstOperand);
        length = view.Length;
    } else {
        length = info.Words;
    }
    // Instructions without operands are the mnemonic alone, with no trailing space.
    return operands.empty() ? info.Mnemonic : std::string(info.Mnemonic) + " " + operands;
}

std::vector<std::string> ZORDisassemble(const int32_t* code, int32_t size) {
    std::vector<std::string> forms;
    int32_t length = 0;
    // Every call sets length anew, and it is also the step, so words that can't be decoded still
    // get an entry of their own.
    for (int32_t position = 0; position < size; position += length)
        forms.push_back(ZORDisassembleInstruction(code, size, position, length));
    return forms;
}

std::string ZORDisassembleListing(const int32_t* code, int32_t size, const tZORVariant* data,
                                  int32_t dataCount) {
    std::string listing;
    int32_t length = 0;
    for (int32_t position = 0; position < size; position += length) {
        listing += std::to_string(position) + ": " +
                   ZORDisassembleInstruction(code, size, position, length);
        const int32_t opcode = code[position];
        // Failed instructions have length 1 and are left out, because their operand words may lie
        // past the end of the code.
        if (length > 1 && ZORIsValidOpcode(opcode)) {
            const tZOROperandLayout layout = ZOROpcodeInfo(opcode).Layout;
            // -1 stands for an instruction that names no constant.
            int32_t constantWord = -1;
            if (layout == tZOROperandLayout::RK || layout == tZOROperandLayout::RKCount)
                constantWord = code[position + 2];
            // Two registers come before the constant in these layouts, so it is the third operand.
            // In the others handled here one register comes first, which puts it at position + 2.
            if (layout == tZOROperandLayout::RMemberD || layout == tZOROperandLayout::RMemberDR ||
                layout == tZOROperandLayout::CallD)
                constantWord = code[position + 3];
            if (layout == tZOROperandLayout::MemberDR) constantWord = code[position + 2];
            const int32_t index = constantWord < 0 ? -1 : ZORDecodeConstant(constantWord);
            // An index outside the data area gets no note; the instruction itself is still listed.
            if (index >= 0 && index < dataCount) {
                listing += "  ; *" + std::to_string(index) + " = ";
                // Kept in a local because the view on the next line points into its text.
                const tZORStringRef literal = ToLiteralText(data[index]);
                listing += ZOREncodeUtf8(std::u16string_view(literal.Text(), literal.Length()));
            }
        }
        listing += "\n";
    }
    return listing;
}

std::string ZORDisassembleCode(iZORDispatch2* object) {
    // A null object, or one that is not a code context, gives an empty listing.
    const auto* context = dynamic_cast<const tZORInterCodeContext*>(object);
    if (!context) return {};
    // The local vector has to live until the listing is made, which reads the code through a bare
    // pointer.
    const std::vector<int32_t> code = context->CompiledCode();
    return ZORDisassembleListing(code.data(), static_cast<int32_t>(code.size()),
                                 context->DataArea(), context->DataCount());
}
