#pragma once
// The dialog behind Pesquisar and PesquisaLista: the rows of a record set in its shown fields'
// columns, a text box that finds or narrows as the user types, OK and Cancel; in multi-choice
// mode every row has a check box and the "Marcar todos" / "Desmarcar todos" buttons show.

#include "host/controls/datasource.h"
#include "host/controls/dbgrid_model.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>
#include <set>

namespace Ui {
class PesquisarDialog;
}

namespace host {

class PesquisarDialog : public QDialog {
    Q_OBJECT
public:
    /// `keyField` non-empty: multi-choice over that field's values, `chosen` checked at start.
    PesquisarDialog(data::RecordSet& rows, const QString& title, bool narrowList, bool incremental,
                    const QString& keyField, const QStringList& chosen, QWidget* parent);
    ~PesquisarDialog() override;

    /// The record-set row of the selected list row, or -1.
    int selectedRow() const;
    /// Multi-choice: the checked codes in the order they were checked.
    const QStringList& chosen() const { return chosen_; }

    /// The text box and the list (tests drive them).
    QWidget* searchBox() const;
    QWidget* list() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class CheckModel;
    void find(const QString& text);
    void pick();
    void setAll(bool checked);
    std::unique_ptr<Ui::PesquisarDialog> ui_;
    data::RecordSet& rows_;
    DataSource source_;
    DBGridModel model_;
    std::unique_ptr<CheckModel> proxy_;
    bool narrowList_, incremental_;
    int keyField_ = -1;
    int searchColumn_ = -1;  ///< -1 until the user clicks a column's title
    QStringList chosen_;
};

}  // namespace host
