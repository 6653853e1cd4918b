// Reading a set's two files as the library takes them: each opened without
// waiting and refused unless it is a regular file, at least one of them
// there, and their table lines checked to be text in the set's encoding.
#include "table_files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace zenfold::detail {

void tell(std::string* message, const std::string& text)
{
    if (message)
        *message = text;
}

// ZENFOLD_ERROR_TABLES, errno set to number, *message "what: why".
static int refuse_file(int number, const std::string& what, const std::string& why, std::string* message)
{
    tell(message, what + ": " + why);
    errno = number;
    return ZENFOLD_ERROR_TABLES;
}

static int refuse_file(int number, const std::string& what, std::string* message)
{
    return refuse_file(number, what, std::generic_category().message(number), message);
}

// Opens a table file without waiting on it, whatever it is: its descriptor,
// -1 for one that is not there, or -2 with errno set for one that cannot be
// opened or is no regular file (EISDIR for a folder, else EINVAL).
static int open_table_file(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? -1 : -2;
    struct stat st;
    int number = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? 0 : EINVAL;
    if (number == 0)
        return fd;
    close(fd);
    errno = number;
    return -2;
}

int read_set_folder(const std::string& folder, const encoding& enc, const std::string& codeset, int lines,
                    conversion_tables& t, std::string* message)
{
    struct stat st;
    const std::string shown = folder.empty() ? "." : folder;
    if (stat(shown.c_str(), &st) != 0)
        return refuse_file(errno, shown, message);
    if (!S_ISDIR(st.st_mode))
        return refuse_file(ENOTDIR, shown, message);
    const std::string prefix = folder.empty() ? "" : folder + "/";
    const std::string names[2] = {prefix + "zenkaku.def", prefix + "hankaku.def"};
    line_buffer* tables[2] = {t.zenkaku, t.hankaku};
    table_places places[2] = {};
    int found = 0;
    for (int k = 0; k < 2; ++k) {
        int fd = open_table_file(names[k]);
        if (fd == -2) {
            int number = errno;
            return refuse_file(number, names[k], number == EINVAL ? "not a regular file" :
                                                 std::generic_category().message(number), message);
        }
        if (fd == -1)
            continue; // an empty table, if the other file is there
        ++found;
        int failed = read_table(fd, tables[k], enc, lines, &places[k]);
        close(fd);
        if (failed != 0)
            return refuse_file(failed, names[k], message);
    }
    if (found == 0)
        return refuse_file(ENOENT, shown, "holds neither zenkaku.def nor hankaku.def", message);
    return check_set_text(t, lines, places, names, codeset, message);
}

int check_set_text(const conversion_tables& t, int lines, const table_places places[2],
                   const std::string names[2], const std::string& codeset, std::string* message)
{
    const line_buffer* tables[2] = {t.zenkaku, t.hankaku};
    for (int k = 0; k < 2; ++k) {
        int line, position;
        if (!find_invalid_char(tables[k], lines, line, position))
            continue;
        char where[96];
        std::snprintf(where, sizeof where, ": line %d, character %d: byte 0x%02X is not a character in ",
                      places[k].line[line], places[k].column[line] + position,
                      (unsigned)(char_value(tables[k][line].text[position]) & 0xff));
        tell(message, names[k] + where + codeset);
        return ZENFOLD_ERROR_TABLE_TEXT;
    }
    return ZENFOLD_OK;
}

} // namespace zenfold::detail
