// Generated code of statements and definitions, checked through the disassembler's written forms.
#include "codegen_fixture.h"

TEST_F(tCodegenTest, ContinueInAForLoopRunsTheStep) {
    Compile(u"function g() { for (var i = 0; i < 3; i++) { if (i == 1) continue; f(i); } }");
    EXPECT_EQ(Forms(Context(kindFunction, u"g")),
              (tForms{"const %1, *0", "cp %-3, %1",                // 0: i = 0
                      "const %1, *1", "clt %-3, %1", "jnf 34",     // 6: test
                      "const %1, *2", "ceq %-3, %1", "jnf 24",     // 14: if (i == 1)
                      "jmp 30",                                    // 22: continue -> step
                      "calld %0, %-2.*3(%-3)",                     // 24
                      "inc %-3", "jmp 6",                          // 30, 32: step, back to test
                      "srv %0", "ret"}));                          // 34
}

TEST_F(tCodegenTest, JumpsOutOfTryBlocksEndThem) {
    Compile(u"function g() { while (1) { try { break; } catch {} } try { try { return 1; } catch {} } catch {} }");
    const tForms forms = Forms(Context(kindFunction, u"g"));
    const tForms expected = {
        "const %1, *0", "tt %1", "jnf 18",   // 0: while (1)
        "entry 0, %1",                       // 7: the empty catch part is threaded to the loop
        "extry", "jmp 18",                   // 10: break ends the try first
        "extry", "jmp 0",                    // 13: end of the try block, threaded likewise
        "jmp 0",                             // 16: the catch part: back to the test
        "entry 38, %1", "entry 35, %1",      // 18
        "const %1, *0", "srv %1", "extry", "extry", "ret", // 24: return ends both
        "extry", "jmp 35",                   // 32: end of the inner try
        "extry", "jmp 38",                   // 35: end of the outer try
        "srv %0", "ret"};                    // 38
    EXPECT_EQ(forms, expected);
}
