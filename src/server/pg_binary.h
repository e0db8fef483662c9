#pragma once
// PostgreSQL's binary form of the column types the schema and its queries yield, read straight
// into a row. Each cell comes out exactly as the engine's text form would have read through
// addTextCell (ISO dates, the default float output); a column type or field type pair for which
// that cannot be promised is refused, and the read then asks for text. Private to the store.

#include "data/row.h"

#include <string>
#include <string_view>
#include <vector>

namespace server::native::pg {

using Oid = unsigned int;

/// True when a column of `type` read in binary fills a field of `field` as its text would.
bool readsBinary(Oid type, data::FieldType field);

/// Adds one non-null cell in binary form; readsBinary(type, field) must hold.
void addBinary(data::RowBuilder& builder, Oid type, std::string_view bytes, data::FieldType field);

/// The text the engine writes for a numeric given in binary form ("-12.50", "NaN").
std::string numericText(std::string_view bytes);

/// The name of a parameter type for a CAST ("pg_catalog.int4"); empty for one not known here.
std::string typeName(Oid type);

/// One cell of a binary COPY row.
struct CopyCell {
    std::string_view bytes;
    bool null = false;
};

/// The rows of a COPY ... (FORMAT binary), message by message as PQgetCopyData hands them: the
/// file header ahead of the first row, then the rows, then the end mark.
class CopyReader {
public:
    /// Takes the next row out of `message` into `cells`; false when the message holds no more.
    /// Throws std::runtime_error for a malformed message.
    bool next(std::string_view& message, std::vector<CopyCell>& cells);

private:
    bool started_ = false;
};

}  // namespace server::native::pg
