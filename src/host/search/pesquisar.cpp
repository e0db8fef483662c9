/*
 * Runs the search dialog in single-choice mode over a record set; the data source and lookup forms
 * only find the rows and pass them on.
 */
#include "host/search/pesquisar.h"

#include "data/record_set.h"
#include "host/controls/datasource.h"
#include "host/error_path.h"
#include "host/lookup_query.h"
#include "host/search/pesquisar_dialog.h"

namespace host {

bool Pesquisar(data::RecordSet& rows, const QString& title, bool narrowList, bool incremental, QWidget* parent)
{
    if (!rows.active())
        return false;
    // No key field is given, which is what selects single choice.
    PesquisarDialog dialog(rows, title, narrowList, incremental, {}, {}, parent);
    return DialogHook::exec(dialog) == QDialog::Accepted;
}

bool Pesquisar(DataSource& source, const QString& title, bool narrowList, bool incremental, QWidget* parent)
{
    data::RecordSet* rows = source.dataSet();
    // A source with no data set answers false, like a cancelled search.
    return rows && Pesquisar(*rows, title, narrowList, incremental, parent);
}

bool Pesquisar(LookupQuery& lookup, const QString& title, bool narrowList, bool incremental, QWidget* parent)
{
    if (!lookup.Active())
        lookup.Open();
    return Pesquisar(lookup.recordSet(), title, narrowList, incremental, parent);
}

}  // namespace host
