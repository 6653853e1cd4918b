// Text from one encoding into another, a block at a time, by way of the
// characters: UTF-8, Shift_JIS (as CP932) and EUC-JP by tables of our own
// made from the C library's iconv, ASCII runs copied as they are; the other
// codesets the library knows by the C library's iconv(3).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "char_map.h"
#include "transcode_types.h"

namespace zenfold::detail {

// Where the transcoding stands: its two encodings, what waits, what it has
// found. Owned by the caller; large tables it uses are shared constants.
struct transcoder;

struct transcode_options {
    std::string from;                  // a codeset name the library knows (encoding_for_codeset)
    std::string to;                    // the same, or "UTF-8-BOM": UTF-8 with a byte order mark first
    unmappable_action unmappable = unmappable_action::stop;
    std::string replacement = "?";     // under replace, in the output encoding
    bool vectors = true;               // the vector steps where the processor has them (off: tests' model)
    // A byte that is no character in the input ends the text before it
    // (transcode_end::invalid), rather than being written as it is.
    bool stop_at_invalid = false;
    // CP932 or EUC-JP (as map says) into UTF-8, or UTF-8 into CP932 or
    // EUC-JP, with each character converted by map on the way; null for
    // none. A character the map makes two counts as two for the line and
    // column of an unmappable one, as in the converted text.
    std::shared_ptr<const char_map> map = nullptr;
};

// A new transcoder, or null (errno EINVAL) for a codeset it does not know,
// or a pair it cannot transcode (with a map: any but CP932 or EUC-JP, as
// the map's, into UTF-8, and UTF-8 into CP932 or EUC-JP). Throws std::bad_alloc.
transcoder* new_transcoder(const transcode_options& o);
void free_transcoder(transcoder* t);

// Starts a new text: nothing waits, nothing is found, a BOM is due again.
void restart_transcoder(transcoder& t);

// Transcodes the next n bytes of the text (more: whether more follow), each
// block of output to sink; all of it by the time it returns, but for a
// character cut at the end, which waits for the next bytes (at the text's
// end it is written as its bytes are). A UTF-8 input's byte order mark at
// the very start is dropped where the output is not UTF-8, or is
// UTF-8-BOM, whose mark is written by the text's first call, an empty
// text's too. Bytes that are no character in the input encoding are written
// as they are (each one column). The same characters that two standards
// give different code points (the seven of Shift_JIS and EUC-JP: 〜 and ～,
// ‖ and ∥, − and －, ¢ and ￠, £ and ￡, ¬ and ￢, — and ―) become the output
// encoding's form of that character where it has no other. Under stop,
// returns transcode_end::unmappable at the first character the output
// cannot hold, what came before it written; nothing more is taken until a
// restart; with stop_at_invalid, returns transcode_end::invalid the same
// way at the first byte that is no character. When the sink fails, returns
// transcode_end::write_failed (errno its value): the block it refused is
// lost, and the text should begin again.
transcode_end transcode(transcoder& t, const unsigned char* in, std::size_t n, bool more, transcode_sink sink,
                        void* context);

// What was found since the text began.
const unmappable_found& transcoder_unmappable(const transcoder& t);
// Where stop_at_invalid stopped the text.
const invalid_place& transcoder_invalid(const transcoder& t);

} // namespace zenfold::detail
