// Temporary files beside their targets, removed by a signal that ends the program.
#include "temp_files.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

static constexpr int USES = 2;
static char pending_temp[USES][PATH_MAX];
static volatile sig_atomic_t temp_pending[USES];

static void remove_pending_and_die(int signal_number)
{
    for (int use = 0; use < USES; ++use)
        if (temp_pending[use])
            unlink(pending_temp[use]);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

static void catch_ending_signals()
{
    static bool caught;
    if (caught)
        return;
    caught = true;
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        std::signal(signal_number, remove_pending_and_die);
}

int make_temp_file(char (&temp)[PATH_MAX], const char* path, temp_use use)
{
    catch_ending_signals();
    const char* base = std::strrchr(path, '/') + 1;
    int n = std::snprintf(temp, sizeof temp, "%.*s.%s.zenfold-XXXXXX", (int)(base - path), path, base);
    if (n < 0 || (std::size_t)n >= sizeof temp) {
        temp[0] = 0;
        errno = ENAMETOOLONG;
        return -1;
    }
    // The ending signals wait while the file is made and its name noted:
    // one that came between would find only the name's template to remove.
    sigset_t ending, before;
    sigemptyset(&ending);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaddset(&ending, signal_number);
    sigprocmask(SIG_BLOCK, &ending, &before);
    int slot = (int)use;
    int fd = mkostemp(temp, O_CLOEXEC);
    int error = errno;
    if (fd >= 0) {
        std::memcpy(pending_temp[slot], temp, (std::size_t)n + 1);
        temp_pending[slot] = 1;
    } else {
        temp[0] = 0;
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return fd;
}

void forget_temp_file(temp_use use) { temp_pending[(int)use] = 0; }

bool keep_owner_and_mode(int fd, const struct stat& st)
{
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
        int ignored = fchown(fd, (uid_t)-1, st.st_gid);
        (void)ignored;
    }
    // The bits last: a change of owner may clear set-user-ID bits.
    return fchmod(fd, st.st_mode & 07777) == 0;
}

void folder_of(const char* path, char (&folder)[PATH_MAX])
{
    std::snprintf(folder, sizeof folder, "%s", path);
    char* slash = std::strrchr(folder, '/');
    if (slash)
        slash[slash == folder ? 1 : 0] = 0; // the root keeps its slash
}

void sync_folder(const char* folder)
{
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}
