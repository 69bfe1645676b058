// mrxdata: the project's data builder. It builds the game's files from readable sources and
// shows what a built file holds by reading it with the game's own readers.
#include <iostream>

#include "tools/mrxdata/commands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunMrxdata(args, std::cout, std::cerr);
}
