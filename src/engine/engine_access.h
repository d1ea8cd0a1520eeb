// The engine's own code and its tests reach the state behind a tZOR handle through this class.
#pragma once

#include "engine/engine_core.h"

#include <zor2/engine.h>

class tZOREngineAccess {
public:
    // ZOREngineEnded for a moved-from handle.
    static tZOREngineCore& Core(const tZOR& engine) { return engine.Core(); }
};
