/*
 * Runs the search dialog in multi-choice mode and turns the caller's code list into checked rows
 * and back. The lookup form opens a closed lookup and passes its rows on.
 */
#include "host/search/pesquisalista.h"

#include "data/record_set.h"
#include "host/error_path.h"
#include "host/lookup_query.h"
#include "host/search/pesquisar_dialog.h"
#include "rpc/code_list.h"

namespace host {

bool PesquisaLista(data::RecordSet& rows, const QString& keyField, const QString& title, QString& list, QWidget* parent)
{
    // Without active rows no dialog appears and `list` stays as it was.
    if (!rows.active())
        return false;
    QStringList chosen;
    for (const std::string& code : rpc::splitCodeList(list.toStdString()))
        chosen << QString::fromStdString(code);
    // The list is not narrowed: typing only moves to the first matching row.
    PesquisarDialog dialog(rows, title, false, true, keyField, chosen, parent);
    if (DialogHook::exec(dialog) != QDialog::Accepted)
        return false;
    std::vector<std::string> codes;
    for (const QString& code : dialog.chosen())
        codes.push_back(code.toStdString());
    list = QString::fromStdString(rpc::joinCodeList(codes));
    return true;
}

bool PesquisaLista(LookupQuery& lookup, const QString& keyField, const QString& title, QString& list, QWidget* parent)
{
    if (!lookup.Active())
        lookup.Open();
    return PesquisaLista(lookup.recordSet(), keyField, title, list, parent);
}

}  // namespace host
