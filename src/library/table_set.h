// Loading a table set: from a folder's two definition files, or from their
// bytes in memory, as the C interface's tables hold it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "library_state.h"

namespace zenfold::detail {

// The set in folder, read by o's codeset and table lines, into out.
// Returns ZENFOLD_OK or an error code (errno set where the system gave the
// reason); *message, if given, is empty on success, else what was refused
// and where. Throws nothing.
int load_set(const std::string& folder, const set_options& o, std::shared_ptr<const set_data>& out,
             std::string* message);

// The same from the two files' bytes.
int set_from_bytes(std::string_view zenkaku, std::string_view hankaku, const set_options& o,
                   std::shared_ptr<const set_data>& out, std::string* message);

} // namespace zenfold::detail
