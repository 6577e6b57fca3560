// The command line of the numivo program: the window, or the headless script runner.
#pragma once

namespace numivo {

int RunMain(int argc, char** argv);

}  // namespace numivo
