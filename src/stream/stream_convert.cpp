// Whole-stream conversion: the buffer loop and the choice of kernel.
//
// Each input buffer is converted by the chosen block kernel as far as it
// goes, 64 bytes at a time; where it stops (a character to decode, the last
// bytes of the buffer) the character scans take over for a character, or
// to the end. With the "scalar" kernel the character scans do it all.
#include "stream_convert.h"

#include <cstring>

#include "char_scans.h"
#include "joined_pairs.h"
#include "kernels.h"
#include "scan_prepare.h"
#include "scan_tables.h"

namespace zenfold::detail {

static constexpr std::ptrdiff_t SCAN_AFTER_JOINED_STOP = 256;

// Padded, as copies may read COPY_SLACK bytes.
static const unsigned char line_end[COPY_SLACK] = {'\r', '\n'};

int stream_kernel_count()
{
    int n = 0;
    while (block_kernels[n])
        ++n;
    return n + 1;
}

const char* stream_kernel_name(int index)
{
    return index < stream_kernel_count() - 1 ? block_kernels[index]->name : "scalar";
}

bool stream_kernel_supported(int index)
{
    return index >= stream_kernel_count() - 1 || block_kernels[index]->supported();
}

// The kernel of that name (null for "scalar"); false when this build has
// none or the processor cannot run it.
static bool kernel_named(const char* name, const block_kernel*& kernel)
{
    for (int i = 0; i < stream_kernel_count(); ++i)
        if (std::strcmp(name, stream_kernel_name(i)) == 0) {
            kernel = block_kernels[i]; // null for "scalar", the last
            return stream_kernel_supported(i);
        }
    return false;
}

bool stream_kernel_usable(const char* name)
{
    const block_kernel* kernel;
    return !name || !*name || kernel_named(name, kernel);
}

// Chosen once, from any thread (what the processor runs does not change).
static const block_kernel* widest_kernel()
{
    static const block_kernel* const widest = [] {
        for (int i = 0; block_kernels[i]; ++i)
            if (block_kernels[i]->supported())
                return block_kernels[i];
        return (const block_kernel*)nullptr;
    }();
    return widest;
}

bool prepare_stream_conversion(stream_conversion& c, const conversion_tables& t, const encoding& enc,
                               bool keep_line_ends, const char* kernel)
{
    c.input_started = false;
    c.kernel_ready = false;
    c.kernel_blocks = nullptr;
    if (!c.scan)
        c.scan = new_scan_tables();
    scan_tables& scan = *c.scan;
    if (enc.kind == encoding_kind::system || !prepare_scan_tables(scan, t, enc, keep_line_ends))
        return false;
    if (scan.by_pairs)
        prepare_pair_scan(scan, enc);
    else if (!prepare_byte_scan(scan, enc))
        return false;
    if (!kernel || !*kernel || !kernel_named(kernel, c.kernel))
        c.kernel = widest_kernel();
    // The pair kernels tell lead bytes by a range (or EUC-JP's rule).
    if (scan.by_pairs && !scan.euc_jp && !scan.lead_by_range)
        c.kernel = nullptr;
    c.kernel_blocks = !c.kernel        ? nullptr
                      : scan.by_pairs ? (scan.joins ? c.kernel->joined_pairs : c.kernel->pairs)
                                      : (scan.joins ? c.kernel->joined_bytes : c.kernel->bytes);
    c.scan_after_stop = scan.tables->joined.count != 0 ? SCAN_AFTER_JOINED_STOP : 1;
    return true;
}

// A buffer in which the kernel leaves more marks than this to the
// character scans makes the byte kernels take marks that need no work
// themselves (scan.lengths_from_entries) from then on.
static constexpr int STOPS_TO_TAKE_ALL_MARKS = 16;

// Converts the bytes [p, end) of a buffer; p ends where a character is cut, or at end.
static scan_end convert_buffer(stream_conversion& c, text_output& out, const unsigned char*& p,
                               const unsigned char* end, bool at_end)
{
    scan_tables& scan = *c.scan;
    int stops = 0;
    output_cursor o(out);
    const unsigned char* s = p;
    block_scan blocks = c.kernel_blocks;
    const unsigned char* out_limit = out.buf + out.capacity - block_output_bound(scan);
    scan_end result;
    for (;;) {
        bool by_blocks = blocks && end - s >= BLOCK_NEED;
        if (by_blocks && !c.kernel_ready) {
            prepare_block_tables(scan);
            c.kernel_ready = true;
        }
        if (by_blocks) {
            const unsigned char* from = s;
            if (o.at <= out_limit) {
                s = blocks(scan, s, end, o.at, out_limit);
            } else {
                // Near the end of the output buffer: a few blocks at a
                // time, put in as any other bytes.
                unsigned char* staged = c.staging;
                s = blocks(scan, s, end, staged, c.staging + STAGED_RUN);
                if (!o.put(c.staging, (std::size_t)(staged - c.staging))) {
                    result = scan_end::write_failed;
                    break;
                }
            }
            if (s != from)
                continue;
        }
        // A character the kernel left, or the last bytes.
        if (by_blocks && ++stops > STOPS_TO_TAKE_ALL_MARKS)
            scan.lengths_from_entries = true;
        const unsigned char* limit = by_blocks && end - s > c.scan_after_stop ? s + c.scan_after_stop : end;
        result = scan.by_pairs ? scan_pairs(scan, o, s, end, limit, at_end) : scan_bytes(scan, o, s, end, limit, at_end);
        if (result != scan_end::done || s == end)
            break;
    }
    o.sync();
    p = s;
    return result;
}

bool convert_stream(stream_conversion& c, text_input& in, text_output& out)
{
    // Each input starts as the first did: what one learned of its marks
    // does not carry into the next.
    if (!c.input_started)
        c.scan->lengths_from_entries = false;
    c.input_started = true;
    bool at_end = false;
    for (;;) {
        const unsigned char* p = in.buf + in.pos;
        const unsigned char* end = in.buf + in.end;
        scan_end result = convert_buffer(c, out, p, end, at_end);
        if (result == scan_end::write_failed) {
            c.input_started = false;
            return false;
        }
        in.pos = (std::size_t)(p - in.buf);
        if (at_end && result == scan_end::done)
            break;
        if (!fill_text_input(in)) {
            if (in.waiting)
                return true;
            at_end = true;
        }
    }
    c.input_started = false;
    if (!c.scan->crlf || !c.close_output)
        return true;
    return write_bytes(out, line_end, 2) && write_bytes(out, line_end, 2);
}

} // namespace zenfold::detail
