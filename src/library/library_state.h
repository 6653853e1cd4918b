// What the C interface's handles hold: a loaded set, and a converter with
// its input, output and the text that waits for the next piece.
#pragma once

#include <cxxabi.h>
#include <memory>
#include <new>
#include <string>
#include <zenfold/zenfold.h>

#include "convert_text.h"
#include "encoding.h"
#include "piece_convert.h"
#include "tables.h"
#include "transcode.h"
#include "text_output.h"
#include "unit_convert.h"

namespace zenfold::detail {

// What zenfold_convert_buffer keeps of an input between calls: the output
// of input it took that found no room, written first on the next call,
// and an error the conversion gave behind it. The room of the call under
// way is here too, for the sink that writes into it.
struct held_output {
    std::string bytes;         // its capacity kept from one input to the next
    std::size_t written = 0;   // how much of bytes the caller has been given
    int error = 0;             // ZENFOLD_OK, or the error that ended the input
    bool out_of_memory = false; // bytes could not grow
    char* room = nullptr;
    std::size_t room_left = 0;
};

struct set_data {
    std::shared_ptr<const conversion_tables> tables; // indexed: only read from now on
    encoding enc;
    std::string codeset; // the name it was read by
    std::unique_ptr<unit_tables> units; // a UTF-8 set's code-unit form, or null
};

} // namespace zenfold::detail

// The handles of zenfold.h, which name them in the global namespace.
struct zenfold_tables {
    std::shared_ptr<const zenfold::detail::set_data> data;
};

struct zenfold_converter {
    std::shared_ptr<const zenfold::detail::set_data> set;
    zenfold::detail::text_converter conversion;
    zenfold::detail::piece_conversion pieces; // the input, from memory a piece at a time
    zenfold::detail::text_output out; // to the caller's sink, through deliver
    bool finished = false;
    zenfold_sink sink = nullptr; // the sink of the call under way, and its context
    void* context = nullptr;
    zenfold::detail::held_output held; // zenfold_convert_buffer's
    // The output's change of encoding, or null: between the conversion's
    // output and the sink; unmappable: it stopped at a character the
    // output encoding cannot hold.
    std::unique_ptr<zenfold::detail::transcoder, void (*)(zenfold::detail::transcoder*)> transcoding{
        nullptr, zenfold::detail::free_transcoder};
    bool unmappable = false;
    int sink_failure = 0; // what the sink last returned that was not 0
};

namespace zenfold::detail {

// What the library reads of zenfold_options, every field given a value.
struct set_options {
    std::string codeset = "UTF-8";
    int table_lines = ZENFOLD_DEFAULT_TABLE_LINES;
    int line_ends = ZENFOLD_KEEP_LINE_ENDS;
    std::string kernel; // empty: the fastest this processor runs
    int invalid = ZENFOLD_INVALID_PASS;
    bool default_replacement = true; // U+FFFD in UTF-8, else "?"
    std::string replacement;         // the caller's, where default_replacement is false
    std::string to;                  // the output's codeset; empty: the set's
    int unmappable = ZENFOLD_UNMAPPABLE_STOP;
    bool default_fallback = true;    // "?"
    std::string fallback;            // the caller's, where default_fallback is false
};

// What f returns, or for an exception out of f, out_of_memory (for
// std::bad_alloc) or otherwise: for calls whose exceptions must go no
// further. A thread's cancellation, which unwinds as an exception, goes on
// (its handler binds a reference to no object, which UBSan would take for
// a fault).
template <typename F, typename R>
#ifdef __GLIBCXX__
__attribute__((no_sanitize("null")))
#endif
R without_exceptions(F f, R out_of_memory, R otherwise)
{
    try {
        return f();
    }
#ifdef __GLIBCXX__
    catch (abi::__forced_unwind&) {
        throw;
    }
#endif
    catch (const std::bad_alloc&) {
        return out_of_memory;
    } catch (...) {
        return otherwise;
    }
}

} // namespace zenfold::detail
