#include "item_presentation.h"

#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"

#include "data/text_util.h"
#include "host/messages.h"

namespace ore00200 {

namespace {

QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

void attachPresentationTexts(EncomendaContext& context) {
    data::Field& field = context.cdsItemOrcaEven.field("IDAPRPROENTR");
    // cdsItemOrcaEvenIDAPRPROENTRGetText: the text stored under the row's code.
    field.onGetText = [&context](const data::Field& f, bool) {
        return context.msgPadrao().Msg(qtext(data::text_util::withoutTrailingBlanks(f.asString()))).toStdString();
    };
    // cdsItemOrcaEvenIDAPRPROENTRSetText: "Crú" stores "C", "Preparado" "P", any other text "D".
    field.onSetText = [&context](data::Field& f, std::string_view text) {
        const QString typed = qtext(text);
        std::string_view code = codes::Desmontado;
        if (typed == context.msgPadrao().Msg(qtext(codes::Cru)))
            code = codes::Cru;
        else if (typed == context.msgPadrao().Msg(qtext(codes::Preparado)))
            code = codes::Preparado;
        f.setValue(data::Value(code));
    };
}

void detachPresentationTexts(EncomendaContext& context) {
    data::Field& field = context.cdsItemOrcaEven.field("IDAPRPROENTR");
    field.onGetText = nullptr;
    field.onSetText = nullptr;
}

}  // namespace ore00200
