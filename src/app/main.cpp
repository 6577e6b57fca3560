#include "app/cli.h"

int main(int argc, char** argv) { return numivo::RunMain(argc, argv); }
