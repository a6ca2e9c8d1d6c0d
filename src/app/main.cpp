/*
** Entry of the sandveil program. The console, the window and the shell are
** not assembled yet; until they are, the program says so and stops.
*/
#include <cstdio>

int main(int, char **)
{
    std::fprintf(stderr, "sandveil: this build holds the CPU cores only; the console, "
                         "the window and the game are not assembled yet\n");
    return 1;
}
