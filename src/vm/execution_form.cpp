// Building the execution form: instruction boundaries, checked jumps and fused sequences.
#include "vm/execution_form.h"

#include <array>

namespace {

constexpr std::array<int32_t, 8> FusedArithmetic{
#define ZOR_FUSED_LIST_OPCODE(Name) op##Name,
    ZOR_FUSED_ARITHMETIC(ZOR_FUSED_LIST_OPCODE)};
constexpr std::array<int32_t, 4> FusedComparisons{ZOR_FUSED_COMPARISONS(ZOR_FUSED_LIST_OPCODE)};
constexpr std::array<int32_t, 4> FusedRealArithmetic{
    ZOR_FUSED_REAL_ARITHMETIC(ZOR_FUSED_LIST_OPCODE)};
#undef ZOR_FUSED_LIST_OPCODE

static_assert(opCpKAdd - opKAdd == FusedArithmetic.size() &&
              opKCltJf - opCpKAdd == FusedArithmetic.size());
static_assert(opCltJf - opKCltJf == 2 * FusedComparisons.size() &&
              opSrvRet - opCltJf == 2 * FusedComparisons.size());
static_assert(opCpKRAdd - opKRAdd == FusedRealArithmetic.size() &&
              opCpAdd - opCpKRAdd == FusedRealArithmetic.size() &&
              opAddCp - opCpAdd == FusedRealArithmetic.size() &&
              ZORExecutionOpcodeCount - opAddCp == FusedRealArithmetic.size());

// The opcode the word of a fused instruction replaced: the first of its sequence; -1 for a word
// that is no fused opcode.
constexpr int32_t FusedFirstOpcode(int32_t word) {
    if (word >= opKAdd && word < opCpKAdd) return opConst;
    if (word >= opCpKAdd && word < opKCltJf) return opCp;
    if (word >= opKCltJf && word < opCltJf) return opConst;
    if (word >= opCltJf && word < opSrvRet)
        return FusedComparisons[static_cast<size_t>(word - opCltJf) / 2];
    if (word == opSrvRet) return opSrv;
    if (word == opIncJmp) return opInc;
    if (word == opDecJmp) return opDec;
    if (word >= opKRAdd && word < opCpKRAdd) return opConst;
    if (word >= opCpKRAdd && word < opAddCp) return opCp; // the copy forms, CpKR<op> and Cp<op>
    if (word >= opAddCp && word < ZORExecutionOpcodeCount)
        return FusedRealArithmetic[static_cast<size_t>(word - opAddCp)];
    return -1;
}

// For each opcode its index in a list of fusing opcodes, or -1.
using tIndexTable = std::array<int8_t, ZOROpcodeCount>;
template <size_t N> constexpr tIndexTable IndexTableOf(const std::array<int32_t, N>& opcodes) {
    tIndexTable table{};
    table.fill(-1);
    for (size_t i = 0; i < N; ++i)
        table[static_cast<size_t>(opcodes[i])] = static_cast<int8_t>(i);
    return table;
}
constexpr tIndexTable ArithmeticIndex = IndexTableOf(FusedArithmetic);
constexpr tIndexTable ComparisonIndex = IndexTableOf(FusedComparisons);
constexpr tIndexTable RealArithmeticIndex = IndexTableOf(FusedRealArithmetic);

// The index of an opcode (or -1 for none) in a list of fusing opcodes, or -1.
int32_t IndexIn(const tIndexTable& table, int32_t opcode) {
    return opcode < 0 ? -1 : table[static_cast<size_t>(opcode)];
}

// What the builder knows of a code word.
enum : uint8_t { WordStartsInstruction = 1, WordInvalidated = 2 };

// Turns the code of one context into its execution form. Only opcode words change, each at
// most once, and every read of an opcode word happens before that word could change.
class tFormBuilder {
public:
    tFormBuilder(int32_t* code, int32_t size, const tZORVariant* data, int32_t dataCount,
                 tZORMemberCacheTable& caches)
        : Code_(code), Size_(size), Data_(data), DataCount_(dataCount), Caches_(caches),
          Marks_(static_cast<size_t>(Size_) + 1, 0) {}

    // Everything it allocates is taken before the first word changes, so running out of memory
    // leaves the code as it was.
    std::unique_ptr<tZORInvalidatedWords> Build() {
        std::vector<int32_t> invalidated;
        if (const int32_t invalid = FindInstructions(); invalid >= 0)
            invalidated.push_back(invalid);
        FindBadJumps(invalidated);
        if (!invalidated.empty()) { // never in code as the compiler makes it
            Invalidated_ = std::make_unique<tZORInvalidatedWords>();
            Invalidated_->reserve(invalidated.size());
        }
        PlaceCachesAtOnce();
        Code_[Size_] = opInvalidWord;
        for (const int32_t position : invalidated)
            Invalidate(position);
        for (const int32_t position : Instructions_)
            Fuse(position);
        for (const int32_t position : Instructions_)
            Mark(position);
        return std::move(Invalidated_);
    }

private:
    // Walks the instructions from the start; an invalid or cut-off one ends the walk, and no
    // later word counts as an instruction. Answers the position of that one, or -1.
    int32_t FindInstructions() {
        // Instructions are three words long on average, so that the list mostly grows once.
        Instructions_.reserve(static_cast<size_t>(Size_) / 3 + 1);
        int32_t position = 0;
        while (position < Size_) {
            const int32_t length = ZORViewInstruction(Code_, Size_, position).Length;
            if (length == 0) return position;
            Marks_[position] = WordStartsInstruction;
            Instructions_.push_back(position);
            position += length;
        }
        Marks_[Size_] = WordStartsInstruction; // the InvalidWord at the end
        return -1;
    }

    // Running out of memory leaves no cache placed, so that the next try starts afresh.
    void PlaceCachesAtOnce() {
        try {
            for (const int32_t position : Instructions_)
                if (ZORUsesMemberCaches(Code_[position]) &&
                    !ZORPlacesCachesAtSecondRun(Code_[position]))
                    Caches_.Place(position, Size_);
        } catch (...) {
            Caches_.Clear();
            throw;
        }
    }

    // A jump whose target is no instruction raises the invalid-opcode error itself.
    void FindBadJumps(std::vector<int32_t>& invalidated) const {
        for (const int32_t position : Instructions_) {
            const tZOROperandLayout layout = ZOROpcodeInfo(Code_[position]).Layout;
            if (layout != tZOROperandLayout::Addr && layout != tZOROperandLayout::AddrR) continue;
            const int32_t distance = Code_[position + 1];
            const int64_t target = position + static_cast<int64_t>(ZORDecodeJump(distance));
            const bool reaches = distance % ZORCodeWordScale == 0 && target >= 0 &&
                                 target <= Size_ &&
                                 (Marks_[static_cast<size_t>(target)] & WordStartsInstruction) != 0;
            if (!reaches) invalidated.push_back(position);
        }
    }

    // The opcode of the instruction at `position`, or -1 when none starts there or it became an
    // InvalidWord.
    int32_t OpcodeAt(int32_t position) const {
        return position < Size_ && Marks_[position] == WordStartsInstruction ? Code_[position] : -1;
    }

    // A fused opcode's word: what it replaced follows from it (FusedFirstOpcode).
    void Change(int32_t position, int32_t word) { Code_[position] = word; }
    void Invalidate(int32_t position) {
        Invalidated_->push_back({position, Code_[position]});
        Code_[position] = opInvalidWord;
        Marks_[position] |= WordInvalidated;
    }

    // True when a constant operand word names an integer of the data area, and for a divisor
    // one other than 0 and -1.
    bool IsIntegerConstant(int32_t word, bool divisor) const {
        if (word < 0 || word % ZORVariantScale != 0 || ZORDecodeConstant(word) >= DataCount_)
            return false;
        const tZORVariant& value = Data_[ZORDecodeConstant(word)];
        return value.IsInteger() && (!divisor || static_cast<uint64_t>(value.AsInteger()) + 1 > 1);
    }

    // True when a constant operand word names a real of the data area.
    bool IsRealConstant(int32_t word) const {
        return word >= 0 && word % ZORVariantScale == 0 && ZORDecodeConstant(word) < DataCount_ &&
               Data_[ZORDecodeConstant(word)].IsReal();
    }

    static bool IsDivision(int32_t opcode) { return opcode == opMod || opcode == opIdiv; }

    // Puts the fused opcode of the sequence starting at `position`, if it starts one.
    void Fuse(int32_t position) {
        const int32_t* w = Code_ + position;
        const int32_t first = OpcodeAt(position);
        if (first == opConst) {
            const int32_t second = OpcodeAt(position + 3);
            const int32_t arithmetic = IndexIn(ArithmeticIndex, second);
            const int32_t comparison = IndexIn(ComparisonIndex, second);
            const int32_t realArithmetic = IndexIn(RealArithmeticIndex, second);
            const bool readsConstant = w[5] == w[1] && w[4] != w[1];
            if (readsConstant && realArithmetic >= 0 && IsRealConstant(w[2])) {
                Change(position, opKRAdd + realArithmetic);
                return;
            }
            if (!readsConstant || (arithmetic < 0 && comparison < 0) ||
                !IsIntegerConstant(w[2], IsDivision(second)))
                return;
            if (arithmetic >= 0) {
                Change(position, opKAdd + arithmetic);
                return;
            }
            const int32_t third = OpcodeAt(position + 6);
            if (third == opJf || third == opJnf)
                Change(position, opKCltJf + 2 * comparison + (third == opJnf));
            return;
        }
        if (first == opCp) {
            const int32_t second = OpcodeAt(position + 3), third = OpcodeAt(position + 6);
            const bool copiesForConstant =
                second == opConst && w[7] == w[1] && w[8] == w[4] && w[4] != w[1] && w[4] != w[2];
            const int32_t arithmetic = IndexIn(ArithmeticIndex, third);
            const int32_t realArithmetic = IndexIn(RealArithmeticIndex, third);
            if (copiesForConstant && arithmetic >= 0 && IsIntegerConstant(w[5], IsDivision(third)))
                Change(position, opCpKAdd + arithmetic);
            else if (copiesForConstant && realArithmetic >= 0 && IsRealConstant(w[5]))
                Change(position, opCpKRAdd + realArithmetic);
            else if (const int32_t operation = IndexIn(RealArithmeticIndex, second);
                     operation >= 0 && w[4] == w[1] && w[5] != w[1])
                Change(position, opCpAdd + operation);
            return;
        }
        if (const int32_t operation = IndexIn(RealArithmeticIndex, first); operation >= 0) {
            if (OpcodeAt(position + 3) == opCp && w[5] == w[1])
                Change(position, opAddCp + operation);
            return;
        }
        const int32_t comparison = IndexIn(ComparisonIndex, first);
        if (comparison >= 0) {
            const int32_t second = OpcodeAt(position + 3);
            if (second == opJf || second == opJnf)
                Change(position, opCltJf + 2 * comparison + (second == opJnf));
            return;
        }
        const int32_t second = OpcodeAt(position + 2);
        if (first == opSrv && second == opRet) Change(position, opSrvRet);
        if ((first == opInc || first == opDec) && second == opJmp)
            Change(position, first == opInc ? opIncJmp : opDecJmp);
    }

    // Marks an instruction whose caches wait for its second run. No instruction that fuses has
    // caches, so the word has not changed before.
    void Mark(int32_t position) {
        const int32_t opcode = OpcodeAt(position);
        if (opcode >= 0 && ZORPlacesCachesAtSecondRun(opcode))
            Code_[position] = ZORFirstRunMark + opcode;
    }

    int32_t* Code_;
    int32_t Size_;
    const tZORVariant* Data_;
    int32_t DataCount_;
    tZORMemberCacheTable& Caches_;
    std::vector<uint8_t> Marks_; // per word, and the InvalidWord after the code
    std::unique_ptr<tZORInvalidatedWords> Invalidated_;
    std::vector<int32_t> Instructions_;
};

} // namespace

std::unique_ptr<tZORInvalidatedWords> ZORMakeExecutionForm(int32_t* code, int32_t size,
                                                           const tZORVariant* data,
                                                           int32_t dataCount,
                                                           tZORMemberCacheTable& caches) {
    return tFormBuilder(code, size, data, dataCount, caches).Build();
}

std::vector<int32_t> ZORCompiledCode(const int32_t* form, int32_t size,
                                     const tZORInvalidatedWords* invalidated) {
    std::vector<int32_t> code(form, form + size);
    if (invalidated)
        for (const tZORChangedWord& word : *invalidated)
            code[static_cast<size_t>(word.Position)] = word.Word;
    // The fused and marked instructions are found as the form found its instructions, in the
    // code as compiled; only words at instruction starts are opcodes.
    for (int32_t position = 0; position < size;) {
        const int32_t word = form[position];
        if (word >= ZORFirstRunMark && word < ZORExecutionWordCount)
            code[static_cast<size_t>(position)] = (word - ZORFirstRunMark) % ZOROpcodeCount;
        else if (const int32_t first = FusedFirstOpcode(word); first >= 0)
            code[static_cast<size_t>(position)] = first;
        const int32_t length = ZORViewInstruction(code.data(), size, position).Length;
        if (length == 0) break;
        position += length;
    }
    return code;
}
