/*
 * Checks the seller, type, company and destination branch codes of the order header and fills in
 * their names. Leaving a code's edit runs its validator, which hands checkHeaderCode a look-up
 * that writes the name it finds. A search button skips the validator and copies the chosen row
 * through copyChosenRow. Both routes write to the shared record set cdsOrcaEvento. The destination
 * branch also refills the delivery address, and this must come after its code is accepted or
 * copied, since the fill takes its source from that code.
 */
#include "header_codes.h"

#include "order_window/encomenda_context.h"
#include "order_window/header/delivery_address.h"
#include "order_window/header/header_code.h"
#include "order_window/shell/key_filters.h"

#include "ui_cli_ore00200.h"

#include "host/controls/btnpesquisa.h"
#include "host/controls/datasource.h"
#include "host/error_path.h"
#include "host/host_services.h"
#include "host/operator_access.h"
#include "layouts/field_names.h"

namespace ore00200 {

using namespace layouts::names;

HeaderCodes::HeaderCodes(EncomendaContext& context, DeliveryAddress& deliveryAddress)
    : ctx_(context),
      deliveryAddress_(deliveryAddress),
      qryVendedor(context.services.suite(), QStringLiteral("ORE00200.qryVendedor")),
      qryVdVend(context.services.suite(), QStringLiteral("ORE00200.qryVdVend"), {QStringLiteral("P_CDVENDEDOR")}),
      qryEmpresa(context.services.suite(), QStringLiteral("ORE00200.qryEmpresa"),
                 {QStringLiteral("P_CDEMPRESA"), QStringLiteral("P_TCDEMPRESA")}),
      dtsTipoRece(new host::DataSource(&context.cdsTipoRece, this)) {
    // The search list and the validator's query bring the same two columns, so one layout serves
    // both.
    const data::FieldDefs vendedor = {data::textField("CDVENDEDOR", 4, "Código"), data::textField("NMFANVEN", 50, "Nome")};
    qryVendedor.recordSet().setFieldDefs(vendedor);
    qryVdVend.recordSet().setFieldDefs(vendedor);
    qryEmpresa.recordSet().setFieldDefs({data::textField("CDEMPRESA", 2, "Código"), data::textField("NMEMPRESA", 40, "Nome"),
                                         data::textField("IDTPIJUREMPR", 1, {}, false),
                                         data::textField("NRINSJUREMPR", 20, {}, false),
                                         data::textField("NMRAZSOCEMPR", 80, {}, false)});
    auto& ui = ctx_.ui;

    // The key-press family: digits and backspace only in every numeric code edit.
    for (QWidget* edit : {static_cast<QWidget*>(ui.dbeVendedor), static_cast<QWidget*>(ui.dbeCdTipoRece),
                          static_cast<QWidget*>(ui.dbeCdEmpresa), static_cast<QWidget*>(ui.dbeFiliDest),
                          static_cast<QWidget*>(ui.dbePais), static_cast<QWidget*>(ui.dbeCdMuni),
                          static_cast<QWidget*>(ui.dbeCdBairro), static_cast<QWidget*>(ui.dbePrcBase),
                          static_cast<QWidget*>(ui.dbeCdFormPgto)})
        Vd_Numericos(edit);

    // dbeVendedorExit, dbeCdTipoReceExit, dbeCdEmpresaExit, dbeFiliDestExit
    connect(ui.dbeVendedor, &host::BoundLineEdit::exit, this, [this] { Vd_Vendedor(false); });
    // The exit handlers pass false, so an edit left empty raises nothing; a caller that must have
    // the code passes true.
    connect(ui.dbeCdTipoRece, &host::BoundLineEdit::exit, this, [this] { Vd_CdTipoRece(false); });
    connect(ui.dbeCdEmpresa, &host::BoundLineEdit::exit, this, [this] { vd_CdEmpresa(false); });
    // An unknown branch raises inside Vd_CdFilialDest, so the address is not refilled from it. An
    // empty code is accepted there, hence the separate test before the fill.
    connect(ui.dbeFiliDest, &host::BoundLineEdit::exit, this, [this] {
        Vd_CdFilialDest();
        if (!ctx_.ui.dbeFiliDest->Text().isEmpty()) deliveryAddress_.EnderecodeEntrega();
    });
    // dbeVendedorChange, dbeCdTipoReceChange, dbeCdEmpresaChange: typing makes the name stale.
    host::connectGuarded(ui.dbeVendedor, &QLineEdit::textEdited, this, [this] { clearNameWhileEditing("NMFANVEN"); });
    // Qt emits textEdited for the user's typing only, not when the program sets the text, so the
    // code written back by a validator or a search does not wipe the name that goes with it.
    host::connectGuarded(ui.dbeCdTipoRece, &QLineEdit::textEdited, this, [this] { clearNameWhileEditing("NMTPRECEOREV"); });
    host::connectGuarded(ui.dbeCdEmpresa, &QLineEdit::textEdited, this, [this] { clearNameWhileEditing("NMEMPRESA"); });

    // btnVend: every search reads the sellers again.
    ui.btnVend->setLookup(&qryVendedor);
    connect(ui.btnVend, &host::BtnPesquisa::beforePesq, this, [this] { qryVendedor.Close(); });
    connect(ui.btnVend, &host::BtnPesquisa::afterPesq, this, [this] {
        copyChosenRow(ctx_, qryVendedor.recordSet(), {{"CDVENDEDOR", "CDVENDEDOR"}, {"NMFANVEN", "NMFANVEN"}});
    });
    // sbtTipoReceBeforePesq, sbtTipoReceAfterPesq: the server lists every type.
    ui.sbtTipoRece->setListSource(dtsTipoRece);
    // The validator leaves only the type it looked up in cdsTipoRece, so the full list has to be
    // loaded again before each search.
    connect(ui.sbtTipoRece, &host::BtnPesquisa::beforePesq, this,
            [this] { ctx_.cdsTipoRece.setData(ctx_.rdmEncomenda.GetTipoRece(QString()).asPacket()); });
    connect(ui.sbtTipoRece, &host::BtnPesquisa::afterPesq, this, [this] {
        copyChosenRow(ctx_, ctx_.cdsTipoRece, {{"CDTPRECEOREV", "CDTPRECEOREV"}, {"NMTPRECEOREV", "NMTPRECEOREV"}});
    });
    // btnPesqEmpresaBeforePesq, btnPesqEmpresaAfterPesq: every company.
    ui.btnPesqEmpresa->setLookup(&qryEmpresa);
    connect(ui.btnPesqEmpresa, &host::BtnPesquisa::beforePesq, this, [this] {
        qryEmpresa.Close();
        // The validator runs this same query with its own values, so both parameters are set on
        // each use; otherwise the search would list just the last company checked.
        qryEmpresa.ParamByName(QStringLiteral("P_CDEMPRESA")) = QString();
        qryEmpresa.ParamByName(QStringLiteral("P_TCDEMPRESA")) = QStringLiteral("T");
        qryEmpresa.Open();
    });
    connect(ui.btnPesqEmpresa, &host::BtnPesquisa::afterPesq, this, [this] {
        // The company's code has another name in the header, CDEMPRESAORCA, so the pair cannot be
        // copied by equal names.
        copyChosenRow(ctx_, qryEmpresa.recordSet(), {{"CDEMPRESAORCA", "CDEMPRESA"}, {"NMEMPRESA", "NMEMPRESA"}});
    });
    // btnFiliDestAfterPesq. The chosen branch's address is filled at once, as leaving its code
    // does: the header's checks never look at it again, so the order would keep the old address.
    ui.btnFiliDest->setLookup(&ctx_.qryFilial);
    connect(ui.btnFiliDest, &host::BtnPesquisa::beforePesq, this, [this] { ctx_.qryFilial.Close(); });
    connect(ui.btnFiliDest, &host::BtnPesquisa::afterPesq, this, [this] {
        // The chosen CDFILIAL goes into CDFILDESTENC. The header has a CDFILIAL of its own, the
        // order's branch, which must not be overwritten here.
        copyChosenRow(ctx_, ctx_.qryFilial.recordSet(), {{"CDFILDESTENC", "CDFILIAL"}, {"NMFILIAL", "NMFILIAL"}});
        deliveryAddress_.EnderecodeEntrega();
    });
}

// These two buttons point at queries that are members of this object, so they must let go before
// the members are destroyed. btnFiliDest needs no such step, as its query belongs to the context.
HeaderCodes::~HeaderCodes() {
    ctx_.ui.btnVend->setLookup(nullptr);
    ctx_.ui.btnPesqEmpresa->setLookup(nullptr);
}

// Outside an edit the header's fields must not be written, so the name stays as stored.
void HeaderCodes::clearNameWhileEditing(const char* nameField) {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    if (header.editing()) header.field(nameField).clear();
}

// Does nothing on a browsed header, because checkHeaderCode may write the padded code. A typed
// "12" is looked up as "0012"; returning false from the look-up makes checkHeaderCode empty the
// name and raise VEND_N_CAD.
void HeaderCodes::Vd_Vendedor(bool required) {
    if (!ctx_.cdsOrcaEvento.editing()) return;
    checkHeaderCode(ctx_, {ctx_.ui.dbeVendedor, "CDVENDEDOR", "NMFANVEN", 4, "VEND_N_INF", "VEND_N_CAD"}, required,
                    [this](const QString& code) {
                        // The query is closed first so that Open runs it again with the new code
                        // instead of keeping the previous seller's row.
                        qryVdVend.Close();
                        qryVdVend.ParamByName(QStringLiteral("P_CDVENDEDOR")) = code;
                        qryVdVend.Open();
                        if (qryVdVend.IsEmpty()) return false;
                        ctx_.cdsOrcaEvento.field(NMFANVEN).setValue(qryVdVend.FieldByName(QStringLiteral("NMFANVEN")).value());
                        return true;
                    });
}

void HeaderCodes::Vd_CdTipoRece(bool required) {
    if (!ctx_.cdsOrcaEvento.editing()) return;
    checkHeaderCode(ctx_, {ctx_.ui.dbeCdTipoRece, "CDTPRECEOREV", "NMTPRECEOREV", 2, "TIPORECE_N_INFO", "TIPORECE_N_CAD"},
                    required, [this](const QString& code) {
                        data::RecordSet& types = ctx_.cdsTipoRece;
                        // Replaces the whole content of the shared cdsTipoRece with the answer for
                        // this one code, so an empty set means that the code is unknown.
                        types.setData(ctx_.rdmEncomenda.GetTipoRece(code).asPacket());
                        if (types.isEmpty()) return false;
                        data::RecordSet& header = ctx_.cdsOrcaEvento;
                        header.field(CDTPRECEOREV).setValue(types.field(CDTPRECEOREV).value());
                        header.field(NMTPRECEOREV).setValue(types.field(NMTPRECEOREV).value());
                        return true;
                    });
}

// Two different refusals are possible: a company that is not found raises EMPR_NAO_CAD through
// checkHeaderCode, and one the operator may not use raises Emp_Nr from inside the look-up.
void HeaderCodes::vd_CdEmpresa(bool required) {
    if (!ctx_.cdsOrcaEvento.editing()) return;
    checkHeaderCode(ctx_, {ctx_.ui.dbeCdEmpresa, "CDEMPRESAORCA", "NMEMPRESA", 2, "EMPR_DEVE", "EMPR_NAO_CAD"}, required,
                    [this](const QString& code) {
                        qryEmpresa.Close();
                        qryEmpresa.ParamByName(QStringLiteral("P_CDEMPRESA")) = code;
                        qryEmpresa.ParamByName(QStringLiteral("P_TCDEMPRESA")) = QString();
                        qryEmpresa.Open();
                        if (qryEmpresa.IsEmpty()) return false;
                        data::RecordSet& header = ctx_.cdsOrcaEvento;
                        header.field(CDEMPRESAORCA).setValue(qryEmpresa.FieldByName(QStringLiteral("CDEMPRESA")).value());
                        header.field(NMEMPRESA).setValue(qryEmpresa.FieldByName(QStringLiteral("NMEMPRESA")).value());
                        // The check runs after the name is written, so a refused company keeps its
                        // code and name in the header while the error goes on and the focus
                        // returns to the edit.
                        if (!host::AcessoOperEmpresa(ctx_.services, ctx_.services.Operador(), code))
                            ctx_.fail(ctx_.ui.dbeCdEmpresa, "Emp_Nr");
                        return true;
                    });
}

// Unlike the other validators, this one also checks an order that is only browsed. The code is
// never required, so an empty one passes in both cases.
void HeaderCodes::Vd_CdFilialDest() {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    if (!header.active() || header.isEmpty()) return;
    host::LookupQuery& query = ctx_.qryVdFilial;
    const auto lookUp = [this, &query, &header](const QString& code) {
        query.Close();
        query.ParamByName(QStringLiteral("P_CDFILIAL")) = code;
        query.Open();
        if (query.IsEmpty()) return false;
        // The look-up serves both cases, and a browsed header must not be written, so the name is
        // copied only during an edit.
        if (header.editing()) header.field(NMFILIAL).setValue(query.FieldByName(QStringLiteral("NMFILIAL")).value());
        return true;
    };
    // No key is given for an empty code, which is sound only because checkHeaderCode is called
    // below with required false.
    const HeaderCode code{ctx_.ui.dbeFiliDest, "CDFILDESTENC", "NMFILIAL", 4, nullptr, "FILI_N_CAD"};
    if (header.editing()) {
        checkHeaderCode(ctx_, code, false, lookUp);
        return;
    }
    // A browsed order's branch is stored, padded and named: it can only be checked.
    const QString stored = headerText(ctx_, code.field);
    // Here an unknown code raises the same FILI_N_CAD as in an edit, but the stored name is left
    // as it is.
    if (!stored.isEmpty() && !lookUp(stored)) ctx_.fail(code.edit, code.unknownKey);
}

}  // namespace ore00200
