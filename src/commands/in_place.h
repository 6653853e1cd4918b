// Rewriting a file in place: the new text goes to a temporary file in the
// same folder, which is flushed to disk and renamed over the file, so that
// the file is at every moment either as it was or wholly rewritten; before
// the rename, a backup may keep the file's original bytes under another name.
#pragma once

#include <climits>
#include <sys/stat.h>

struct in_place_file {
    char target[PATH_MAX] = {}; // the file itself, symbolic links followed
    char temp[PATH_MAX] = {};   // the temporary file, while there is one
    char backup[PATH_MAX] = {}; // the backup's name, once back_up_target has chosen it
    int fd = -1;                // the target, open for reading
    int temp_fd = -1;
    struct stat st = {};        // the target's, as it was opened
};

// Opens the file that name leads to for reading. Returns false with errno
// set when it cannot, or is no regular file (EINVAL, and it is not opened).
bool open_in_place(const char* name, in_place_file& file);

// Creates the temporary file beside the target, with the target's
// permission bits, and its owner and group where they may be kept.
// Returns false with errno set.
bool create_temp_file(in_place_file& file);

// Writes into folder (as much of the text as fits) the folder of the
// target, where the temporary file goes.
void target_folder(const in_place_file& file, char (&folder)[PATH_MAX]);

// Keeps the target's bytes as the backup named by suffix, the way sed -i
// names it: the target's name with suffix added, or, when suffix holds a
// '*', suffix with each '*' replaced by the target's name; either way in
// the target's folder (a suffix with a '/' names a folder there, which
// must exist). A backup of that name is replaced. The backup has the
// target's bytes, permission bits and times, and its owner and group where
// they may be kept, and is flushed to disk on return. original is the
// target, open for reading. Returns false with errno set (file.backup then
// names the backup, if it came as far as a name).
bool back_up_target(in_place_file& file, const char* suffix, int original);

// Ends the rewrite: with changed, flushes the temporary file to disk and
// renames it over the target; else removes it, leaving the target as it
// was. Closes both. Returns false with errno set when that fails (the
// temporary file is then removed too).
bool finish_in_place(in_place_file& file, bool changed);

// Flushes to disk the entries of the folder of the last renamed file, which
// finish_in_place leaves for when the next file is in another folder or
// the run ends. (A file is whole either way; this makes the rename last.)
void sync_renamed_folders();

// Removes the temporary file, if any, and closes both.
void abandon_in_place(in_place_file& file);
