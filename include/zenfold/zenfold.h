/* libzenfold: rewrites the characters of a text by two conversion tables.
 *
 * A table set is the two definition files, zenkaku.def (what to replace)
 * and hankaku.def (what replaces it), read in one encoding. A converter
 * converts text in that encoding by a set: given in pieces of any size, it
 * writes the bytes of the whole to a sink. Bytes that no table character
 * matches come out as they went in.
 *
 * Every function that can fail returns ZENFOLD_OK (0) or one of the error
 * codes below; where the system gave the reason (a file that cannot be
 * read, a sink's failure), errno holds it too. Any number of sets and
 * converters may exist at once, in any threads: a set is only read once
 * made, and may be shared; a converter is used by one thread at a time.
 */
#ifndef ZENFOLD_H
#define ZENFOLD_H

#include <stddef.h>

#include <zenfold/version.h> /* ZENFOLD_VERSION_MAJOR, _MINOR, _PATCH: this header's version */

#ifdef __cplusplus
extern "C" {
#endif

#if defined(ZENFOLD_BUILDING_LIBRARY)
#define ZENFOLD_API __attribute__((visibility("default")))
#else
#define ZENFOLD_API
#endif

enum zenfold_error {
    ZENFOLD_OK = 0,
    ZENFOLD_ERROR_TABLES = 1,   /* a table folder or file that cannot be read, or a folder with neither
                                   file (errno says why) */
    ZENFOLD_ERROR_ENCODING = 2, /* a codeset name the library does not know */
    ZENFOLD_ERROR_WRITE = 3,    /* the sink failed (errno is the value it returned) */
    ZENFOLD_ERROR_ARGUMENT = 4, /* a null pointer, table lines other than 2 or 3, a kernel not known or not run here */
    ZENFOLD_ERROR_MEMORY = 5,   /* out of memory */
    ZENFOLD_ERROR_FINISHED = 6, /* input after zenfold_finish, before zenfold_reset */
    ZENFOLD_ERROR_NOT_UTF8 = 7, /* code units given to a set not read as UTF-8 */
    ZENFOLD_ERROR_TABLE_TEXT = 8, /* definition files whose table lines are not text in the codeset */
    ZENFOLD_ERROR_NO_SET = 9,      /* no table set of that name, or no sets found (errno ENOENT) */
    ZENFOLD_ERROR_SET_ENCODING = 10, /* a table set with no tables for the codeset's encoding (errno ENOENT) */
    ZENFOLD_ERROR_INVALID_INPUT = 11, /* input that is no text in the codeset, under ZENFOLD_INVALID_STOP */
    ZENFOLD_ERROR_OUTPUT_FULL = 12,   /* the caller's room ran out: call again with more */
    ZENFOLD_ERROR_UNMAPPABLE = 13     /* a character the output codeset cannot hold, under ZENFOLD_UNMAPPABLE_STOP */
};

/* What a converter whose output is in another codeset (options' to) does
 * with a character that codeset cannot hold: ZENFOLD_UNMAPPABLE_STOP writes
 * what came before it and stops with ZENFOLD_ERROR_UNMAPPABLE;
 * ZENFOLD_UNMAPPABLE_REPLACE writes the options' fallback in its place;
 * ZENFOLD_UNMAPPABLE_HTML writes "&#N;", N its code point in decimal. */
enum zenfold_unmappable { ZENFOLD_UNMAPPABLE_STOP = 0, ZENFOLD_UNMAPPABLE_REPLACE = 1, ZENFOLD_UNMAPPABLE_HTML = 2 };

/* What a converter does with input that is no text in its set's codeset
 * (a byte that begins no character, a character cut short, a code that no
 * character takes): ZENFOLD_INVALID_PASS writes it as it is, without
 * looking for it (the default, and the fastest); ZENFOLD_INVALID_STOP
 * writes what came before it and stops with ZENFOLD_ERROR_INVALID_INPUT;
 * ZENFOLD_INVALID_REPLACE writes the replacement in its place. Both look
 * for it by the same reading as the conversion, and count what they find
 * (zenfold_converter_invalid). One invalid sequence is, in UTF-8, the
 * longest start of a character that no byte finishes (at most three
 * bytes: E3 81 before 'A' is one), elsewhere a byte that begins no
 * character, or the whole of a code that no character takes. */
enum zenfold_invalid { ZENFOLD_INVALID_PASS = 0, ZENFOLD_INVALID_STOP = 1, ZENFOLD_INVALID_REPLACE = 2 };

/* The table lines every shipped set is made for: the single, pair and
 * joined lines. 2 leaves the joined pairs out. */
#define ZENFOLD_DEFAULT_TABLE_LINES 3

/* Line ends: kept as they are, or text mode: CR LF read as one line feed,
 * each line feed written as CR LF, two more CR LF closing the output, and
 * a 0x1A that is the input's last byte dropped. */
enum zenfold_line_ends { ZENFOLD_KEEP_LINE_ENDS = 0, ZENFOLD_CRLF = 1 };

/* What a set is read with and a converter works by, for the calls that end
 * in _with. size is the size of the struct as the program was built
 * (ZENFOLD_OPTIONS_INIT sets it): a later version adds fields at the end,
 * and takes those a program built before it does not have as 0. Each
 * field's 0 is its default. A null pointer for the options is every
 * default. */
typedef struct zenfold_options {
    size_t size;         /* sizeof(zenfold_options) */
    const char* codeset; /* a codeset name; null: "UTF-8" */
    int table_lines;     /* 3 or 2; 0: ZENFOLD_DEFAULT_TABLE_LINES */
    int line_ends;       /* ZENFOLD_KEEP_LINE_ENDS (0) or ZENFOLD_CRLF */
    const char* kernel;  /* a name from zenfold_kernels; null or "": the fastest */
    int invalid;         /* ZENFOLD_INVALID_PASS (0), _STOP or _REPLACE */
    const char* replacement; /* _REPLACE: the bytes written for each invalid sequence (none when
                                replacement_n is 0); null: U+FFFD in UTF-8, "?" in other codesets */
    size_t replacement_n;
    const char* to;          /* the codeset of the output; null: the set's. "UTF-8-BOM": UTF-8 with a byte
                                order mark first. The result is the set's conversion in the set's codeset,
                                then written in this one */
    int unmappable;          /* ZENFOLD_UNMAPPABLE_STOP (0), _REPLACE or _HTML */
    const char* fallback;    /* _REPLACE: the bytes written for each, in the output codeset; null: "?" */
    size_t fallback_n;
} zenfold_options;

#define ZENFOLD_OPTIONS_INIT                                                                                           \
    {sizeof(zenfold_options), NULL, 0, ZENFOLD_KEEP_LINE_ENDS, NULL, ZENFOLD_INVALID_PASS, NULL, 0, NULL,              \
     ZENFOLD_UNMAPPABLE_STOP, NULL, 0}

typedef struct zenfold_tables zenfold_tables;
typedef struct zenfold_converter zenfold_converter;

/* Takes the next n bytes of output. Returns 0, or an errno value that stops
 * the conversion with ZENFOLD_ERROR_WRITE (the bytes given stay given). */
typedef int (*zenfold_sink)(void* context, const unsigned char* bytes, size_t n);

/* "0.6.0" */
ZENFOLD_API const char* zenfold_version(void);

/* A line of text for an error code. */
ZENFOLD_API const char* zenfold_strerror(int error);

/* The codeset names the library knows, a null pointer after the last; a
 * name is compared without case, '-' and '_' ("utf8", "Shift_JIS", "eucJP"). */
ZENFOLD_API const char* const* zenfold_codesets(void);

/* Whether the library knows the codeset name. */
ZENFOLD_API int zenfold_codeset_known(const char* codeset);

/* The encoding the bytes are in, as zenfold-with guesses it: "utf-8",
 * "cp932" (Shift_JIS) or "euc-jp"; a null pointer when it cannot tell. */
ZENFOLD_API const char* zenfold_guess(const void* bytes, size_t n);

/* Reads the set in folder (zenkaku.def and hankaku.def; one of them may be
 * missing, an empty table, but not both: ZENFOLD_ERROR_TABLES, errno
 * ENOENT), decoded in codeset, its first table_lines lines: 3 with the
 * joined pairs (ZENFOLD_DEFAULT_TABLE_LINES), or 2. A table file that is
 * not a regular file is refused at once, never waited on (errno EISDIR for
 * a folder, else EINVAL). Table lines that are not text in codeset give
 * ZENFOLD_ERROR_TABLE_TEXT. */
ZENFOLD_API int zenfold_tables_load(const char* folder, const char* codeset, int table_lines, zenfold_tables** out);

/* The same from the two files' bytes in memory. */
ZENFOLD_API int zenfold_tables_from_bytes(const void* zenkaku, size_t zenkaku_n, const void* hankaku, size_t hankaku_n,
                                          const char* codeset, int table_lines, zenfold_tables** out);

/* The same two, which also write a line of text for a message into
 * message, at most message_n bytes with its terminating 0 (cut to fit):
 * empty on success, else what was refused and where, such as
 * ".../hankaku.def: line 1, character 3: byte 0xFF is not a character in
 * UTF-8" or ".../zenkaku.def: not a regular file". message may be null
 * when message_n is 0. */
ZENFOLD_API int zenfold_tables_load_explained(const char* folder, const char* codeset, int table_lines,
                                              zenfold_tables** out, char* message, size_t message_n);
ZENFOLD_API int zenfold_tables_from_bytes_explained(const void* zenkaku, size_t zenkaku_n, const void* hankaku,
                                                    size_t hankaku_n, const char* codeset, int table_lines,
                                                    zenfold_tables** out, char* message, size_t message_n);

/* The same four by options (the codeset and table lines are read): the set
 * in folder, or from the two files' bytes, with its message as
 * zenfold_tables_load_explained writes it. Fields a program gives past
 * those this version knows must be 0 (ZENFOLD_ERROR_ARGUMENT otherwise). */
ZENFOLD_API int zenfold_tables_load_with(const char* folder, const zenfold_options* options, zenfold_tables** out,
                                         char* message, size_t message_n);
ZENFOLD_API int zenfold_tables_from_bytes_with(const void* zenkaku, size_t zenkaku_n, const void* hankaku,
                                               size_t hankaku_n, const zenfold_options* options,
                                               zenfold_tables** out, char* message, size_t message_n);

/* The set called name, as zenfold-with finds it: in the folder that the
 * environment variable ZENFOLD_TABLES names when it is set, else among the
 * sets installed with the library (share/zenfold/tables beside its lib/
 * folder, found from the library's own file wherever the installation was
 * moved; else where the library was built to install them). A set holds a
 * folder for each encoding ("utf-8", "cp932", "euc-jp", ...): the one of
 * codeset ("UTF-8", "Shift_JIS", "eucJP", ...) is read, as
 * zenfold_tables_load reads a folder, its three table lines. A name with a
 * '/' is a folder: a set's, or one holding zenkaku.def itself, read in any
 * codeset. ZENFOLD_ERROR_NO_SET when there is no set of that name (or no
 * sets at all), ZENFOLD_ERROR_SET_ENCODING when the set has no folder for
 * the codeset's encoding, ZENFOLD_ERROR_TABLES (errno ENOENT) for a folder
 * given by path that is missing or holds no set, ZENFOLD_ERROR_ENCODING for
 * a codeset the library does not know; or what zenfold_tables_load gives. */
ZENFOLD_API int zenfold_tables_open(const char* name, const char* codeset, zenfold_tables** out);

/* The same by options (the codeset and table lines are read), with its
 * message as zenfold_tables_load_explained writes it, such as "set
 * \"kana\" has no tables for encoding GBK; make them with zenfold-tables -e
 * gbk" or "unknown set \"x\"; the sets in /usr/share/zenfold/tables are:
 * all alpha ...". */
ZENFOLD_API int zenfold_tables_open_with(const char* name, const zenfold_options* options, zenfold_tables** out,
                                         char* message, size_t message_n);

/* Called by zenfold_sets for each set, with its name and its encoding
 * folders ("cp932", "euc-jp", "utf-8": sorted, a null pointer after the
 * last), both valid for the call only. Returns 0 to go on; any other value
 * ends the list early. */
typedef int (*zenfold_set_visitor)(void* context, const char* name, const char* const* encodings);

/* Lists the sets zenfold_tables_open finds by name, sorted by name:
 * ZENFOLD_OK (whether or not the visitor ended it early), or
 * ZENFOLD_ERROR_NO_SET when no folder of sets is found. */
ZENFOLD_API int zenfold_sets(zenfold_set_visitor each, void* context);

/* Frees a set; converters made from it keep it until they are freed. */
ZENFOLD_API void zenfold_tables_free(zenfold_tables* tables);

/* A converter by tables. kernel is null or "" for the fastest this
 * processor runs, else a name from zenfold_kernels (for tests and
 * measurements; the output is the same). */
ZENFOLD_API int zenfold_converter_new(const zenfold_tables* tables, int line_ends, const char* kernel,
                                      zenfold_converter** out);
/* The same by options (the line ends and kernel are read). */
ZENFOLD_API int zenfold_converter_new_with(const zenfold_tables* tables, const zenfold_options* options,
                                           zenfold_converter** out);
ZENFOLD_API void zenfold_converter_free(zenfold_converter* converter);

/* Converts the next n bytes of the input, split anywhere, writing what is
 * ready to sink; the rest waits for the next piece or zenfold_finish. */
ZENFOLD_API int zenfold_convert(zenfold_converter* converter, const void* piece, size_t n, zenfold_sink sink,
                                void* context);

/* Ends the input: writes what waited, and in text mode the closing line
 * ends. The converter then takes a new input after zenfold_reset. */
ZENFOLD_API int zenfold_finish(zenfold_converter* converter, zenfold_sink sink, void* context);

/* Makes the converter start a new input, whatever the old one left. */
ZENFOLD_API void zenfold_reset(zenfold_converter* converter);

/* Converts from the caller's input into the caller's buffer, as iconv(3)
 * does: takes bytes from *in (*in_left of them) and writes to *out (room
 * for *out_left), advancing both pointers and lessening both counts by
 * what it took and wrote. last: whether the input ends with these bytes.
 * Returns ZENFOLD_OK when it took all the input given and wrote all that
 * is ready (with last, the whole output: the converter then takes a new
 * input after zenfold_reset); ZENFOLD_ERROR_OUTPUT_FULL when the room ran
 * out first: call again with room, and the input not taken (what is left
 * in *in), for the rest. A converter may take input whose output it has
 * not yet written (at most that of 64 KiB of input); it writes it first on
 * the next call, taking no more input until it has. No byte is lost or
 * written twice, whatever the rooms and pieces. An error of the conversion
 * (ZENFOLD_ERROR_INVALID_INPUT under ZENFOLD_INVALID_STOP) comes after the
 * output before it: OUTPUT_FULL while that has no room, the error from the
 * call that writes its last byte; the piece it was found in counts as
 * taken, and each later call returns it again until zenfold_reset. Input
 * after the last is ZENFOLD_ERROR_FINISHED, none of it taken. Not to be
 * mixed with zenfold_convert and zenfold_finish within one input. */
ZENFOLD_API int zenfold_convert_buffer(zenfold_converter* converter, const char** in, size_t* in_left, char** out,
                                       size_t* out_left, int last);

/* The room the whole input [in, in + n) needs, as a new input (the
 * converter is reset before and after): into *out_n; with an error of the
 * conversion, the room of the output before it. */
ZENFOLD_API int zenfold_convert_measure(zenfold_converter* converter, const void* in, size_t n, size_t* out_n);

/* Converts the whole input [in, in + n) into a new buffer (malloc'd, its
 * length in *out_n, and a 0 byte after it, for the caller to free). An
 * output larger than the memory left is ZENFOLD_ERROR_MEMORY. Measured
 * first, then converted into a buffer of its size: the memory taken is
 * little more than the result's. */
ZENFOLD_API int zenfold_convert_all(zenfold_converter* converter, const void* in, size_t n, char** out, size_t* out_n);

/* What the converter found of invalid input since its input began (its
 * last reset), under ZENFOLD_INVALID_STOP or _REPLACE (under _PASS it does
 * not look: all 0): how many invalid sequences, and where the first began
 * (the one it stopped at, under _STOP): its byte offset in the input and
 * its line (1 for the first; a line ends with a line feed). Each pointer
 * may be null; with no invalid sequence, all are 0. */
ZENFOLD_API int zenfold_converter_invalid(const zenfold_converter* converter, unsigned long long* count,
                                          unsigned long long* first_offset, unsigned long long* first_line);

/* What the converter found of characters its output codeset cannot hold
 * since its input began: how many, and the first (the one it stopped at,
 * under ZENFOLD_UNMAPPABLE_STOP): its code point, and its line (1 for the
 * first) and column (1 for a line's first character) in the converted
 * text. Each pointer may be null; with none, all are 0. */
ZENFOLD_API int zenfold_converter_unmappable(const zenfold_converter* converter, unsigned long long* count,
                                             unsigned long* code_point, unsigned long long* line,
                                             unsigned long long* column);

/* Text as code units: a Python str's forms (PEP 393), width 1 (Latin-1),
 * 2 (UCS-2) or 4 (UCS-4), each unit one code point. Converted by a UTF-8
 * set (others give ZENFOLD_ERROR_NOT_UTF8), line ends as they are: the
 * result is that of the text's UTF-8 bytes converted with line ends kept
 * (lone surrogates and every character outside the set pass unchanged).
 * Two steps, so that the caller can make the result's storage first:
 * zenfold_units_measure gives the result's length in code points and, in
 * *out_max, the least of 0x7F, 0xFF, 0xFFFF and 0x10FFFF that is at
 * least its greatest code point (what PyUnicode_New takes);
 * zenfold_units_convert writes it as units of out_width into out, room
 * for out_n units. A room or width that does not fit the result gives
 * ZENFOLD_ERROR_ARGUMENT, nothing written past out_n units. Neither
 * allocates; both only read the set, so any number of threads may call
 * them on one set at once. */
ZENFOLD_API int zenfold_units_measure(const zenfold_tables* tables, int width, const void* units, size_t n,
                                      size_t* out_n, unsigned long* out_max);
ZENFOLD_API int zenfold_units_convert(const zenfold_tables* tables, int width, const void* units, size_t n,
                                      int out_width, void* out, size_t out_n);

/* One step, where the caller can tell room enough: a set that never makes
 * a character two (zenfold_units_bounds: *grows is 0) makes a result no
 * longer than the text; any set's result is no longer than *room of
 * zenfold_units_room (the text's length and its units between the least
 * and the greatest character that becomes two, one look at each unit,
 * far quicker than measuring), of code points no greater than the text's
 * and *most. zenfold_units_convert_into writes it into out, room for
 * `room` units of out_width, and sets *out_n and *out_max as
 * zenfold_units_measure would; ZENFOLD_ERROR_ARGUMENT where the room or
 * width does not fit, nothing written past `room` units. */
ZENFOLD_API int zenfold_units_bounds(const zenfold_tables* tables, int* grows, unsigned long* most);
ZENFOLD_API int zenfold_units_room(const zenfold_tables* tables, int width, const void* units, size_t n,
                                   size_t* room);
ZENFOLD_API int zenfold_units_convert_into(const zenfold_tables* tables, int width, const void* units, size_t n,
                                           int out_width, void* out, size_t room, size_t* out_n,
                                           unsigned long* out_max);

/* The vector kernels of this build, the fastest first, then "scalar", and
 * a null pointer; and whether this processor runs one. */
ZENFOLD_API const char* const* zenfold_kernels(void);
ZENFOLD_API int zenfold_kernel_supported(const char* kernel);

#ifdef __cplusplus
}
#endif

#endif
