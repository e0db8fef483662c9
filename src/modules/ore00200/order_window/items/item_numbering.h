#pragma once
// The number of a new item row: one more than the largest NRITEMORCEVE among every loaded item
// row, of every order in the window, zero-padded to 10 characters.
//
// The largest number is found once, by a pass over the rows without copying them, and kept: each
// new row takes the next one. When the rows may have been replaced (a load, a cancel of updates,
// the data set emptied or closed) the kept number is forgotten and the next new row looks again;
// narrowing the rows to another order (a filter change) changes no row and keeps it. A new row
// whose insert is cancelled gives its number back; a kept number that is too large (a row
// deleted) only leaves a gap.

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace data {
class RecordSet;
}

namespace ore00200 {

class ItemNumbering {
public:
    explicit ItemNumbering(data::RecordSet& items);
    ~ItemNumbering();
    ItemNumbering(const ItemNumbering&) = delete;
    ItemNumbering& operator=(const ItemNumbering&) = delete;

    /// Takes the next number ("0000000013" after rows up to 12).
    QString next();

private:
    void rowsReplaced();
    /// Follows the record set's state: an insert that ended by a cancel gives its number back.
    void insertEnded();
    data::RecordSet& items_;
    int subscription_;
    std::optional<std::int64_t> highest_;
    std::int64_t taken_ = 0;  ///< the number last handed out
    bool inserting_ = false;
    bool insertCancelled_ = false;
    /// The filter as the last wholesale notification found it.
    std::string filterSeen_;
    bool filteredSeen_ = false;
};

}  // namespace ore00200
