// A leak for the sanitizer tests, preloaded into a program a test starts: one block, allocated as
// the library loads and never freed, which the leak checker must report in the program's status.
#include <stdlib.h>
#include <string.h>

void* volatile hall_planted_block;

__attribute__((constructor)) static void PlantALeak(void)
{
    char* block = malloc(40);
    if (block)
        memset(block, 0x5a, 40);
    hall_planted_block = block;
    hall_planted_block = NULL;
}
