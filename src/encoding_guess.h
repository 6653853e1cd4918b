// Telling UTF-8, Shift_JIS (cp932) and EUC-JP text apart by its first bytes.
#pragma once

#include <cstddef>

#include "text_input.h"

enum class guessed_encoding { utf8, shift_jis, euc_jp, unknown };

// The bytes a guess looks at: the first 64 KiB of an input.
inline constexpr std::size_t GUESS_BYTES = INPUT_BUFFER;

// Guesses the encoding of n bytes at p. No byte above 0x7F, or valid UTF-8
// throughout: UTF-8. Else the one of Shift_JIS and EUC-JP in which the
// bytes decode without an invalid sequence; where both do, the one whose
// two-byte characters fall more than twice as often among kana and level-1
// kanji; else unknown. A character cut at the end of the bytes counts against none.
guessed_encoding guess_encoding(const unsigned char* p, std::size_t n);

// The name of the set folder for a guess: "utf-8", "cp932", "euc-jp"; null
// for unknown.
const char* guessed_folder(guessed_encoding guess);

// Reads in's first bytes, up to GUESS_BYTES, into its buffer, where they
// stay to be converted: buf[pos..end). Decodes nothing.
void read_guess_window(text_input& in);
