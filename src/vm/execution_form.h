// The form the executor runs: a copy of a context's code in which common instruction sequences
// start with one fused instruction, and in which every word the executor can reach is a valid
// opcode.
//
// A fused instruction replaces only the opcode word of the first instruction of its sequence:
// the sequence keeps its positions and the words after the first opcode stay as they were, so a
// jump into the middle of a sequence runs the rest of it unfused, member caches keep their
// positions and errors report the positions of the code. A fused instruction handles integers,
// and for "+", "-", "*" and "/" reals too; for any other value it runs its first instruction as
// that instruction and goes on unfused.
#pragma once

#include "values/memory_meter.h"
#include "vm/instruction_set.h"
#include "vm/member_cache_table.h"

#include <zor2/variant.h>

#include <cstdint>
#include <memory>
#include <vector>

// The fused instructions, numbered after the opcodes of the code (ORDER FUSED).
//   InvalidWord   an invalid opcode, a cut-off instruction or a jump to no instruction: raises
//                 the invalid-opcode error when reached
//   K<op>         const %t, *k; <op> %x, %t            (k an integer)
//   CpK<op>       cp %t, %x; const %u, *k; <op> %t, %u (k an integer)
//   K<cmp>J[n]f   const %t, *k; <cmp> %x, %t; jf/jnf    (k an integer)
//   <cmp>J[n]f    <cmp> %x, %y; jf/jnf
//   SrvRet        srv %r; ret
//   IncJmp/DecJmp inc/dec %x; jmp
//   KR<op>        const %t, *k; <op> %x, %t            (k a real; + - * /)
//   CpKR<op>      cp %t, %x; const %u, *k; <op> %t, %u (k a real; + - * /)
//   Cp<op>        cp %t, %x; <op> %t, %y               (y not t; + - * /)
//   <op>Cp        <op> %t, %y; cp %x, %t               (+ - * /)
// clang-format off
#define ZOR_FUSED_OPCODE_TABLE(F)                                                                 \
    F(InvalidWord)                                                                                \
    F(KAdd) F(KSub) F(KMul) F(KMod) F(KIdiv) F(KBand) F(KBor) F(KBxor)                            \
    F(CpKAdd) F(CpKSub) F(CpKMul) F(CpKMod) F(CpKIdiv) F(CpKBand) F(CpKBor) F(CpKBxor)            \
    F(KCltJf) F(KCltJnf) F(KCgtJf) F(KCgtJnf) F(KCeqJf) F(KCeqJnf) F(KCdeqJf) F(KCdeqJnf)        \
    F(CltJf) F(CltJnf) F(CgtJf) F(CgtJnf) F(CeqJf) F(CeqJnf) F(CdeqJf) F(CdeqJnf)                \
    F(SrvRet) F(IncJmp) F(DecJmp)                                                                 \
    F(KRAdd) F(KRSub) F(KRMul) F(KRDiv) F(CpKRAdd) F(CpKRSub) F(CpKRMul) F(CpKRDiv)                \
    F(CpAdd) F(CpSub) F(CpMul) F(CpDiv) F(AddCp) F(SubCp) F(MulCp) F(DivCp)
// clang-format on

// The arithmetic and comparison opcodes that fuse, in the order of their fused forms above.
#define ZOR_FUSED_ARITHMETIC(F) F(Add) F(Sub) F(Mul) F(Mod) F(Idiv) F(Band) F(Bor) F(Bxor)
#define ZOR_FUSED_COMPARISONS(F) F(Clt) F(Cgt) F(Ceq) F(Cdeq)
// The arithmetic opcodes whose fused forms take reals, in the order of those forms.
#define ZOR_FUSED_REAL_ARITHMETIC(F) F(Add) F(Sub) F(Mul) F(Div)

enum tZORFusedOpcode : int32_t {
    ZORFusedOpcodeBase = ZOROpcodeCount - 1,
#define ZOR_FUSED_OPCODE(Name) op##Name,
    ZOR_FUSED_OPCODE_TABLE(ZOR_FUSED_OPCODE)
#undef ZOR_FUSED_OPCODE
        ZORExecutionOpcodeCount
};

// The marks of an instruction whose caches wait for its second run (see member_cache_table.h):
// its opcode word is the opcode plus ZORFirstRunMark until it has run once, then plus
// ZORSecondRunMark until its caches are placed, and then the opcode again.
inline constexpr int32_t ZORFirstRunMark = ZORExecutionOpcodeCount;
inline constexpr int32_t ZORSecondRunMark = ZORFirstRunMark + ZOROpcodeCount;
// The words the loop can find where an instruction starts: opcodes, fused opcodes and marks.
inline constexpr int32_t ZORExecutionWordCount = ZORSecondRunMark + ZOROpcodeCount;

// Words of a sequence of instructions of fixed length: where a fused instruction goes on.
template <class... Opcodes> constexpr int32_t ZORSequenceWords(Opcodes... opcodes) {
    return (zor_detail::ZOROpcodes.Entries[opcodes].Words + ...);
}

// The result of an arithmetic opcode on two integers, as the operators give it: wrapping, and
// never with a divisor of 0 or -1 (those do not fuse).
template <int32_t opcode> constexpr int64_t ZORFusedArithmetic(int64_t a, int64_t b) {
    const uint64_t x = static_cast<uint64_t>(a), y = static_cast<uint64_t>(b);
    if constexpr (opcode == opAdd) return static_cast<int64_t>(x + y);
    if constexpr (opcode == opSub) return static_cast<int64_t>(x - y);
    if constexpr (opcode == opMul) return static_cast<int64_t>(x * y);
    if constexpr (opcode == opMod) return a % b;
    if constexpr (opcode == opIdiv) return a / b;
    if constexpr (opcode == opBand) return a & b;
    if constexpr (opcode == opBor) return a | b;
    if constexpr (opcode == opBxor) return a ^ b;
}

// The result of an arithmetic opcode of the real forms on two reals.
template <int32_t opcode> constexpr double ZORFusedReal(double a, double b) {
    if constexpr (opcode == opAdd) return a + b;
    if constexpr (opcode == opSub) return a - b;
    if constexpr (opcode == opMul) return a * b;
    if constexpr (opcode == opDiv) return a / b;
}

// The flag a comparison opcode sets for two integers.
template <int32_t opcode> constexpr bool ZORFusedComparison(int64_t a, int64_t b) {
    if constexpr (opcode == opClt) return a < b;
    if constexpr (opcode == opCgt) return a > b;
    if constexpr (opcode == opCeq || opcode == opCdeq) return a == b;
}

// A word the execution form made invalid, and the word the code had there.
struct tZORChangedWord {
    int32_t Position;
    int32_t Word;
};

// Turns committed code of `size` words into its execution form in place, over its data area, and
// answers the words it made invalid (null for none, as in code the compiler makes); a fused or
// marked word tells itself what it replaced. The instructions whose caches do not wait for a
// second run get them in `caches` first. The form has one word more than the code, for which the
// code has room: an InvalidWord at the end, where running past the last instruction arrives.
using tZORInvalidatedWords = tZORMeteredVector<tZORChangedWord>;
std::unique_ptr<tZORInvalidatedWords> ZORMakeExecutionForm(int32_t* code, int32_t size,
                                                           const tZORVariant* data,
                                                           int32_t dataCount,
                                                           tZORMemberCacheTable& caches);
// The code an execution form of `size` words of code was made from (its marks too turned back
// into opcodes).
std::vector<int32_t> ZORCompiledCode(const int32_t* form, int32_t size,
                                     const tZORInvalidatedWords* invalidated);
