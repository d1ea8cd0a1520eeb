// Reading everything left in a C stream.
#pragma once

#include <cstdio>
#include <string>

// Appends the rest of the stream to `bytes`; false with errno set when it cannot be read.
[[nodiscard]] bool ZORReadAllBytes(std::FILE* stream, std::string& bytes);
