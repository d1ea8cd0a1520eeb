// Reading everything left in a C stream.
#include "stream_bytes.h"

bool ZORReadAllBytes(std::FILE* stream, std::string& bytes) {
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        bytes.append(buffer, got);
    return !std::ferror(stream);
}
