/*
 * Builds CSV text for spreadsheets by appending to a string the caller owns. The constructor
 * settles once per column how its values are written, and appendRow then follows that plan for
 * each row, taking text columns as the record set displays them and number and date columns from
 * the raw value. Titles and texts share appendText, which picks between the ="..." form, an
 * apostrophe and quoting. No byte order mark is added by these functions.
 */
#include "host/export/csv_table.h"

#include "data/number_format.h"
#include "data/record_set.h"
#include "data/text_util.h"

#include <algorithm>
#include <cstdio>

namespace host::csv {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// Digits with the marks a spreadsheet reads into numbers, dates and times: "0000000005",
/// "1.010.001", "12/03", "-5".
bool numberLike(std::string_view text)
{
    // At least one digit and nothing but digits and these marks, so "12/03" and "-5" match while
    // "-" and "5 kg" do not.
    return std::any_of(text.begin(), text.end(), isDigit) && std::all_of(text.begin(), text.end(), [](char c) {
               return isDigit(c) || std::string_view(".,/:-").find(c) != std::string_view::npos;
           });
}

bool startsLikeFormula(std::string_view text)
{
    return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

bool needsQuotes(std::string_view text)
{
    return text.find_first_of(";\"\r\n") != std::string_view::npos;
}

/// The decimals of a display format as a plain pattern ("#,##0.00" and "#0.00 %" give "0.00");
/// empty for no format, which formats the shortest way.
std::string plainNumberFormat(std::string_view display)
{
    if (display.empty())
        return {};
    // Only the part before the first ";" counts: "#,##0.00;(#,##0.00)" is cut to "#,##0.00", and
    // the two zeros after the point give "0.00".
    display = display.substr(0, display.find(';'));
    std::string pattern = "0";
    const std::size_t point = display.find('.');
    if (point == std::string_view::npos)
        return pattern;
    std::string decimals;
    for (char c : display.substr(point + 1)) {
        if (c != '0' && c != '#')
            break;
        decimals.push_back(c);
    }
    if (!decimals.empty())
        pattern += "." + decimals;
    return pattern;
}

void appendTwoDigits(std::string& out, int n)
{
    // Pads below ten: 7 gives "07".
    out.push_back(static_cast<char>('0' + n / 10 % 10));
    out.push_back(static_cast<char>('0' + n % 10));
}

void appendDate(std::string& out, data::Date date)
{
    int year = 0, month = 0, day = 0;
    date.toYmd(year, month, day);
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%02d/%02d/%04d", day, month, year);
    // snprintf returns a negative number on failure, and then nothing is appended.
    out.append(text, static_cast<std::size_t>(std::max(0, length)));
}

}  // namespace

void appendText(std::string& out, std::string_view text)
{
    text = data::text_util::withoutTrailingBlanks(text);
    // Tested before the formula check matters, so "-5" becomes ="-5" and gets no apostrophe. Such
    // a text holds no quote, separator or line break, so it needs no further quoting.
    if (numberLike(text)) {
        out.append("=\"").append(text).append("\"");
        return;
    }
    const bool formula = startsLikeFormula(text);
    if (!needsQuotes(text)) {
        if (formula)
            out.push_back('\'');
        out.append(text);
        return;
    }
    out.push_back('"');
    // The apostrophe goes inside the quotes: =A1;B1 is written as "'=A1;B1".
    if (formula)
        out.push_back('\'');
    for (char c : text) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

// Keeps a reference to rows, which must outlive the writer. The plans are fixed here, so a display
// format changed later, or an onGetText set later, does not change how a column is written.
TableWriter::TableWriter(const data::RecordSet& rows, std::vector<Column> columns)
    : rows_(rows), columns_(std::move(columns))
{
    plans_.reserve(columns_.size());
    for (const Column& column : columns_) {
        const data::Field& field = rows_.field(column.field);
        const data::FieldDef& def = field.def();
        Kind kind = Kind::Text;
        // A field with its own display text (a code shown as its name) goes out as the list shows it.
        if (!field.onGetText) {
            if (def.isNumber())
                kind = Kind::Number;
            else if (def.type == data::FieldType::Date)
                kind = Kind::Date;
            else if (def.type == data::FieldType::DateTime)
                kind = Kind::DateTime;
        }
        plans_.push_back({column.field, kind, kind == Kind::Number ? plainNumberFormat(def.displayFormat) : ""});
    }
}

void TableWriter::appendHeader(std::string& out) const
{
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (i > 0)
            out.push_back(separator);
        appendText(out, columns_[i].title);
    }
    out.append(lineEnd);
}

void TableWriter::appendRow(std::string& out, int position) const
{
    for (std::size_t i = 0; i < plans_.size(); ++i) {
        // Written before the value is looked at, so a null still leaves its empty field and later
        // columns keep their place.
        if (i > 0)
            out.push_back(separator);
        const Plan& plan = plans_[i];
        if (plan.kind == Kind::Text) {
            appendText(out, rows_.displayTextAt(position, plan.field));
            continue;
        }
        const data::Value value = rows_.valueAt(position, plan.field);
        if (value.isNull())
            continue;
        switch (plan.kind) {
        case Kind::Number: out.append(data::formatNumber(value.toDouble(), plan.numberFormat)); break;
        case Kind::Date:
            if (const auto date = value.toDate())
                appendDate(out, *date);
            break;
        case Kind::DateTime: {
            // Without a readable moment the field stays empty; seconds are not written.
            const auto read = value.toDateTime();
            if (!read)
                break;
            const data::DateTime moment = *read;
            appendDate(out, moment.date());
            out.push_back(' ');
            appendTwoDigits(out, moment.hour());
            out.push_back(':');
            appendTwoDigits(out, moment.minute());
            break;
        }
        case Kind::Text: break;
        }
    }
    out.append(lineEnd);
}

}  // namespace host::csv
