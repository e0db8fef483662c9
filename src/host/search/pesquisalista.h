#pragma once
// The multi-choice list (the suite's PesquisaLista): the rows of a record set with a check box
// each; the codes of the checked rows (the key field) make the list that the order filter keeps
// and GetEncomenda takes: codes in the order checked, joined by commas (rpc/code_list.h).
//
// `list` holds the codes chosen before (checked when the dialog opens, in their order); on "OK"
// it receives the new list and the answer is true; on "Cancelar" it is left as it was. The title
// may hold a second line after "|" ("Produto|Nível 3"), shown under the caption.

#include <QString>

class QWidget;

namespace data {
class RecordSet;
}

namespace host {

class LookupQuery;

bool PesquisaLista(data::RecordSet& rows, const QString& keyField, const QString& title, QString& list,
                   QWidget* parent = nullptr);
bool PesquisaLista(LookupQuery& lookup, const QString& keyField, const QString& title, QString& list,
                   QWidget* parent = nullptr);

}  // namespace host
