// Memory as the program asks for it.
//
// The far heap holds the large blocks (the ten scratch buffers of 65000
// bytes); its budget allows all ten unless a test lowers it. Every other
// allocation (tables, FKiSS space, the document viewer's lines) comes from
// the ordinary heap through MemAlloc, which the fake build can make fail.
#pragma once
#include <cstddef>

void* FarAlloc(size_t bytes);  // nullptr when the budget is spent
void FarFree(void* block);
void* MemAlloc(size_t bytes);  // nullptr on failure
void MemFree(void* block);
