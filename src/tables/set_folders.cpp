// The sets' root, set folders and encoding folders, on the file system.
#include "set_folders.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "codeset_names.h"

namespace zenfold::detail {

static bool is_folder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

sets_root_found find_sets_root(const char* named, const std::vector<std::string>& places, std::string& root)
{
    if (named && *named) {
        root = named;
        return is_folder(root) ? sets_root_found::found : sets_root_found::named_no_folder;
    }
    for (const std::string& place : places) {
        if (is_folder(place)) {
            root = place;
            return sets_root_found::found;
        }
    }
    return sets_root_found::none;
}

bool find_named_set(const std::string& root, const char* name, std::string& path)
{
    path = root + "/" + name;
    return name[0] != '.' && is_folder(path);
}

// Whether name is the folder name of an encoding, as a set names it.
static bool is_encoding_folder(const char* name)
{
    char folder[CODESET_FOLDER_SIZE];
    return codeset_folder(name, folder) && std::strcmp(folder, name) == 0;
}

std::vector<std::string> subfolders(const std::string& folder, bool encodings_only)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.' || !is_folder(folder + "/" + entry->d_name))
            continue;
        if (encodings_only && !is_encoding_folder(entry->d_name))
            continue;
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Whether path is a regular file that can be opened for reading (never
// opening anything else, which might wait).
static bool readable_file(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        close(fd);
    return fd >= 0;
}

given_folder classify_folder(const std::string& path)
{
    if (!is_folder(path))
        return given_folder::missing;
    std::string zenkaku = path + "/zenkaku.def";
    struct stat st;
    if (stat(zenkaku.c_str(), &st) == 0)
        return readable_file(zenkaku) ? given_folder::plain : given_folder::empty;
    return subfolders(path, true).empty() ? given_folder::empty : given_folder::set;
}

bool set_encoding_folder(const std::string& set_path, const char* encoding_folder, std::string& folder)
{
    folder = set_path + "/" + encoding_folder;
    return is_folder(folder);
}

} // namespace zenfold::detail
