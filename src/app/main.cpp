/*
** The process entry: hands the command line to the program's SDL_main,
** whose result is the exit code.
*/
#include "startup.h"

int main(int argc, char **argv)
{
    return SDL_main(argc, argv);
}
