// Mark classes: which windows of bytes a vector scan must stop at.
//
// A window is the byte at a position and the one or two after it. Each of
// up to eight classes is a product of nibble sets, one set for the high and
// one for the low nibble of each byte of the window; a window is marked when
// for some class every nibble of it is in that class's set. Looked up a
// nibble at a time (a byte shuffle a nibble), the test is
//
//     hi[0][b0 >> 4] & lo[0][b0 & 15] & hi[1][b1 >> 4] & ... != 0
//
// Every table character's encoding, cut to the window, is a product of
// single nibbles, so the classes can always cover the characters exactly;
// when there are more than eight products, the cheapest merges (a merge
// takes the product of the unions) are made until eight remain, costed by
// how often the windows they add turn up in ordinary text of the encoding.
#pragma once

#include <cstdint>
#include <memory>

namespace zenfold::detail {

inline constexpr int WINDOW_BYTES = 3;

struct mark_classes {
    int width;                               // bytes of the window that matter: 1 to 3
    std::uint8_t hi[WINDOW_BYTES][16];       // class bits by the high nibble of byte k
    std::uint8_t lo[WINDOW_BYTES][16];       // and by its low nibble
};

// What the classes are built for, which decides the costs of merges.
enum class text_kind { utf8, shift_jis, euc_jp, other };

// Collects windows: start_mark_classes, then mark_window for each, then
// finish_mark_classes. A window of n < width bytes matches any bytes after
// them. Collects at most 4096 windows; more are merged as they come.
struct mark_class_work; // the windows so far (about 60 KiB)
struct mark_class_work_free {
    void operator()(mark_class_work* w) const;
};
using mark_class_work_ptr = std::unique_ptr<mark_class_work, mark_class_work_free>;
mark_class_work_ptr start_mark_classes(int width, text_kind kind);
void mark_window(mark_class_work& w, const unsigned char* bytes, int n);
void finish_mark_classes(mark_class_work& w, mark_classes& out);

} // namespace zenfold::detail
