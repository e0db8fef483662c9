#pragma once
// Rows of a record set as CSV text that a Brazilian spreadsheet opens as it stands:
// - ";" between fields, CRLF after every line, the file led by the UTF-8 byte order mark;
// - numbers with a decimal comma and the decimals of the field's display format, no thousands
//   dot; dates dd/mm/yyyy, date-times dd/mm/yyyy hh:mm; a null value is an empty field;
// - texts as the list shows them (a code's text where the field names one), without their
//   trailing blanks, quoted when they hold ";", a quote or a line break (quotes doubled);
// - a text a spreadsheet would read as a number, a date or a time (digits and . , / : -: an order
//   number with its leading zeros, a product code "1.010.001") goes out as ="0000000005":
//   spreadsheets keep that as the text, where a bare 0000000005 would become the number 5, a
//   long code a rounded number and "1.010.001" the number 1010001;
// - a text that a spreadsheet would take for a formula (it starts with =, +, -, @, a tab or a
//   carriage return) goes out behind an apostrophe, so opening a list never runs what was typed.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace data {
class RecordSet;
}

namespace host::csv {

inline constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
inline constexpr char separator = ';';
inline constexpr std::string_view lineEnd = "\r\n";

/// One column of a table: a field of the record set and the title of its header cell.
struct Column {
    std::size_t field;
    std::string title;
};

/// Appends a text field: trailing blanks dropped, then the rules above.
void appendText(std::string& out, std::string_view text);

/// Writes the visible rows of a record set, one line per row, in the columns given.
class TableWriter {
public:
    TableWriter(const data::RecordSet& rows, std::vector<Column> columns);

    const data::RecordSet& rows() const { return rows_; }

    /// The header line: the columns' titles.
    void appendHeader(std::string& out) const;
    /// The line of the visible row at `position`.
    void appendRow(std::string& out, int position) const;

private:
    enum class Kind { Text, Number, Date, DateTime };
    struct Plan {
        std::size_t field;
        Kind kind;
        std::string numberFormat;  ///< the display format's digits without grouping, prefix or suffix
    };
    const data::RecordSet& rows_;
    std::vector<Column> columns_;
    std::vector<Plan> plans_;
};

}  // namespace host::csv
