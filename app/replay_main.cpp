// Headless runner: not written yet.
#include <cstdio>
int main() {
    std::fprintf(stderr, "pitapita-replay: not built yet\n");
    return 1;
}
