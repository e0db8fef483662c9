/*
 * Runs a search over one list, taken either from a lookup query or from a data source; setting one
 * drops the other. A click and a direct call both go through search(), which resolves the list
 * only after `beforePesq`, because that handler may still change or reopen it.
 */
#include "host/controls/btnpesquisa.h"

#include "host/controls/datasource.h"
#include "host/error_path.h"
#include "host/lookup_query.h"
#include "host/search/pesquisar.h"

namespace host {

BtnPesquisa::BtnPesquisa(QWidget* parent) : QToolButton(parent)
{
    setText(QStringLiteral("..."));
    setToolTip(hostMessages().Msg(QStringLiteral("PESQ_TITULO")));
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, [this] { search(); });
}

void BtnPesquisa::setLookup(LookupQuery* lookup)
{
    lookup_ = lookup;
    source_ = nullptr;
}

void BtnPesquisa::setListSource(DataSource* source)
{
    source_ = source;
    lookup_ = nullptr;
}

data::RecordSet* BtnPesquisa::list() const
{
    if (lookup_)
        return &lookup_->recordSet();
    const DataSource* source = source_.data();
    return source ? source->dataSet() : nullptr;
}

bool BtnPesquisa::search()
{
    // Turns true before `afterPesq` is emitted, so an error raised in that handler still reports a
    // picked row. An empty list or a dismissed dialog leaves it false.
    bool picked = false;
    runGuarded([this, &picked] {
        emit beforePesq();
        if (lookup_ && !lookup_->Active())
            lookup_->Open();
        data::RecordSet* rows = list();
        if (!rows || !rows->active() || rows->isEmpty()) {
            const QString empty =
                emptyMessage_.isEmpty() ? hostMessages().Msg(QStringLiteral("PESQ_VAZIA")) : emptyMessage_;
            MensErro(empty, false);
            return;
        }
        if (!Pesquisar(*rows, title_, narrowList, incremental, window()))
            return;
        picked = true;
        emit afterPesq();
    });
    return picked;
}

}  // namespace host
