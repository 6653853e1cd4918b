// zenfold-with -t: the output of each input written in another encoding,
// by a stage put between a text_output and its sink for the input.
#pragma once

#include <memory>

#include "char_map.h"
#include "convert_text.h"
#include "piece_convert.h"
#include "text_input.h"
#include "text_output.h"
#include "transcode.h"

// Chooses the run's output encoding (to: a codeset name or "utf-8-bom";
// null for none) and what becomes of a character it cannot hold. Returns
// false after reporting an encoding it does not know.
bool choose_output_encoding(const char* to, zenfold::detail::unmappable_action action, const char* replacement);

// Whether the output is UTF-8 whatever the input's encoding was: without
// -t, or -t utf-8 or utf-8-bom.
bool writes_utf8();

// The map of c's set for converting on the way (char_map.h): where -t
// writes UTF-8 and c reads CP932 or EUC-JP, or -t writes Shift_JIS (CP932)
// and c reads UTF-8, c keeps line ends and stops at invalid bytes, and this
// processor has the transcoder's vector step for the pair, the transcoder
// does the conversion in the same pass as the change of encoding, and
// stops at an invalid byte itself (the input read under pass); else null:
// the conversion first, then the transcoder. Only for in a regular file of
// ON_THE_WAY_SIZE bytes or more: the map, made once for a set, costs what
// the one pass saves on a few MiB.
inline constexpr long long ON_THE_WAY_SIZE = 4 << 20;
std::shared_ptr<const zenfold::detail::char_map> map_on_the_way(const zenfold::detail::text_converter& c,
                                                                zenfold::detail::invalid_action invalid,
                                                                const zenfold::detail::text_input& in);

// Makes the next input's output change from the encoding of the set folder
// name from ("cp932"), converted on the way by map where it is not null;
// nothing to change where it is the output's already, or without -t.
// Returns false after reporting a change it cannot make for the input
// called name.
bool transcode_from(const char* from, const char* name,
                    const std::shared_ptr<const zenfold::detail::char_map>& map = nullptr);

// Puts the stage between out and its sink for one input, when its output
// changes encoding.
void begin_transcoding(zenfold::detail::text_output& out);

// Writes out's buffer through the stage, and what the stage held, then
// takes the stage out. Returns transcode_end::unmappable when the stage
// stopped at a character the output encoding cannot hold, invalid where,
// converting on the way, it stopped at a byte that is no text (out's error
// cleared: nothing failed to write), write_failed when a write failed,
// else done. Without a stage, leaves out as it is.
zenfold::detail::transcode_end end_transcoding(zenfold::detail::text_output& out);

// Where the stage stopped at a byte that is no text.
zenfold::detail::invalid_place invalid_on_the_way();

// Says where the last input's output stopped: "name: line 3, column 5:
// U+2460 cannot be written in EUC-JP".
void report_unmappable(const char* name);

// With -v: says how many characters of the last input were replaced.
void report_replaced(const char* name);
