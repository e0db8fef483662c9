#pragma once
// The search button (the suite's TBtnPesquisa): opens the search dialog over its list, a lookup
// query or a data source, with its title. `beforePesq` runs first (it prepares the list: sets
// parameters, reopens); a lookup that is not open is opened then. An empty list shows
// `emptyMessage` (when set) and no dialog. When the user picks a row it is the list's current
// row and `afterPesq` runs: the screen copies code and name from it.
// The handlers run through the error path: an abort in them ends the search with one message.

#include <QPointer>
#include <QString>
#include <QToolButton>

namespace data {
class RecordSet;
}

namespace host {

class DataSource;
class LookupQuery;

class BtnPesquisa : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QString emptyMessage READ emptyMessage WRITE setEmptyMessage)
public:
    explicit BtnPesquisa(QWidget* parent = nullptr);

    void setLookup(LookupQuery* lookup);
    void setListSource(DataSource* source);
    const QString& title() const { return title_; }
    void setTitle(QString title) { title_ = std::move(title); }
    const QString& emptyMessage() const { return emptyMessage_; }
    void setEmptyMessage(QString text) { emptyMessage_ = std::move(text); }

    /// Options handed to Pesquisar (search.h).
    bool narrowList = true;
    bool incremental = true;

    /// What a click does; true when a row was picked.
    bool search();

signals:
    void beforePesq();
    void afterPesq();

private:
    data::RecordSet* list() const;
    LookupQuery* lookup_ = nullptr;
    QPointer<DataSource> source_;
    QString title_, emptyMessage_;
};

}  // namespace host
