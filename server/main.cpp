// frostwheel-server: the records server (docs/api.md).
#include <cstdio>

int main() {
    std::fprintf(stderr, "frostwheel-server: not built yet\n");
    return 1;
}
