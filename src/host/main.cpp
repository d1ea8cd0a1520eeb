// The console program: runs one script file.
#include <cstdio>

int main(int argc, char** argv) {
    std::fprintf(stderr, "zor2: the executor is not built yet; nothing was run\n");
    return 0;
}
