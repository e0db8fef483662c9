#pragma once
// The search dialog (the suite's Pesquisar): a list of the rows of a record set, in the shown
// fields' columns with their labels, and a text box that finds as the user types. Choosing a
// row (double click, Enter, "OK") makes it the record set's current row and answers true;
// cancelling answers false and leaves the record set where it was.
//
// Options: `narrowList` keeps only the rows whose search column contains the typed text (else the
// first row starting with it is selected, looking in the search column first and then in the
// others); `incremental` searches at every key (else on Enter). The search column is the first
// shown one until the user clicks another column's title.

#include <QString>

class QWidget;

namespace data {
class RecordSet;
}

namespace host {

class DataSource;
class LookupQuery;

bool Pesquisar(data::RecordSet& rows, const QString& title, bool narrowList = false, bool incremental = true,
               QWidget* parent = nullptr);
bool Pesquisar(DataSource& source, const QString& title, bool narrowList = false, bool incremental = true,
               QWidget* parent = nullptr);
bool Pesquisar(LookupQuery& lookup, const QString& title, bool narrowList = false, bool incremental = true,
               QWidget* parent = nullptr);

}  // namespace host
