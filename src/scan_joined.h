// Joined pairs in the stream scans: a character that begins one is left to
// the character scans, which decode it and the character after it.
#pragma once

#include "encoding.h"

// The entries of the joined pairs' codes, each taking the bytes of both
// characters. Returns false when a replacement cannot be encoded.
bool prepare_joined_entries(const encoding& enc, bool crlf);

// Makes the mark of every character that begins a joined pair one that the
// block kernels leave to the character scans (mark value 0), in the tables
// built so far: byte_entry and the byte scan's marks, and the pair scan's
// marks once they are built.
void leave_joined_firsts(const encoding& enc);
