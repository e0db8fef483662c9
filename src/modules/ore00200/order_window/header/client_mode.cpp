/*
 * Puts the client area into one of its two modes, pairing colours, enabled state and emptied edits
 * with the radio button that is checked last.
 */
#include "client_mode.h"

#include "order_window/encomenda_context.h"
#include "order_window/shell/form_bindings.h"

#include "ui_cli_ore00200.h"

namespace ore00200 {

void clearBound(host::BoundLineEdit* edit) {
    data::Field* field = edit->field();
    if (field && field->recordSet().editing())
        field->clear();
    else
        edit->clear();
}

namespace {

/// Checks one radio button by code, so that its click handler does not start an edit.
void checkByCode(EncomendaContext& context, QRadioButton* button) {
    // The flag ends up true whatever it held before, so a caller that had lowered it must lower it
    // again.
    context.state.boTesta = false;
    button->setChecked(true);
    context.state.boTesta = true;
}

}  // namespace

void ClienteJaCad(EncomendaContext& context, bool registered) {
    auto& ui = context.ui;
    ui.dbeNovoClie->setEnabled(!registered);
    if (registered) {
        setFieldColour(ui.dbeNovoClie, CorSomenteLeitura);
        setFieldColour(ui.dbeCliente, CorObrigatoria);
        clearBound(ui.dbeNovoClie);
        ui.rbtNovoClie->setChecked(false);
        checkByCode(context, ui.rbtJaCad);
    } else {
        setFieldColour(ui.dbeNovoClie, CorObrigatoria);
        setFieldColour(ui.dbeCliente, CorSomenteLeitura);
        clearBound(ui.dbeCliente);
        // Registered mode does not undo this: whoever switches back enables dbeCliente itself, as
        // rbtJaCadClick does.
        ui.dbeCliente->setEnabled(false);
        clearBound(ui.dbeNmCliente);
        ui.rbtJaCad->setChecked(false);
        checkByCode(context, ui.rbtNovoClie);
    }
}

}  // namespace ore00200
