// Where the table sets are: the root holding one folder for each set, a
// set's folder for an encoding, and what a folder given by its path holds.
// zenfold-with and the library share these; each says in its own words
// what is missing, and each gives the places to look.
#pragma once

#include <string>
#include <vector>

namespace zenfold::detail {

enum class sets_root_found {
    found,
    named_no_folder, // the folder named first is no folder
    none,            // no place given is a folder
};

// The root of the sets into root: named (the folder the caller was told to
// use, or null or empty for none) when given, else the first of places that
// is a folder.
sets_root_found find_sets_root(const char* named, const std::vector<std::string>& places, std::string& root);

// The folder of the set called name under root, into path. Returns false
// when root has no folder of that name, or the name begins with '.'.
bool find_named_set(const std::string& root, const char* name, std::string& path);

// The names of the folders in folder, sorted; with encodings_only, only
// those named as an encoding's folder is ("utf-8", "cp932", ...). None for
// a folder that cannot be read.
std::vector<std::string> subfolders(const std::string& folder, bool encodings_only);

enum class given_folder {
    missing, // no folder
    plain,   // holds zenkaku.def itself (a regular file), read in any encoding
    set,     // holds a folder for each encoding
    empty,   // neither
};

// What the folder at path holds.
given_folder classify_folder(const std::string& path);

// The folder of the set in set_path for the encoding folder name
// encoding_folder ("cp932"), into folder. Returns false when the set has none.
bool set_encoding_folder(const std::string& set_path, const char* encoding_folder, std::string& folder);

} // namespace zenfold::detail
