/*
 * Enters the game through RunWeb under Emscripten, elsewhere through RunMain with the arguments.
 */
#if defined(__EMSCRIPTEN__)
#include "app/web_shell.h"

int main() {
    return numivo::RunWeb();
}
#else
#include "app/cli.h"

int main(int argc, char** argv) { return numivo::RunMain(argc, argv); }
#endif
