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

static const block_kernel* forced_kernel;
static bool kernel_forced;
static const block_kernel* kernel;
// The kernel's scan for the encoding and tables, or null.
static block_scan kernel_blocks;
// Whether the kernel's tables are built: not before a buffer needs them, so
// that short inputs do not wait for them.
static bool kernel_ready;
// Where the kernel stops, the character scans go on for this many bytes:
// one character, or more where joined pairs make such stops common.
static std::ptrdiff_t scan_after_stop = 1;
static constexpr std::ptrdiff_t SCAN_AFTER_JOINED_STOP = 256;


// Blocks that would not fit into the output buffer are written here first,
// a few at a time: up to STAGED_RUN bytes, and what the last block may add.
static constexpr std::ptrdiff_t STAGED_RUN = 256;
static unsigned char staging[STAGED_RUN + (BLOCK_BYTES + 4) * ENTRY_BYTES + BLOCK_BYTES + ENTRY_BYTES + COPY_SLACK];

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

bool force_stream_kernel(const char* name)
{
    if (!name || !*name) {
        kernel_forced = false;
        return true;
    }
    for (int i = 0; i < stream_kernel_count(); ++i)
        if (std::strcmp(name, stream_kernel_name(i)) == 0) {
            if (!stream_kernel_supported(i))
                return false;
            kernel_forced = true;
            forced_kernel = block_kernels[i]; // null for "scalar", the last
            return true;
        }
    return false;
}

const char* stream_kernel_in_use() { return kernel ? kernel->name : "scalar"; }

static const block_kernel* widest_kernel()
{
    for (int i = 0; block_kernels[i]; ++i)
        if (block_kernels[i]->supported())
            return block_kernels[i];
    return nullptr;
}

bool prepare_stream_conversion(const conversion_tables& t, const encoding& enc, bool keep_line_ends)
{
    if (enc.kind == encoding_kind::system || !prepare_scan_tables(t, enc, keep_line_ends))
        return false;
    if (scan.by_pairs)
        prepare_pair_scan(enc);
    else if (!prepare_byte_scan(enc))
        return false;
    kernel = kernel_forced ? forced_kernel : widest_kernel();
    // The pair kernels tell lead bytes by a range (or EUC-JP's rule).
    if (scan.by_pairs && !scan.euc_jp && !scan.lead_by_range)
        kernel = nullptr;
    kernel_ready = false;
    kernel_blocks = !kernel          ? nullptr
                    : scan.by_pairs ? (scan.joins ? kernel->joined_pairs : kernel->pairs)
                                    : (scan.joins ? kernel->joined_bytes : kernel->bytes);
    scan_after_stop = scan.tables->joined.count != 0 ? SCAN_AFTER_JOINED_STOP : 1;
    return true;
}

// A buffer in which the kernel leaves more marks than this to the
// character scans makes the byte kernels take marks that need no work
// themselves (scan.lengths_from_entries) from then on.
static constexpr int STOPS_TO_TAKE_ALL_MARKS = 16;

// Converts the bytes [p, end) of a buffer; p ends where a character is cut, or at end.
static scan_end convert_buffer(text_output& out, const unsigned char*& p, const unsigned char* end, bool at_end)
{
    int stops = 0;
    output_cursor o(out);
    const unsigned char* s = p;
    block_scan blocks = kernel_blocks;
    const unsigned char* out_limit = out.buf + out.capacity - block_output_bound();
    scan_end result;
    for (;;) {
        bool by_blocks = blocks && end - s >= BLOCK_NEED;
        if (by_blocks && !kernel_ready) {
            prepare_block_tables();
            kernel_ready = true;
        }
        if (by_blocks) {
            const unsigned char* from = s;
            if (o.at <= out_limit) {
                s = blocks(s, end, o.at, out_limit);
            } else {
                // Near the end of the output buffer: a few blocks at a
                // time, put in as any other bytes.
                unsigned char* staged = staging;
                s = blocks(s, end, staged, staging + STAGED_RUN);
                if (!o.put(staging, (std::size_t)(staged - staging))) {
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
        const unsigned char* limit = by_blocks && end - s > scan_after_stop ? s + scan_after_stop : end;
        result = scan.by_pairs ? scan_pairs(o, s, end, limit, at_end) : scan_bytes(o, s, end, limit, at_end);
        if (result != scan_end::done || s == end)
            break;
    }
    o.sync();
    p = s;
    return result;
}

bool convert_stream(text_input& in, text_output& out)
{
    // Each input starts as the first did: what one learned of its marks
    // does not carry into the next.
    scan.lengths_from_entries = false;
    bool at_end = false;
    for (;;) {
        const unsigned char* p = in.buf + in.pos;
        const unsigned char* end = in.buf + in.end;
        scan_end result = convert_buffer(out, p, end, at_end);
        if (result == scan_end::write_failed)
            return false;
        in.pos = (std::size_t)(p - in.buf);
        if (at_end && result == scan_end::done)
            break;
        if (!fill_text_input(in))
            at_end = true;
    }
    if (!scan.crlf)
        return true;
    return write_bytes(out, line_end, 2) && write_bytes(out, line_end, 2);
}
