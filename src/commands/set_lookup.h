// Where zenfold-with finds its tables: the root of the sets, a set's
// folder for an encoding, and folders given by path.
#pragma once

#include <climits>

struct table_set {
    const char* name = nullptr; // as given
    bool plain = false;         // a folder holding zenkaku.def itself, used in any encoding
    char path[PATH_MAX] = {};   // the plain folder, or the set folder holding one folder per encoding
};

// The folder of the checkout's tables/ for a binary in a build tree, or
// null for an installed one.
const char* checkout_tables();

// Finds the set called name: a name with '/' is a folder, any other a set
// under the root. Returns false after reporting why not (exit status 2).
bool find_table_set(const char* name, table_set& set);

// The folder of set's tables for the encoding folder name encoding_folder
// ("cp932"), shown as encoding_shown in the message when it is missing.
// Returns false after reporting, the message beginning with prefix ("" or
// "FILE: ").
bool tables_for_encoding(const table_set& set, const char* encoding_folder, const char* encoding_shown,
                         const char* prefix, char (&folder)[PATH_MAX]);

// Prints each set of the root with its encoding folders, one line each.
// Returns the exit status.
int list_sets();
