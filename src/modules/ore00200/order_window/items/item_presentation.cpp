/*
 * Translates between the presentation code stored in an item row and the text the clerk sees, and
 * rewrites that code in all visible item rows on request. The two conversions hang on the field
 * itself, so its display and its typed entry pass through them, while the bulk change stores the
 * code directly. That change posts row by row, so the hooks on the item set's post run for each
 * one.
 */
#include "item_presentation.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"
#include "order_window/shell/window_frame.h"

#include "ui_cli_ore00200.h"

#include "data/text_util.h"
#include "host/error_path.h"
#include "host/messages.h"
#include "layouts/field_names.h"

#include <QAction>
#include <QToolButton>

#include <array>

namespace ore00200 {

using namespace layouts::names;

namespace {

QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

// Both handlers keep a reference to the context, so they have to be detached before it is
// destroyed.
void attachPresentationTexts(EncomendaContext& context) {
    data::Field& field = context.cdsItemOrcaEven.field(IDAPRPROENTR);
    // cdsItemOrcaEvenIDAPRPROENTRGetText: the text stored under the row's code.
    field.onGetText = [&context](const data::Field& f, bool) {
        // The stored code is itself the key of the catalogue text, so padding blanks must go
        // before the lookup.
        return context.msgPadrao().Msg(qtext(data::text_util::withoutTrailingBlanks(f.asString()))).toStdString();
    };
    // cdsItemOrcaEvenIDAPRPROENTRSetText: "Crú" stores "C", "Preparado" "P", any other text "D".
    field.onSetText = [&context](data::Field& f, std::string_view text) {
        const QString typed = qtext(text);
        // Starts from the fallback code. The comparisons below are exact, so a text differing only
        // in case from the catalogue's also ends up as this one.
        std::string_view code = codes::Desmontado;
        if (typed == context.msgPadrao().Msg(qtext(codes::Cru)))
            code = codes::Cru;
        else if (typed == context.msgPadrao().Msg(qtext(codes::Preparado)))
            code = codes::Preparado;
        f.setValue(data::Value(code));
    };
}

void detachPresentationTexts(EncomendaContext& context) {
    data::Field& field = context.cdsItemOrcaEven.field(IDAPRPROENTR);
    field.onGetText = nullptr;
    field.onSetText = nullptr;
}

// The window is the QObject parent and deletes this object. The toolbar button and the menu entry
// share one handler, so both behave alike.
ItemPresentation::ItemPresentation(EncomendaContext& context, const EncomendaFrame& frame)
    : QObject(&context.window), ctx_(context) {
    const auto run = [this] { sbtCadEntregaCruClick(); };
    host::connectGuarded(frame.sbtCadEntregaCru, &QToolButton::clicked, this, run);
    host::connectGuarded(frame.mnuCadEntregaCru, &QAction::triggered, this, run);
}

void ItemPresentation::sbtCadEntregaCruClick() {
    // The answers of the box, in the order of its buttons. Enter changes nothing: the default is
    // the last button, which cancels.
    constexpr std::array<std::string_view, 3> choices = {codes::Preparado, codes::Cru, codes::Desmontado};
    const int answer = ctx_.msgPadrao().ShowMsgAlert(QStringLiteral("CADAS_APRES"), host::MsgType::Confirmation,
                                                     {qtext(codes::Preparado), qtext(codes::Cru), qtext(codes::Desmontado),
                                                      QStringLiteral("Canc")},
                                                     static_cast<int>(choices.size()));
    // Custom buttons answer with consecutive numbers from mrFirstCustom: the second button gives
    // 1, which is codes::Cru. The cancel button gives 3, past the end of the choices, and returns
    // below.
    const int chosen = answer - host::mrFirstCustom;
    if (chosen < 0 || chosen >= static_cast<int>(choices.size())) return;
    // Shows 0 until the first row is posted; a hook that recomputes the total after each post then
    // brings it back.
    ctx_.ui.nedTotLiq->setValue(0);
    data::RecordSet& items = ctx_.cdsItemOrcaEven;
    const data::Value code{std::string(choices[static_cast<std::size_t>(chosen)])};
    // A post that fails leaves the loop by its exception: rows already posted keep the new code
    // and the later ones keep their old one.
    for (items.first(); !items.eof(); items.next()) {
        items.edit();
        items.field(IDAPRPROENTR).setValue(code);
        items.post();
    }
}

}  // namespace ore00200
