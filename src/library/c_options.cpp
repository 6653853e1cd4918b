// The options of the C interface's calls that end in _with: a program
// built against an earlier version gives a smaller struct, whose missing
// fields take their defaults; one built against a later version, a larger
// one, whose fields this version does not know must be left 0.
#include "c_options.h"

#include <cstddef>
#include <cstring>

namespace zenfold::detail {

// Whether the caller's options, of `size` bytes, hold the field at offset
// of field_size bytes.
static bool holds(std::size_t size, std::size_t offset, std::size_t field_size) { return size >= offset + field_size; }

int read_c_options(const zenfold_options* given, set_options& o)
{
    if (!given)
        return ZENFOLD_OK;
    if (given->size < sizeof given->size)
        return ZENFOLD_ERROR_ARGUMENT;
    const auto* bytes = reinterpret_cast<const unsigned char*>(given);
    for (std::size_t i = sizeof(zenfold_options); i < given->size; ++i)
        if (bytes[i] != 0)
            return ZENFOLD_ERROR_ARGUMENT;
    zenfold_options known = {};
    std::memcpy(&known, given, given->size < sizeof known ? given->size : sizeof known);
    if (holds(given->size, offsetof(zenfold_options, codeset), sizeof known.codeset) && known.codeset)
        o.codeset = known.codeset;
    if (holds(given->size, offsetof(zenfold_options, table_lines), sizeof known.table_lines) && known.table_lines)
        o.table_lines = known.table_lines;
    if (holds(given->size, offsetof(zenfold_options, line_ends), sizeof known.line_ends))
        o.line_ends = known.line_ends;
    if (holds(given->size, offsetof(zenfold_options, kernel), sizeof known.kernel) && known.kernel)
        o.kernel = known.kernel;
    if (holds(given->size, offsetof(zenfold_options, invalid), sizeof known.invalid))
        o.invalid = known.invalid;
    if (holds(given->size, offsetof(zenfold_options, replacement_n), sizeof known.replacement_n) &&
        known.replacement) {
        o.default_replacement = false;
        o.replacement.assign(known.replacement, known.replacement_n);
    }
    if (holds(given->size, offsetof(zenfold_options, to), sizeof known.to) && known.to)
        o.to = known.to;
    if (holds(given->size, offsetof(zenfold_options, unmappable), sizeof known.unmappable))
        o.unmappable = known.unmappable;
    if (holds(given->size, offsetof(zenfold_options, fallback_n), sizeof known.fallback_n) && known.fallback) {
        o.default_fallback = false;
        o.fallback.assign(known.fallback, known.fallback_n);
    }
    return ZENFOLD_OK;
}

} // namespace zenfold::detail
