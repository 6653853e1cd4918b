// What the library tells without a set: messages, the codesets it knows,
// the encoding guess.
#include <cstring>

#include "codeset_names.h"
#include "encoding_guess.h"
#include "library_state.h"

namespace zenfold {

const char* message(error e)
{
    switch (e) {
    case error::none:
        return "success";
    case error::tables:
        return "the table set cannot be read";
    case error::encoding:
        return "unknown encoding";
    case error::write:
        return "the output cannot be written";
    case error::argument:
        return "invalid argument";
    case error::memory:
        return "out of memory";
    case error::finished:
        return "the input has ended: reset the converter first";
    case error::not_utf8:
        return "code units need a set read as UTF-8";
    case error::table_text:
        return "the table set's definition files are not text in its encoding";
    }
    return "unknown error";
}

std::string guess(std::string_view bytes)
{
    guess_counts counts;
    count_guess_bytes(counts, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    end_guess_input(counts);
    const char* folder = guessed_folder(guess_from(counts));
    return folder ? folder : "";
}

std::vector<std::string> codesets()
{
    std::vector<std::string> names;
    for (const char* const* name = known_codesets; *name; ++name)
        names.emplace_back(*name);
    return names;
}

} // namespace zenfold
