// Bindings between C++ and scripts: typed values, typed functions, classes built from C++
// classes, and calls into scripts.
#pragma once

#include <zor2/bind_call.h>
#include <zor2/bind_class.h>
#include <zor2/bind_function.h>
#include <zor2/bind_values.h>
