// The name of the function an address lies in, found from inside a signal handler.
#pragma once

#include <cstddef>
#include <cstdint>

// Looks the address up in the symbol table of the loaded file that holds it (the full table when
// the file has one, else its dynamic symbols) and copies the nearest function at or below it into
// name (cut to fit, terminated), with the address's distance from it. False when no loaded file
// holds the address or its file names no function below it.
//
// Allocates nothing and takes no lock a thread could hold when it faulted (the heap's included):
// the file is mapped, read and unmapped on each call.
bool LookupSymbol(uintptr_t address, char* name, size_t size, uintptr_t* offset);
