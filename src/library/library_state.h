// What the library's handles hold: a loaded set, and a converter with its
// input, output and the text that waits for the next piece.
#pragma once

#include <cxxabi.h>
#include <memory>
#include <new>
#include <string>
#include <zenfold/zenfold.hpp>

#include "convert_text.h"
#include "encoding.h"
#include "tables.h"
#include "text_input.h"
#include "text_output.h"
#include "unit_convert.h"

namespace zenfold {

struct set_data {
    std::shared_ptr<const conversion_tables> tables; // indexed: only read from now on
    encoding enc;
    std::unique_ptr<unit_tables> units; // a UTF-8 set's code-unit form, or null
};

// A set's data from its indexed tables.
std::shared_ptr<const set_data> make_set_data(std::shared_ptr<const conversion_tables> tables, const encoding& enc);

struct converter_state {
    std::shared_ptr<const set_data> set;
    text_converter conversion;
    text_input in;            // from memory, a piece at a time
    text_output out;          // to the caller's sink, through deliver
    std::string line_rest;    // line loop: the input after the last line feed given
    bool finished = false;
    const converter::sink* to = nullptr; // the sink of the call under way
};

// What f returns, or for an exception out of f, out_of_memory (for
// std::bad_alloc) or otherwise: for calls whose exceptions must go no
// further. A thread's cancellation, which unwinds as an exception, goes on.
template <typename F, typename R> R without_exceptions(F f, R out_of_memory, R otherwise)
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

} // namespace zenfold
