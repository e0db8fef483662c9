/*
 * Shows the rows of a record set in a grid, finds rows by typed text and returns either one
 * current row or a list of checked keys. Data runs from the record set through source_ and model_
 * to CheckModel, a proxy that filters rows and adds check boxes, and on to the grid. Proxy rows
 * and record rows differ once the list is narrowed, so positions are mapped back before they reach
 * the record set. A keyField_ of zero or more selects multi-choice mode throughout. The proxy
 * writes checks straight into the dialog's chosen_, while single choice moves the record set only
 * in pick().
 */
#include "host/search/pesquisar_dialog.h"

#include "data/record_set.h"
#include "host/controls/dbgrid.h"
#include "host/error_path.h"
#include "ui_pesquisar_dialog.h"

#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QKeyEvent>
#include <QSortFilterProxyModel>

#include <algorithm>

namespace host {

namespace {

/// The text as the search compares it: case folded, accents dropped ("Pão" and "pao" meet).
QString searchForm(const QString& text)
{
    // Form D splits "ã" into "a" and a combining tilde; the loop drops the tilde, so "Pão" ends as
    // "pao".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toCaseFolded();
}

}  // namespace

/// The list as shown: narrowed by the search text, with a check box per row in multi-choice mode.
class PesquisarDialog::CheckModel : public QSortFilterProxyModel {
public:
    // Holds references to the rows and to the chosen list, so both must outlive the proxy. A
    // negative keyField turns the check boxes off.
    CheckModel(data::RecordSet& rows, int keyField, QStringList& chosen, QObject* parent)
        : QSortFilterProxyModel(parent), rows_(rows), keyField_(keyField), chosen_(chosen)
    {
    }

    /// Keeps the rows whose text in `column` (-1: in any column) holds `text`.
    void narrow(const QString& text, int column)
    {
        // Folded once here, so that filtering has to fold just the cell texts.
        needle_ = searchForm(text);
        column_ = column;
        invalidateFilter();
    }

    /// Whether the text of the cell holds `text` as the narrowing compares (searchForm).
    bool holds(const QModelIndex& index, const QString& folded) const
    {
        // Expects text already passed through searchForm. It works with source indexes, as the
        // filter uses it, and with proxy indexes, as find() does.
        return searchForm(index.data(Qt::DisplayRole).toString()).contains(folded);
    }

    QString keyOf(const QModelIndex& index) const
    {
        // The source row is also the row number in the record set. Keys are trimmed, so padding in
        // a stored code does not stop it from matching the chosen list.
        const int row = mapToSource(index).row();
        return QString::fromStdString(rows_.valueAt(row, static_cast<std::size_t>(keyField_)).toString()).trimmed();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The check state is not stored per row but derived from the chosen list, so it survives
        // filtering.
        if (role == Qt::CheckStateRole && keyField_ >= 0 && index.column() == 0)
            return chosen_.contains(keyOf(index)) ? Qt::Checked : Qt::Unchecked;
        return QSortFilterProxyModel::data(index, role);
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::CheckStateRole || keyField_ < 0 || index.column() != 0)
            return QSortFilterProxyModel::setData(index, value, role);
        const QString key = keyOf(index);
        const bool on = value.toInt() == Qt::Checked;
        if (on == chosen_.contains(key))
            return true;  // checking a chosen row again keeps its place in the order
        // The list keeps the order of checking: with A, B, C chosen, unchecking A and checking it
        // again gives B, C, A.
        chosen_.removeAll(key);
        if (on)
            chosen_.append(key);
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // No cell opens an editor; the check box is the one thing the user can change.
        Qt::ItemFlags out = QSortFilterProxyModel::flags(index) & ~Qt::ItemIsEditable;
        if (keyField_ >= 0 && index.column() == 0)
            out |= Qt::ItemIsUserCheckable;
        return out;
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& parent) const override
    {
        if (needle_.isEmpty())
            return true;
        // With four columns, -1 tests columns 0 to 3, while 2 tests column 2 alone.
        const int first = column_ >= 0 ? column_ : 0;
        const int last = column_ >= 0 ? column_ : sourceModel()->columnCount(parent) - 1;
        for (int c = first; c <= last; ++c)
            if (holds(sourceModel()->index(sourceRow, c, parent), needle_))
                return true;
        return false;
    }

private:
    data::RecordSet& rows_;
    int keyField_;
    QStringList& chosen_;
    QString needle_;
    int column_ = -1;
};

// An empty keyField gives the single-choice dialog, a field name the multi-choice one. An unknown
// field raises AbortError out of the constructor, so no dialog comes to exist.
PesquisarDialog::PesquisarDialog(data::RecordSet& rows, const QString& title, bool narrowList, bool incremental,
                                 const QString& keyField, const QStringList& chosen, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::PesquisarDialog>()), rows_(rows), source_(&rows),
      narrowList_(narrowList), incremental_(incremental), chosen_(chosen)
{
    ui_->setupUi(this);
    setObjectName(keyField.isEmpty() ? QStringLiteral("Pesquisar") : QStringLiteral("PesquisaLista"));
    // In "Produto|Nível 3" the bar is at 7: the first 7 characters make the caption and the text
    // from 8 on the second line. A blank second part is ignored.
    const qsizetype bar = title.indexOf(QLatin1Char('|'));
    setWindowTitle(bar < 0 ? title : title.left(bar));
    if (bar >= 0 && !title.mid(bar + 1).trimmed().isEmpty()) {
        ui_->lblSubtitulo->setText(title.mid(bar + 1));
        ui_->lblSubtitulo->setVisible(true);
    }
    if (!keyField.isEmpty()) {
        const data::Field* key = rows.findField(keyField.toStdString());
        if (!key)
            throw AbortError(hostMessages().Format(QStringLiteral("LISTA_CHAVE"), {keyField}));
        keyField_ = static_cast<int>(key->index());
    }
    ui_->btnMarcar->setVisible(keyField_ >= 0);
    ui_->btnDesmarcar->setVisible(keyField_ >= 0);

    model_.readOnly = true;
    model_.setDataSource(&source_);
    // Created after keyField_ is settled, because the proxy copies the number, and given chosen_
    // by reference, so that checks land in the dialog's own list.
    proxy_ = std::make_unique<CheckModel>(rows, keyField_, chosen_, this);
    proxy_->setSourceModel(&model_);
    ui_->grdLista->setModel(proxy_.get());
    ui_->grdLista->verticalHeader()->hide();
    ui_->grdLista->horizontalHeader()->setStretchLastSection(true);
    ui_->grdLista->horizontalHeader()->setSectionsClickable(true);
    // Columns fit what they show: room for their type, and for the texts of the first rows as
    // shown (digits are wider than the average character), up to a cap; the list is as wide as
    // its columns, up to the screen.
    const QFontMetrics body = ui_->grdLista->fontMetrics();
    const int average = body.averageCharWidth();
    const int measured = std::min(model_.rowCount(), DBGrid::measuredRows);
    int total = 0;
    for (int c = 0; c < model_.columnCount(); ++c) {
        const int f = model_.fieldIndex(c);
        const int size = f >= 0 ? rows.field(static_cast<std::size_t>(f)).def().size : 0;
        const int checkBox = keyField_ >= 0 && c == 0 ? 24 : 0;
        const int caption = ui_->grdLista->horizontalHeader()->fontMetrics().horizontalAdvance(
            model_.headerData(c, Qt::Horizontal).toString());
        // A size of 100 counts as 40 characters, a size of 2 as 4, and an unknown size as 12. At
        // an average width of 7 the last gives 84.
        int content = std::clamp(size > 0 ? size : 12, 4, 40) * average;
        for (int row = 0; row < measured; ++row)
            content = std::max(content, body.horizontalAdvance(model_.index(row, c).data(Qt::DisplayRole).toString()));
        // The cap comes before the comparison with the caption, so a long caption can still make
        // the column wider and is not cut.
        content = std::min(content, DBGrid::fittedChars * average);
        // With content 84 and caption 60, the first column of a multi-choice list gets 84 + 16 +
        // 24 = 124.
        const int width = std::max(content, caption) + 16 + checkBox;
        ui_->grdLista->setColumnWidth(c, width);
        total += width;
    }
    const QScreen* screen = this->screen();
    // Nine tenths of the usable screen width, 1728 of 1920 for example; a wider list scrolls
    // instead.
    const int room = screen ? screen->availableGeometry().width() * 9 / 10 : total;
    ui_->grdLista->setMinimumWidth(std::min(total + ui_->grdLista->verticalScrollBar()->sizeHint().width() +
                                                2 * ui_->grdLista->frameWidth(),
                                            room));
    // Starts on the record set's current row; a negative recNo selects nothing.
    if (rows.recNo() >= 0)
        ui_->grdLista->setCurrentIndex(proxy_->mapFromSource(model_.index(rows.recNo(), 0)));

    connect(ui_->btnOK, &QPushButton::clicked, this, &PesquisarDialog::pick);
    connect(ui_->btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->btnMarcar, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(ui_->btnDesmarcar, &QPushButton::clicked, this, [this] { setAll(false); });
    // A double click chooses the row in single choice. In multi-choice it flips the row's check
    // box, whichever column was clicked.
    connect(ui_->grdLista, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (keyField_ < 0) {
            pick();
            return;
        }
        const QModelIndex box = proxy_->index(index.row(), 0);
        proxy_->setData(box, box.data(Qt::CheckStateRole).toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked,
                        Qt::CheckStateRole);
    });
    // Runs the search again with the text already typed, even when the search is not incremental,
    // so the new column takes effect at once.
    connect(ui_->grdLista->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        searchColumn_ = section;
        find(ui_->edtProcura->text());
    });
    connect(ui_->edtProcura, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (incremental_)
            find(text);
    });
    ui_->edtProcura->installEventFilter(this);
    ui_->grdLista->installEventFilter(this);
    ui_->edtProcura->setFocus();
}

PesquisarDialog::~PesquisarDialog() = default;

QWidget* PesquisarDialog::searchBox() const
{
    return ui_->edtProcura;
}

QWidget* PesquisarDialog::list() const
{
    return ui_->grdLista;
}

// Gives a row of the record set, not of the narrowed list, or -1 when nothing is selected.
int PesquisarDialog::selectedRow() const
{
    const QModelIndex current = ui_->grdLista->currentIndex();
    return current.isValid() ? proxy_->mapToSource(current).row() : -1;
}

void PesquisarDialog::find(const QString& text)
{
    // Narrowing comes first, so the loops below see just the rows that are left.
    if (narrowList_)
        proxy_->narrow(text, searchColumn_);
    // With narrowing, the whole list is back and its first row is selected; without it, the
    // selection stays where it was.
    if (text.isEmpty()) {
        if (narrowList_ && proxy_->rowCount() > 0)
            ui_->grdLista->setCurrentIndex(proxy_->index(0, 0));
        return;
    }
    // The search column first, then the others: a name typed into a list ordered by code is
    // found. The row chosen holds the text (narrowing) or starts with it (locating).
    const int start = std::max(searchColumn_, 0);
    // With column 1 as the search column of four, the order is 1, 0, 2, 3.
    std::vector<int> columns{start};
    for (int c = 0; c < proxy_->columnCount(); ++c)
        if (c != start)
            columns.push_back(c);
    const QString folded = searchForm(text);
    // Columns form the outer loop, so a match in the search column at row 50 wins over one in
    // another column at row 2. Without a match the function leaves the selection alone.
    for (int column : columns)
        for (int r = 0; r < proxy_->rowCount(); ++r) {
            const QModelIndex cell = proxy_->index(r, column);
            // Locating ignores case but compares accents, so "pao" does not reach "Pão" there,
            // while narrowing finds it.
            const bool found = narrowList_ ? proxy_->holds(cell, folded)
                                           : cell.data(Qt::DisplayRole).toString().startsWith(text, Qt::CaseInsensitive);
            if (found) {
                ui_->grdLista->setCurrentIndex(proxy_->index(r, start));
                ui_->grdLista->scrollTo(proxy_->index(r, start));
                return;
            }
        }
}

// In multi-choice the chosen list is already up to date, so accepting is enough. In single choice
// the dialog stays open when no row is selected or runGuarded does not report success.
void PesquisarDialog::pick()
{
    if (keyField_ >= 0) {
        accept();
        return;
    }
    const int row = selectedRow();
    if (row < 0)
        return;
    if (runGuarded([this, row] { rows_.moveTo(row); }))
        accept();
}

void PesquisarDialog::setAll(bool checked)
{
    // Walks the rows the proxy shows, so rows hidden by the search keep their state. Newly checked
    // keys are added in the order shown, and those already chosen keep their place.
    for (int r = 0; r < proxy_->rowCount(); ++r)
        proxy_->setData(proxy_->index(r, 0), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

bool PesquisarDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == ui_->edtProcura) {
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up || key->key() == Qt::Key_PageDown ||
            key->key() == Qt::Key_PageUp) {
            // Lets the user move through the list while the focus stays in the search box. The
            // event passes this filter again with the list as target, where these keys are not
            // caught, and so reaches the grid.
            QCoreApplication::sendEvent(ui_->grdLista, event);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // In effect incremental_ alone decides: when set, Enter chooses the selected row,
            // since the search has followed the typing; otherwise Enter runs the search, with or
            // without narrowing.
            if (incremental_ || narrowList_ == false) {
                if (!incremental_)
                    find(ui_->edtProcura->text());
                else
                    pick();
            } else {
                find(ui_->edtProcura->text());
            }
            // Consumes the key, so that Enter does not also press the dialog's default button.
            return true;
        }
    }
    if (watched == ui_->grdLista) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            pick();
            return true;
        }
        // Space flips the current row's box from any column. The key is consumed even without a
        // current row, and the view never sees it, so it cannot flip the box a second time.
        if (key->key() == Qt::Key_Space && keyField_ >= 0) {
            const QModelIndex current = ui_->grdLista->currentIndex();
            if (current.isValid()) {
                const QModelIndex box = proxy_->index(current.row(), 0);
                proxy_->setData(box, box.data(Qt::CheckStateRole).toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked,
                                Qt::CheckStateRole);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace host
