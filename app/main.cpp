// The game executable: hands the process's arguments to the entry routine.
#include "app/game_main.h"

#ifdef _WIN32
#include <cstdlib>  // __argc, __argv: the runtime's split of the command line

// Hybrid laptops' drivers read these from the program: the game draws on the discrete graphics
// card, not the integrated one, whichever the desktop runs on.
extern "C" {
__declspec(dllexport) unsigned long NvOptimusEnablement = 1;
__declspec(dllexport) int AmdPowerXpressRequestHighPerformance = 1;
}

// Windows starts a GUI program here. The handles and the command line are the platform's to
// know (currentInstance); the entry routine reads the arguments as everywhere else.
struct HINSTANCE__;
extern "C" int __stdcall WinMain(HINSTANCE__*, HINSTANCE__*, char*, int) {
  return gameMain(platform::currentInstance(), __argc, __argv);
}
#else
int main(int argc, char* argv[]) { return gameMain(platform::currentInstance(), argc, argv); }
#endif
