// Temporary files made beside a path, removed should a signal end the
// program while they are in use, and what the in-place files share about
// folders and file attributes.
#pragma once

#include <climits>
#include <sys/stat.h>

// The temporary files that may be in use at once.
enum class temp_use { new_text, backup_copy };

// Creates the temporary file "DIR/.NAME.zenfold-XXXXXX" for path "DIR/NAME"
// (which has a '/'), its name written into temp, in use as use until
// forget_temp_file. Returns its descriptor, or -1 with errno set and temp
// empty.
int make_temp_file(char (&temp)[PATH_MAX], const char* path, temp_use use);

// The temporary file of use is renamed or removed: a signal leaves it be.
void forget_temp_file(temp_use use);

// Gives fd the owner and group of st where the user may keep them (the
// group alone where only that is allowed), then its permission bits.
// Returns false with errno set when the bits cannot be set.
bool keep_owner_and_mode(int fd, const struct stat& st);

// Writes into folder the folder of path, which has a '/' ("/" for "/NAME").
void folder_of(const char* path, char (&folder)[PATH_MAX]);

// Flushes the folder's entries to disk, as far as it can.
void sync_folder(const char* folder);
