// Rewrites in place: temporary files renamed over their targets, and the backups kept first.
#include "in_place.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

#include "temp_files.h"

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

void target_folder(const in_place_file& file, char (&folder)[PATH_MAX]) { folder_of(file.target, folder); }

bool create_temp_file(in_place_file& file)
{
    file.temp_fd = make_temp_file(file.temp, file.target, temp_use::new_text);
    if (file.temp_fd < 0)
        return false;
    if (!keep_owner_and_mode(file.temp_fd, file.st)) {
        int error = errno;
        abandon_in_place(file);
        errno = error;
        return false;
    }
    return true;
}

// Writes into file.backup the backup's name for suffix. Returns false with
// errno set when it is too long.
static bool name_backup(in_place_file& file, const char* suffix)
{
    const char* base = std::strrchr(file.target, '/') + 1; // the target's name is absolute
    std::size_t n = 0;
    auto add = [&](const char* part, std::size_t length) {
        if (n + length < sizeof file.backup)
            std::memcpy(file.backup + n, part, length);
        n += length;
    };
    add(file.target, (std::size_t)(base - file.target)); // the folder, its slash included
    if (!std::strchr(suffix, '*')) {
        add(base, std::strlen(base));
        add(suffix, std::strlen(suffix));
    } else {
        for (const char* c = suffix; *c; ++c)
            *c == '*' ? add(base, std::strlen(base)) : add(c, 1);
    }
    if (n >= sizeof file.backup) {
        file.backup[0] = 0;
        errno = ENAMETOOLONG;
        return false;
    }
    file.backup[n] = 0;
    return true;
}

// Copies the bytes of original, from its start, to fd. Returns false with errno set.
static bool copy_bytes(int original, int fd)
{
    static unsigned char block[64 * 1024];
    for (off_t at = 0;;) {
        ssize_t got = pread(original, block, sizeof block, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        for (ssize_t done = 0; done < got;) {
            ssize_t wrote = write(fd, block + done, (std::size_t)(got - done));
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0) {
                errno = wrote < 0 ? errno : EIO;
                return false;
            }
            done += wrote;
        }
        at += got;
    }
}

// The backup as a copy: a temporary file beside the backup's name, filled,
// given the target's owner, bits and times, flushed and renamed to it.
static bool copy_to_backup(in_place_file& file, int original)
{
    char temp[PATH_MAX];
    int fd = make_temp_file(temp, file.backup, temp_use::backup_copy);
    if (fd < 0)
        return false;
    const struct timespec times[2] = {file.st.st_atim, file.st.st_mtim};
    bool copied = copy_bytes(original, fd) && keep_owner_and_mode(fd, file.st) && futimens(fd, times) == 0
                  && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && copied) {
        copied = false;
        error = errno;
    }
    if (copied && rename(temp, file.backup) != 0) {
        copied = false;
        error = errno;
    }
    if (!copied)
        unlink(temp);
    forget_temp_file(temp_use::backup_copy);
    errno = error;
    return copied;
}

// The backup is a hard link to the target, made while the target is still
// the original: one step, which keeps the bytes, bits, times and owner as
// they are without reading them. An older backup of that name is removed
// first; until the link is made the original is only the target, which is
// untouched till the new text is renamed over it. Where links cannot be
// made (another file system, one without hard links, too many links) the
// backup is a copy instead.
bool back_up_target(in_place_file& file, const char* suffix, int original)
{
    if (!name_backup(file, suffix))
        return false;
    bool linked = link(file.target, file.backup) == 0;
    if (!linked && errno == EEXIST) {
        struct stat st;
        if (lstat(file.backup, &st) == 0 && st.st_dev == file.st.st_dev && st.st_ino == file.st.st_ino)
            linked = true; // the backup's name is the original's already
        else
            linked = unlink(file.backup) == 0 && link(file.target, file.backup) == 0;
    }
    if (linked) {
        // Reading the text may have moved the access time on.
        struct timespec times[2] = {file.st.st_atim, file.st.st_mtim};
        times[1].tv_nsec = UTIME_OMIT;
        int ignored = futimens(original, times);
        (void)ignored;
        if (fsync(original) != 0)
            return false;
    } else if (errno != EXDEV && errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP) {
        return false;
    } else if (!copy_to_backup(file, original)) {
        return false;
    }
    char folder[PATH_MAX];
    folder_of(file.backup, folder);
    sync_folder(folder);
    return true;
}

void abandon_in_place(in_place_file& file)
{
    int error = errno;
    if (file.temp[0])
        unlink(file.temp);
    forget_temp_file(temp_use::new_text);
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
    sync_folder(unsynced_folder);
    unsynced_folder[0] = 0;
}

// Notes the folder of a renamed file, flushing the one before when it is
// another: the files of one folder share one flush of its entries.
static void note_renamed(const char* target)
{
    char folder[PATH_MAX];
    folder_of(target, folder);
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
    forget_temp_file(temp_use::new_text);
    file.temp[0] = 0;
    note_renamed(file.target);
    abandon_in_place(file);
    return true;
}
