/*
 * Carries the header's payment kind to the page: one function sets the radio group, the spin edits
 * and the terms, the other decides which controls can be used. Both take the kind from the
 * header's current row. Code that changes the kind must therefore write it to the header before
 * asking for the controls to be adjusted.
 */
#include "payment_display.h"

#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"
#include "order_window/payment/payment_terms.h"

#include "layouts/field_names.h"

#include "ui_cli_ore00200.h"

#include <cmath>

namespace ore00200 {

using namespace layouts::names;

namespace {

std::string kindOf(const EncomendaContext& context) {
    const data::RecordSet& header = context.cdsOrcaEvento;
    // A closed or empty header gives an empty kind, which selects position 0.
    return header.active() && !header.isEmpty() ? header.field(IDTPFORMPGTOREV).asString() : std::string();
}

int wholeNumber(const data::RecordSet& header, const char* field) {
    return static_cast<int>(std::lround(header.field(field).asFloat()));
}

}  // namespace

void MostraFormaPgto(EncomendaContext& context, RecargaPrazos recarga) {
    auto& ui = context.ui;
    const std::string kind = kindOf(context);
    const int position = codes::formaPgtoPosicao(kind);
    if (position == 1) {
        ui.drgFormPgto->setItemIndex(1);
        ui.speDiaFixo->setValue(wholeNumber(context.cdsOrcaEvento, "NRDIAPGTOREV"));
        ui.speParcela->setValue(wholeNumber(context.cdsOrcaEvento, "QTPARCPGTOREV"));
    } else if (position == 0) {
        ui.drgFormPgto->setItemIndex(0);
    } else if (position == 2) {
        ui.drgFormPgto->setItemIndex(2);
        // With two unsaved term changes, coming back to the page keeps them, while a move to
        // another order fetches regardless.
        if (recarga == RecargaPrazos::Sempre || !context.cdsPrazoPgto.active() || context.cdsPrazoPgto.changeCount() == 0)
            loadTermsOfCurrentOrder(context);
    }
}

void AjustaFormPgto(EncomendaContext& context) {
    auto& ui = context.ui;
    const std::string_view kind = codes::formaPgtoEfetiva(kindOf(context));
    const bool fixo = kind == codes::PagamentoFixo;
    // Found by exclusion: a kind that is neither fixed nor without terms counts as by payment
    // form.
    const bool pelaForma = !fixo && kind != codes::SemFormaPgto;
    if (fixo) {
        ui.speDiaFixo->setValue(wholeNumber(context.cdsOrcaEvento, "NRDIAPGTOREV"));
        ui.speParcela->setValue(wholeNumber(context.cdsOrcaEvento, "QTPARCPGTOREV"));
    } else {
        ui.speDiaFixo->clear();
        ui.speParcela->clear();
    }
    for (QWidget* control : {static_cast<QWidget*>(ui.speDiaFixo), static_cast<QWidget*>(ui.speParcela),
                             static_cast<QWidget*>(ui.lblCom), static_cast<QWidget*>(ui.lblParcelas),
                             static_cast<QWidget*>(ui.lblParenteses), static_cast<QWidget*>(ui.dckProxMes)})
        control->setEnabled(fixo);
    ui.dbeCdFormPgto->setEnabled(pelaForma);
    ui.btpFormPgto->setEnabled(pelaForma);
    // The grid is only shown or hidden here; whether it is enabled follows the payment form code,
    // which PaymentPage watches.
    ui.dbgPrazoPgClie->setVisible(pelaForma);
}

}  // namespace ore00200
