// The font subcommands of pitapita-assets: font-make, font-info,
// font-measure and font-render. Each takes the arguments after its name and
// returns the process exit status.
#pragma once

namespace tools {

int FontMakeCommand(int argc, char** argv);
int FontInfoCommand(int argc, char** argv);
int FontMeasureCommand(int argc, char** argv);
int FontRenderCommand(int argc, char** argv);

}  // namespace tools
