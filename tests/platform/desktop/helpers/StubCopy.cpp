// Stands in for a running copy of the program: it waits until it is ended. Given "stubborn" it ignores
// the polite request to quit, so only a forced end stops it.
#include <csignal>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "stubborn") == 0)
        std::signal(SIGTERM, SIG_IGN);
    while (true)
        ::pause();
}
