#pragma once
// The order filter dialog ORE00201 ("Filtro de Encomenda"): edits the order window's Filtro —
// order number range, delivery date range, all or chosen sellers, clients and products, statuses
// and part of a new client's name — checks it, and on confirmation stores it and reloads the
// order list. The dialog lives only while it is shown; the filter lives with the window.

#include "host/forms/tfrmfiltropadrao.h"

// moc needs none of the record-set headers (and cannot read the C++20 library they use).
#ifndef Q_MOC_RUN
#include "order_window/encomenda_filtro.h"

#include "host/lookup_query.h"
#endif

#include <memory>

class QAbstractButton;
class QRadioButton;
class QToolButton;

namespace Ui {
class TfrmFiltroEnco;
}

namespace host {
class HostServices;
}

namespace ore00200 {

/// The order window as its filter dialog sees it.
class OrderFilterHost {
public:
    virtual ~OrderFilterHost() = default;
    virtual host::HostServices& hostServices() = 0;
    virtual TFiltro& Filtro() = 0;
    /// The working branch (text of medCdFilial).
    virtual QString cdFilial() const = 0;
    /// Reloads the order list (the Refresh command).
    virtual void sbtVerificarClick() = 0;
    /// The window the dialog belongs to.
    virtual QWidget* dialogParent() = 0;
};

class TfrmFiltroEnco : public host::TfrmFiltroPadrao {
    Q_OBJECT

public:
    TfrmFiltroEnco(OrderFilterHost& owner, QWidget* parent = nullptr);
    ~TfrmFiltroEnco() override;

    void sbtConfirmaClick() override;

    // ---- checks of the confirmation, in their order; each raises with the focus on its field
    void Vd_Encomenda();
    void Vd_DtEntrega();
    void Vd_Situacao();
    void Vd_Lista();

    // ---- the multi-choice searches
    void sbtVendedorClick();
    void sbtClienteClick();
    void sbtProdutoClick();

    /// The lists being chosen while the dialog is open.
    const QString& stVendedor() const { return stVendedor_; }
    const QString& stCliente() const { return stCliente_; }
    const QString& stProduto() const { return stProduto_; }

    host::LookupQuery& qryVendedor() { return qryVendedor_; }
    host::LookupQuery& qryCliente() { return qryCliente_; }
    host::LookupQuery& qryProduto() { return qryProduto_; }

protected:
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Choice {
        QRadioButton* todos;
        QRadioButton* lista;
        QToolButton* pesquisa;
    };
    void wireChoice(const Choice& choice, void (TfrmFiltroEnco::*search)());
    void medDeEncoChange();
    void medDeEncoExit();
    void medAteEncoExit();
    void depDeEntregaExit();
    void depAteEntregaExit();
    void qryProdutoBeforeOpen(host::LookupQuery& query);
    /// Moves the focus to `control` and raises the text of `key` through the error path.
    [[noreturn]] void fail(QWidget* control, const char* key) const;
    void searchList(host::LookupQuery& query, const char* emptyKey, QRadioButton* listButton,
                    const char* keyField, const QString& title, QString& list);

    OrderFilterHost& owner_;
    std::unique_ptr<Ui::TfrmFiltroEnco> ui_;
    host::LookupQuery qryVendedor_;
    host::LookupQuery qryCliente_;
    host::LookupQuery qryProduto_;
    QString stVendedor_, stCliente_, stProduto_;
};

/// Opens the filter dialog for the order window, modally; returns when it closes.
void CriaFiltroEnco(OrderFilterHost& owner);

}  // namespace ore00200
