#pragma once
// Text helpers of this layer: UTF-8 length rules of text fields, blank trimming for CHAR
// comparison, case folding for case-insensitive look-ups and the plain "C" number form.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace data::text_util {

std::string_view trimmed(std::string_view text);         ///< blanks (and tabs) off both ends
std::string_view withoutTrailingBlanks(std::string_view text);

/// Number of UTF-8 code points (continuation bytes are not counted).
std::size_t codePoints(std::string_view text);
/// The text cut to at most `size` code points; size 0 means no limit.
std::string_view cutToSize(std::string_view text, int size);
/// Appends the text cut to `size` code points, padded with blanks to `size` when `fixed`.
void appendStored(std::string& out, std::string_view text, int size, bool fixed);

/// Equality ignoring case of ASCII and Latin-1 letters ("Crú" == "CRÚ").
bool equalsIgnoringCase(std::string_view a, std::string_view b);
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);

/// Shortest "C" text that reads back as the same double ("12.5", "3", "1e+20").
std::string plainNumber(double number);
/// Reads the whole text as a "C" number ("12.5", "-3", "1e3"); nullopt otherwise.
std::optional<double> readPlainNumber(std::string_view text);

}  // namespace data::text_util
