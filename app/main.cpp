// The game executable: hands the process's arguments to the entry routine.
#include "app/game_main.h"

int main(int argc, char* argv[]) { return gameMain(platform::currentInstance(), argc, argv); }
