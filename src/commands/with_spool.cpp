// Standard input kept in a temporary file for --check.
#include "with_spool.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "messages.h"
#include "text_input.h"

using namespace zenfold::detail;

int spool_standard_input()
{
    const char* folder = std::getenv("TMPDIR");
    folder = folder && *folder ? folder : "/tmp";
    int fd = open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        say({folder, ": cannot create a temporary file for standard input: ", std::strerror(errno)});
        return -1;
    }
    static unsigned char block[INPUT_BUFFER];
    for (;;) {
        ssize_t got = read(STDIN_FILENO, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            say({"-: ", std::strerror(errno)});
            break;
        }
        errno = ENOSPC; // unless a call says otherwise: a short write to a file means it is full
        if (got == 0 && lseek(fd, 0, SEEK_SET) == 0)
            return fd;
        if (got == 0 || write(fd, block, (std::size_t)got) != got) {
            say({folder, ": cannot write a temporary file for standard input: ", std::strerror(errno)});
            break;
        }
    }
    close(fd);
    return -1;
}
