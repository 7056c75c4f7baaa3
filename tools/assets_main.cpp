// pitapita-assets: reads and writes the game's resource archives and blocks.
#include <iostream>

#include "tools/asset_commands.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    tools::CommandIo io{std::cout, std::cerr};
    const int code = tools::RunAssetTool(std::vector<std::string>(argv + 1, argv + argc), io);
    std::cout.flush();
    return code;
}
