// Temporary files renamed over their targets.
#include "in_place.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

// The temporary file in use, removed by a signal that ends the program.
static char pending_temp[PATH_MAX];
static volatile sig_atomic_t temp_pending;

static void remove_pending_and_die(int signal_number)
{
    if (temp_pending)
        unlink(pending_temp);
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

bool open_in_place(const char* name, in_place_file& file)
{
    file = in_place_file{};
    if (!realpath(name, file.target) || stat(file.target, &file.st) != 0)
        return false;
    if (!S_ISREG(file.st.st_mode)) { // not opened: a FIFO would wait for a writer
        errno = EINVAL;
        return false;
    }
    file.fd = open(file.target, O_RDONLY | O_CLOEXEC);
    if (file.fd >= 0 && fstat(file.fd, &file.st) == 0)
        return true;
    abandon_in_place(file);
    return false;
}

bool create_temp_file(in_place_file& file)
{
    catch_ending_signals();
    const char* slash = std::strrchr(file.target, '/');
    int folder_length = (int)(slash - file.target);
    int n = std::snprintf(file.temp, sizeof file.temp, "%.*s/.%s.zenfold-XXXXXX", folder_length, file.target,
                          slash + 1);
    if (n < 0 || (std::size_t)n >= sizeof file.temp) {
        file.temp[0] = 0;
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(pending_temp, file.temp, (std::size_t)n + 1);
    temp_pending = 1;
    file.temp_fd = mkostemp(file.temp, O_CLOEXEC);
    if (file.temp_fd < 0) {
        temp_pending = 0;
        file.temp[0] = 0;
        return false;
    }
    std::memcpy(pending_temp, file.temp, (std::size_t)n + 1);
    // Owner and group where the user may keep them (the group alone where
    // only that is allowed); the permission bits last, since a change of
    // owner may clear set-user-ID bits.
    if (fchown(file.temp_fd, file.st.st_uid, file.st.st_gid) != 0) {
        int ignored = fchown(file.temp_fd, (uid_t)-1, file.st.st_gid);
        (void)ignored;
    }
    if (fchmod(file.temp_fd, file.st.st_mode & 07777) != 0) {
        int error = errno;
        abandon_in_place(file);
        errno = error;
        return false;
    }
    return true;
}

void abandon_in_place(in_place_file& file)
{
    int error = errno;
    if (file.temp[0])
        unlink(file.temp);
    temp_pending = 0;
    file.temp[0] = 0;
    for (int* fd : {&file.temp_fd, &file.fd})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    errno = error;
}

// The folder of the last rename, whose entries are not yet flushed to disk.
static char unsynced_folder[PATH_MAX];

void sync_renamed_folders()
{
    if (!unsynced_folder[0])
        return;
    int fd = open(unsynced_folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
    unsynced_folder[0] = 0;
}

// Notes the folder of a renamed file, flushing the one before when it is
// another: the files of one folder share one flush of its entries.
static void note_renamed(const char* target)
{
    char folder[PATH_MAX];
    std::snprintf(folder, sizeof folder, "%s", target);
    char* slash = std::strrchr(folder, '/');
    slash[slash == folder ? 1 : 0] = 0; // the root keeps its slash
    if (std::strcmp(folder, unsynced_folder) != 0) {
        sync_renamed_folders();
        std::memcpy(unsynced_folder, folder, sizeof folder);
    }
}

bool finish_in_place(in_place_file& file, bool changed)
{
    if (!changed) {
        abandon_in_place(file);
        return true;
    }
    if (fsync(file.temp_fd) != 0) {
        abandon_in_place(file);
        return false;
    }
    int closed = close(file.temp_fd);
    file.temp_fd = -1;
    if (closed != 0) {
        abandon_in_place(file);
        return false;
    }
    if (rename(file.temp, file.target) != 0) {
        abandon_in_place(file);
        return false;
    }
    temp_pending = 0;
    file.temp[0] = 0;
    note_renamed(file.target);
    abandon_in_place(file);
    return true;
}
