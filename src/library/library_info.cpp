// What the library tells without a set: its version, messages, the codesets
// it knows, the encoding guess and the kernels of this build.
#include "codeset_names.h"
#include "encoding.h"
#include "encoding_guess.h"
#include "library_state.h"
#include "stream_convert.h"

using namespace zenfold::detail;

extern "C" {

const char* zenfold_version(void) { return ZENFOLD_VERSION; }

const char* zenfold_strerror(int error)
{
    switch (error) {
    case ZENFOLD_OK:
        return "success";
    case ZENFOLD_ERROR_TABLES:
        return "the table set cannot be read";
    case ZENFOLD_ERROR_ENCODING:
        return "unknown encoding";
    case ZENFOLD_ERROR_WRITE:
        return "the output cannot be written";
    case ZENFOLD_ERROR_ARGUMENT:
        return "invalid argument";
    case ZENFOLD_ERROR_MEMORY:
        return "out of memory";
    case ZENFOLD_ERROR_FINISHED:
        return "the input has ended: reset the converter first";
    case ZENFOLD_ERROR_NOT_UTF8:
        return "code units need a set read as UTF-8";
    case ZENFOLD_ERROR_TABLE_TEXT:
        return "the table set's definition files are not text in its encoding";
    case ZENFOLD_ERROR_NO_SET:
        return "no table set of that name";
    case ZENFOLD_ERROR_SET_ENCODING:
        return "the table set has no tables for the encoding";
    case ZENFOLD_ERROR_INVALID_INPUT:
        return "the input is not text in the encoding";
    case ZENFOLD_ERROR_OUTPUT_FULL:
        return "the output buffer is full";
    case ZENFOLD_ERROR_UNMAPPABLE:
        return "a character the output encoding cannot hold";
    }
    return "unknown error";
}

const char* const* zenfold_codesets(void) { return known_codesets; }

int zenfold_codeset_known(const char* codeset)
{
    encoding enc;
    return codeset && encoding_for_codeset(codeset, enc);
}

const char* zenfold_guess(const void* bytes, size_t n)
{
    if (!bytes && n != 0)
        return nullptr;
    guess_counts counts;
    count_guess_bytes(counts, static_cast<const unsigned char*>(bytes), bytes ? n : 0);
    end_guess_input(counts);
    return guessed_folder(guess_from(counts));
}

const char* const* zenfold_kernels(void)
{
    // Built once, from any thread: the kernels of this build do not change.
    static const struct names {
        const char* list[8] = {};
        names()
        {
            for (int i = 0; i < stream_kernel_count() && i < 7; ++i)
                list[i] = stream_kernel_name(i);
        }
    } kernels;
    return kernels.list;
}

int zenfold_kernel_supported(const char* kernel) { return kernel && *kernel && stream_kernel_usable(kernel); }

} // extern "C"
