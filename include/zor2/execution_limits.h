// Limits an embedder can put on running script code: the execution budget.
#pragma once

#include <cstdint>

// The budget counts steps: every script call and every backward jump (each loop iteration)
// costs one. When the budget is spent the running code ends with a script error, and every
// later step raises it again until the budget is set anew. 0 turns the budget off (the
// default); the setting is process-wide, like the engine's register pool.
void ZORSetExecutionBudget(int64_t steps);
// Steps left; negative once spent. Meaningless while the budget is off.
int64_t ZORExecutionBudgetLeft();
