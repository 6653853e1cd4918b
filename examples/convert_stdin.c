/* convert_stdin SET [CODESET]: converts standard input to standard output
 * by the table set SET, read in CODESET (UTF-8 if none), keeping line ends
 * and every byte that no table character matches. SET is the name of an
 * installed set ("all", as zenfold-with takes it), or a folder given with a
 * '/': one holding zenkaku.def and hankaku.def, or a set's. */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <zenfold/zenfold.h>

/* The sink: writes each piece of output to standard output. */
static int write_out(void* context, const unsigned char* bytes, size_t n)
{
    (void)context;
    while (n > 0) {
        ssize_t written = write(STDOUT_FILENO, bytes, n);
        if (written < 0 && errno != EINTR)
            return errno;
        if (written > 0) {
            bytes += written;
            n -= (size_t)written;
        }
    }
    return 0;
}

/* Says what failed; errno holds the system's reason for a folder or file
 * that cannot be read and for a write that failed. */
static int fail(const char* what, int error)
{
    if (error == ZENFOLD_ERROR_TABLES || error == ZENFOLD_ERROR_WRITE)
        fprintf(stderr, "convert_stdin: %s: %s: %s\n", what, zenfold_strerror(error), strerror(errno));
    else
        fprintf(stderr, "convert_stdin: %s: %s\n", what, zenfold_strerror(error));
    return 1;
}

int main(int argc, char** argv)
{
    static unsigned char piece[64 * 1024];
    zenfold_options options = ZENFOLD_OPTIONS_INIT;
    char message[4096];
    zenfold_tables* tables;
    zenfold_converter* converter;
    int error;

    if (argc < 2 || argc > 3) {
        fputs("usage: convert_stdin SET [CODESET]\n", stderr);
        return 1;
    }
    options.codeset = argc == 3 ? argv[2] : "UTF-8";
    error = zenfold_tables_open_with(argv[1], &options, &tables, message, sizeof message);
    if (error != ZENFOLD_OK) {
        fprintf(stderr, "convert_stdin: %s: %s\n", argv[1], message);
        return 1;
    }
    error = zenfold_converter_new(tables, ZENFOLD_KEEP_LINE_ENDS, NULL, &converter);
    zenfold_tables_free(tables); /* the converter keeps the set */
    if (error != ZENFOLD_OK)
        return fail("converter", error);

    for (;;) {
        ssize_t n = read(STDIN_FILENO, piece, sizeof piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            perror("convert_stdin: standard input");
            zenfold_converter_free(converter);
            return 1;
        }
        if (n == 0)
            break;
        error = zenfold_convert(converter, piece, (size_t)n, write_out, NULL);
        if (error != ZENFOLD_OK)
            break;
    }
    if (error == ZENFOLD_OK)
        error = zenfold_finish(converter, write_out, NULL);
    if (error != ZENFOLD_OK)
        return fail("standard output", error); /* before free, which may change errno */
    zenfold_converter_free(converter);
    return 0;
}
