#pragma once
// The search dialog (the suite's Pesquisar): a list of the rows of a record set, in the shown
// fields' columns with their labels, and a text box that finds as the user types. Choosing a
// row (double click, Enter, "OK") makes it the record set's current row and answers true;
// cancelling answers false and leaves the record set where it was.
//
// Options: `narrowList` keeps only the rows that hold the typed text in one of their columns, or
// in the search column once the user clicked its title; case and accents do not count ("pao"
// finds "Pão"). The first row holding it in the search column (else in the first column, then
// the others) is selected. Without narrowing the list stays whole and the first row starting
// with the text is selected, looking in the same order. `incremental` searches at every key
// (else on Enter).

#include <QString>

class QWidget;

namespace data {
class RecordSet;
}

namespace host {

class DataSource;
class LookupQuery;

bool Pesquisar(data::RecordSet& rows, const QString& title, bool narrowList = true, bool incremental = true,
               QWidget* parent = nullptr);
bool Pesquisar(DataSource& source, const QString& title, bool narrowList = true, bool incremental = true,
               QWidget* parent = nullptr);
bool Pesquisar(LookupQuery& lookup, const QString& title, bool narrowList = true, bool incremental = true,
               QWidget* parent = nullptr);

}  // namespace host
