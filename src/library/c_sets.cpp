// The C interface's list of the sets found by name.
#include <string>
#include <vector>

#include "library_state.h"
#include "named_sets.h"
#include "set_folders.h"

using namespace zenfold::detail;

// Gives each set under the root to each; ZENFOLD_OK or the root's error.
static int visit_sets(zenfold_set_visitor each, void* context)
{
    std::string root;
    if (int e = find_library_root(root, nullptr); e != ZENFOLD_OK)
        return e;
    for (const std::string& name : subfolders(root, false)) {
        std::vector<std::string> folders = subfolders(root + "/" + name, true);
        std::vector<const char*> encodings;
        for (const std::string& folder : folders)
            encodings.push_back(folder.c_str());
        encodings.push_back(nullptr);
        if (each(context, name.c_str(), encodings.data()) != 0)
            break;
    }
    return ZENFOLD_OK;
}

extern "C" {

int zenfold_sets(zenfold_set_visitor each, void* context)
{
    if (!each)
        return ZENFOLD_ERROR_ARGUMENT;
    return without_exceptions([&] { return visit_sets(each, context); }, int{ZENFOLD_ERROR_MEMORY},
                              int{ZENFOLD_ERROR_MEMORY});
}

} // extern "C"
