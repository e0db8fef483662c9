#pragma once
// The filter language of record sets:
//   NRORCAEVENTO = '0000000007' AND NRSEQORCAEVE = '00'
//   CDDEPTPEDORC = ''  ·  NOT (VRITEMORCEVE > 10,5 OR QTITEMORCEVE <= 2)
// Operators = <> < <= > >=, AND, OR, NOT, parentheses; quoted text with '' for a quote; numbers
// (point or comma as decimal sign). Text compares ignoring trailing blanks (CHAR semantics).
// A null field equals '' and nothing else. A malformed text or an unknown field is a
// DataError naming the place, never a filter that matches everything.

#include "row.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace data {

/// The text as a quoted constant of the filter language ("O'Hara" gives 'O''Hara'), so that
/// typed values cannot change what a filter built from them means.
std::string quotedFilterText(std::string_view text);

class Filter {
public:
    /// Parses and binds to the layout; throws DataError.
    static Filter compile(std::string_view text, const RowLayout& layout);

    bool matches(const Row& row, const RowLayout& layout) const;

    /// An empty text gives a filter that matches every row.
    bool empty() const { return !root_; }

    /// The text-field = constant terms that every matching row must satisfy (the top-level AND
    /// chain), for index look-ups: field index and the constant as text without trailing blanks.
    struct Equality {
        std::size_t field;
        Value constant;
    };
    const std::vector<Equality>& requiredEqualities() const { return equalities_; }

    Filter(Filter&&) noexcept;
    Filter& operator=(Filter&&) noexcept;
    ~Filter();

    struct Node;  ///< the compiled expression (filter.cpp)

private:
    Filter();
    std::unique_ptr<Node> root_;
    std::vector<Equality> equalities_;
};

}  // namespace data
