// The disassembler: decodes instruction words into their written forms.
#include "vm/disassembler.h"

#include "compiler/inter_code_context.h"
#include "values/text_format.h"
#include "vm/instruction_set.h"

#include <zor2/disassembler.h>
#include <zor2/text.h>

namespace {
std::string Register(int32_t word) {
    return "%" + std::to_string(ZORDecodeRegister(word));
}
std::string Constant(int32_t word) {
    return "*" + std::to_string(ZORDecodeConstant(word));
}

// Writes the argument list starting at `at` (the count word); answers false when it runs past
// the end of the code.
bool AppendArguments(std::string& text, const int32_t* code, int32_t size, int32_t at) {
    const int32_t count = code[at];
    text += "(";
    if (count == ZORArgumentsPassThrough) {
        text += "...";
    } else if (count == ZORArgumentsExpanded) {
        if (at + 1 >= size) return false;
        const int32_t pairs = code[at + 1];
        if (pairs < 0 || at + 1 + 2 * static_cast<int64_t>(pairs) >= size) return false;
        for (int32_t i = 0; i < pairs; ++i) {
            const int32_t kind = code[at + 2 + 2 * i];
            const int32_t reg = code[at + 3 + 2 * i];
            if (i) text += ", ";
            if (kind == argSpreadExtra)
                text += "*";
            else
                text += Register(reg) + (kind == argSpreadArray ? "*" : "");
        }
    } else {
        if (count < 0 || at + static_cast<int64_t>(count) >= size) return false;
        for (int32_t i = 0; i < count; ++i) {
            if (i) text += ", ";
            text += Register(code[at + 1 + i]);
        }
    }
    text += ")";
    return true;
}

int32_t ArgumentListLength(const int32_t* code, int32_t at) {
    const int32_t count = code[at];
    if (count >= 0) return 1 + count;
    if (count == ZORArgumentsPassThrough) return 1;
    return 2 + 2 * code[at + 1];
}
} // namespace

std::string ZORDisassembleInstruction(const int32_t* code, int32_t size, int32_t position,
                                      int32_t& length) {
    length = 1;
    const int32_t opcode = code[position];
    if (!ZORIsValidOpcode(opcode)) return "(invalid opcode " + std::to_string(opcode) + ")";
    const tZOROpcodeInfo& info = ZOROpcodeInfo(opcode);
    if (position + static_cast<int64_t>(info.Words) > size)
        return "(truncated " + std::string(info.Mnemonic) + ")";
    const int32_t* w = code + position + 1;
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
    case tZOROperandLayout::RCount:
        operands = Register(w[0]) + "-%" + std::to_string(ZORDecodeRegister(w[0]) + w[1] - 1);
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
        const int32_t countAt = position + info.Words - 1;
        if (!AppendArguments(operands, code, size, countAt))
            return "(truncated " + std::string(info.Mnemonic) + ")";
        length = info.Words - 1 + ArgumentListLength(code, countAt);
    } else {
        length = info.Words;
    }
    return operands.empty() ? info.Mnemonic : std::string(info.Mnemonic) + " " + operands;
}

std::vector<std::string> ZORDisassemble(const int32_t* code, int32_t size) {
    std::vector<std::string> forms;
    int32_t length = 0;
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
        if (length > 1 && ZORIsValidOpcode(opcode)) {
            const tZOROperandLayout layout = ZOROpcodeInfo(opcode).Layout;
            int32_t constantWord = -1;
            if (layout == tZOROperandLayout::RK) constantWord = code[position + 2];
            if (layout == tZOROperandLayout::RMemberD || layout == tZOROperandLayout::RMemberDR ||
                layout == tZOROperandLayout::CallD)
                constantWord = code[position + 3];
            if (layout == tZOROperandLayout::MemberDR) constantWord = code[position + 2];
            const int32_t index = constantWord < 0 ? -1 : ZORDecodeConstant(constantWord);
            if (index >= 0 && index < dataCount) {
                listing += "  ; *" + std::to_string(index) + " = ";
                const tZORStringRef literal = ToLiteralText(data[index]);
                listing += ZOREncodeUtf8(std::u16string_view(literal.Text(), literal.Length()));
            }
        }
        listing += "\n";
    }
    return listing;
}

std::string ZORDisassembleCode(iZORDispatch2* object) {
    const auto* context = dynamic_cast<const tZORInterCodeContext*>(object);
    if (!context) return {};
    return ZORDisassembleListing(context->Code(), context->CodeSize(), context->DataArea(),
                                 context->DataCount());
}
