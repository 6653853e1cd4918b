// What a transcoder holds, and the steps its loop (transcode_run.cpp)
// shares with the calls of transcode.h (transcode.cpp): the staging buffer
// and what goes into it besides converted characters
// (transcode_state.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ascii_span.h"
#include "encoding.h"
#include "line_count.h"
#include "transcode_types.h"
#include "transcode_iconv.h"
#include "transcode_vectors.h"

namespace zenfold::detail {

enum class codec_kind { utf8, cp932, euc_jp, iconv };

inline constexpr std::size_t STAGING_SIZE = 64 * 1024;
// Room the loop keeps free for one character: its bytes, with what an iconv
// converter held back before it (16 at most), or "&#1114111;".
inline constexpr std::size_t CHAR_ROOM = 2 * MAX_CHAR_BYTES;

struct transcoder;

// Converts the n bytes at in, at_end when no more follow them: returns how
// many it took; fewer than n where it waits for the rest of a character
// (fewer than MAX_CHAR_BYTES left), stops at a character the output cannot
// hold (stopped) or the sink fails (write_error).
using transcode_loop = std::size_t (*)(transcoder& t, const unsigned char* in, std::size_t n, bool at_end);

struct transcoder {
    codec_kind from = codec_kind::utf8;
    codec_kind to = codec_kind::utf8;
    bool bom_out = false;  // UTF-8-BOM
    bool drop_bom = false; // a UTF-8 input's BOM is dropped
    unmappable_action action = unmappable_action::stop;
    std::string replacement;
    iconv_t decoder = NO_ICONV;
    iconv_t encoder = NO_ICONV;
    ascii_span_count span = nullptr;
    transcode_loop loop = nullptr;
    std::shared_ptr<const char_map> map; // each character converted on the way, where not null
    // The vector step of the pair, where the processor has one.
    to_utf8_step to_utf8_vector = nullptr;
    utf8_to_cp932_step to_cp932_vector = nullptr;
    // With a map and to_cp932_vector: each code point's result in CP932 for
    // it (cp932_bytes_of).
    std::vector<std::uint32_t> cp932_mapped;

    std::unique_ptr<unsigned char[]> staging;
    std::size_t used = 0;
    // The first bytes of a character cut at the end of the bytes given.
    unsigned char pending[MAX_CHAR_BYTES] = {};
    std::size_t pending_n = 0;
    bool begun = false;   // the text's first bytes are in (and the BOM out)
    bool bom_due = false; // drop_bom, and the text's first character not yet seen
    bool stopped = false; // at an unmappable character, under stop
    // With stop_at_invalid: the loop met a byte that is no character (it
    // returns where it begins); the bytes and line feeds given before this
    // call, and where it stopped.
    bool stop_invalid = false;
    bool invalid_stopped = false;
    line_feed_count count_feeds = nullptr;
    std::uint64_t given = 0;
    std::uint64_t given_lines = 0;
    invalid_place invalid;
    int write_error = 0;
    unmappable_found found;
    // Where the last character taken stands: its line, and its column (0
    // before a line's first). Kept while nothing unmappable is found.
    std::uint64_t line = 1;
    std::uint64_t column = 0;
    transcode_sink sink = nullptr;
    void* context = nullptr;
};

// Hands the staging buffer to the sink; false when the sink fails.
bool flush_staging(transcoder& t);

// Writes n bytes as they are, through the staging buffer (what an iconv
// converter held back first); false when the sink fails.
bool put_bytes(transcoder& t, const unsigned char* p, std::size_t n);

// Counts the lines and the column of the n bytes at p, all below 0x80.
void count_ascii(transcoder& t, const unsigned char* p, std::size_t n);

// A character c the output cannot hold, the last taken: counted, and
// replaced as t's action says. False to stop: under stop, or when the sink
// fails.
bool put_unmappable(transcoder& t, char32_t c);

// The loop for a pair of codecs.
transcode_loop loop_for(codec_kind from, codec_kind to);

} // namespace zenfold::detail
