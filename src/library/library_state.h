// What the library's handles hold: a loaded set, and a converter with its
// input, output and the text that waits for the next piece.
#pragma once

#include <memory>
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

} // namespace zenfold
