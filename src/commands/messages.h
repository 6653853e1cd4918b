// One-line messages on standard error, "PROGRAM: " first.
#pragma once

#include <initializer_list>

// The name that begins every message; "zenfold" until set.
void set_program_name(const char* name);

// Writes the program name, ": " and the parts to standard error as one
// line, cut short if it is very long.
void say(std::initializer_list<const char*> parts);
