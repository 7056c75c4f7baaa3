// Asset tool: not written yet.
#include <cstdio>
int main() {
    std::fprintf(stderr, "pitapita-assets: not built yet\n");
    return 1;
}
