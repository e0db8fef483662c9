/*
 * Keeps the country, state, city and neighbourhood of the order header consistent while the clerk
 * types them, leaves their fields or picks them from a search. Leaving a field runs its validator,
 * which looks the code up and writes the row's values into cdsOrcaEvento; changing a code runs a
 * reaction that empties the levels below it. Each search passes on the codes already in the header
 * and copies the chosen row back into it. Typing and searching therefore meet in the same header
 * fields, and a code written by either can set off the reactions. The constructor hooks these
 * paths up and the destructor takes back what the context and the buttons would otherwise still
 * hold.
 */
#include "address_codes.h"

#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"
#include "order_window/header/header_code.h"
#include "order_window/shell/key_filters.h"

#include "ui_cli_ore00200.h"

#include "data/text_util.h"
#include "host/controls/btnpesquisa.h"
#include "host/controls/busyindicator.h"
#include "host/controls/datasource.h"
#include "host/host_services.h"
#include "layouts/field_names.h"

namespace ore00200 {

using namespace layouts::names;

namespace {

/// Runs `query` again with the given parameters; true when it found a row.
bool reopen(host::LookupQuery& query, std::initializer_list<std::pair<const char*, QString>> params) {
    // Closing comes first so that Open runs with the new parameter values and cannot go on showing
    // the row of the previous code. When the result is true the query stays open on the found row,
    // which the validators then read through valueOf.
    query.Close();
    for (const auto& [name, value] : params) query.ParamByName(QString::fromLatin1(name)) = value;
    query.Open();
    return !query.IsEmpty();
}

// Reads the current row, so it is meant to be called only after reopen has returned true.
data::Value valueOf(host::LookupQuery& query, const char* field) { return query.FieldByName(QString::fromLatin1(field)).value(); }

}  // namespace

// Searching and validating use separate queries, so checking a typed code does not disturb the
// list behind a search button. The names given to each query are the parameters set before it is
// opened; the state's validation query takes the abbreviation alone, while its search list takes
// the country.
AddressCodes::AddressCodes(EncomendaContext& context)
    : ctx_(context),
      qryPais(context.services.suite(), QStringLiteral("ORE00200.qryPais")),
      qryEstado(context.services.suite(), QStringLiteral("ORE00200.qryEstado"), {QStringLiteral("P_CDPAIS")}),
      qryMunicipio(context.services.suite(), QStringLiteral("ORE00200.qryMunicipio"),
                   {QStringLiteral("P_CDPAIS"), QStringLiteral("P_SGESTADO")}),
      qryVd_Pais(context.services.suite(), QStringLiteral("ORE00200.qryVd_Pais"), {QStringLiteral("P_CDPAIS")}),
      qryVd_Estado(context.services.suite(), QStringLiteral("ORE00200.qryVd_Estado"), {QStringLiteral("P_SGESTADO")}),
      qryVd_Municipio(context.services.suite(), QStringLiteral("ORE00200.qryVd_Municipio"),
                      {QStringLiteral("P_SGESTADO"), QStringLiteral("P_CDMUNICIPIO")}),
      qryVd_Bairro(context.services.suite(), QStringLiteral("ORE00200.qryVd_Bairro"),
                   {QStringLiteral("P_CDPAIS"), QStringLiteral("P_SGESTADO"), QStringLiteral("P_CDMUNICIPIO"),
                    QStringLiteral("P_CDBAIRRO")}),
      dtsBairro(new host::DataSource(&context.cdsBairro, this)) {
    // The field names given here are the ones the afterPesq handlers copy from, so renaming one
    // means changing the matching copyChosenRow call too.
    qryPais.recordSet().setFieldDefs({data::textField("CDPAIS", 4, "Código"), data::textField("NMPAIS", 30, "Nome")});
    qryEstado.recordSet().setFieldDefs({data::textField("SGESTADO", 2, "Sigla"), data::textField("NMESTADO", 30, "Nome")});
    qryMunicipio.recordSet().setFieldDefs(
        {data::textField("CDMUNICIPIO", 4, "Código"), data::textField("NMMUNICIPIO", 30, "Nome")});
    auto& ui = ctx_.ui;

    // dbeEstadoKeyPress: letters only, shown in upper case (the edit's own setting).
    Vd_Letras(ui.dbeEstado);

    // dbePaisExit, dbeEstadoExit, dbeCdMuniExit, dbeCdBairroExit
    connect(ui.dbePais, &host::BoundLineEdit::exit, this, [this] { Vd_Pais(true); });
    connect(ui.dbeEstado, &host::BoundLineEdit::exit, this, [this] { Vd_Estado(true); });
    connect(ui.dbeCdMuni, &host::BoundLineEdit::exit, this, [this] { Vd_Municipio(true); });
    connect(ui.dbeCdBairro, &host::BoundLineEdit::exit, this, [this] { Vd_Bairro(true); });

    // The clearing chain (dbePaisChange, dbeEstadoChange, dbeCdMuniChange, dbeCdBairroChange).
    ctx_.dbePaisChange.handler = [this] {
        // These lists name the dependent fields of all lower levels outright, so the result does
        // not rest on one reaction setting off the next. A new level or name field has to be added
        // to each list above it.
        clearWhileEditing({"NMPAIS", "CDMUNICIPIO", "NMMUNICIPIO", "SGESTADO", "CDBAIRRO", "NMBAIENTOREV"});
    };
    ctx_.dbeEstadoChange.handler = [this] { clearWhileEditing({"CDMUNICIPIO", "NMMUNICIPIO", "CDBAIRRO", "NMBAIENTOREV"}); };
    ctx_.dbeCdMuniChange.handler = [this] { clearWhileEditing({"NMMUNICIPIO", "CDBAIRRO", "NMBAIENTOREV"}); };
    ctx_.dbeCdBairroChange.handler = [this] { clearWhileEditing({"NMBAIENTOREV"}); };

    // btpPaisNormAfterPesq: all countries, read again at every search.
    ui.btpPaisNorm->setLookup(&qryPais);
    connect(ui.btpPaisNorm, &host::BtnPesquisa::beforePesq, this, [this] { qryPais.Close(); });
    connect(ui.btpPaisNorm, &host::BtnPesquisa::afterPesq, this,
            [this] { copyChosenRow(ctx_, qryPais.recordSet(), {{"CDPAIS", "CDPAIS"}, {"NMPAIS", "NMPAIS"}}); });
    // btpEstadoBeforePesq, btpEstadoAfterPesq: the states of the country.
    ui.btpEstado->setLookup(&qryEstado);
    connect(ui.btpEstado, &host::BtnPesquisa::beforePesq, this, [this] {
        qryEstado.Close();
        // The country is read from the header at each search, so the list follows the code as it
        // stands at that moment.
        qryEstado.ParamByName(QStringLiteral("P_CDPAIS")) = headerText(ctx_, "CDPAIS");
    });
    connect(ui.btpEstado, &host::BtnPesquisa::afterPesq, this,
            [this] { copyChosenRow(ctx_, qryEstado.recordSet(), {{"SGESTADO", "SGESTADO"}}); });
    // btpMunicipiClieBeforePesq, btpMunicipiClieAfterPesq: the cities of the state.
    ui.btpMunicipiClie->setLookup(&qryMunicipio);
    connect(ui.btpMunicipiClie, &host::BtnPesquisa::beforePesq, this, [this] {
        qryMunicipio.Close();
        qryMunicipio.ParamByName(QStringLiteral("P_CDPAIS")) = headerText(ctx_, "CDPAIS");
        qryMunicipio.ParamByName(QStringLiteral("P_SGESTADO")) = headerText(ctx_, "SGESTADO");
    });
    connect(ui.btpMunicipiClie, &host::BtnPesquisa::afterPesq, this, [this] {
        // The code is listed before the name because a changed CDMUNICIPIO empties NMMUNICIPIO;
        // copied the other way round, the name just written would be lost.
        copyChosenRow(ctx_, qryMunicipio.recordSet(), {{"CDMUNICIPIO", "CDMUNICIPIO"}, {"NMMUNICIPIO", "NMMUNICIPIO"}});
    });
    // btnBairroBeforePesq, btnBairroAfterPesq: the city's neighbourhoods with their routes'
    // freight, from the server.
    ui.btnBairro->setListSource(dtsBairro);
    connect(ui.btnBairro, &host::BtnPesquisa::beforePesq, this, [this] {
        // A local object, so it lasts until the server's answer has been loaded and is also
        // released when the call throws.
        host::BusyGuard busy(ctx_.services.mainWindow(), 6);
        ctx_.cdsBairro.setData(ctx_.rdmEncomenda
                                   .GetBairro(headerText(ctx_, "CDPAIS"), headerText(ctx_, "SGESTADO"),
                                              headerText(ctx_, "CDMUNICIPIO"))
                                   .asPacket());
    });
    connect(ui.btnBairro, &host::BtnPesquisa::afterPesq, this, [this] {
        double& frete = ctx_.state.doValorFrete;
        // Zeroed before the copy so that a failure on the way leaves no freight of an earlier
        // choice. If the last choice cost 12.50 and the copy throws, the state holds 0 and not
        // 12.50.
        frete = 0;
        copyChosenRow(ctx_, ctx_.cdsBairro, {{"CDBAIRRO", "CDBAIRRO"}, {"NMBAIENTOREV", "NMBAIRRO"}});
        // The freight is read from the chosen row of the list, since it is not among the fields
        // copied to the header. Vd_Bairro leaves this value as it is.
        frete = ctx_.cdsBairro.field(VRFRETEROTA).asFloat();
    });
}

// The change handlers capture this object but are stored in the context, which outlives it, so
// they must be emptied here. The lookups are members that are destroyed right after this body, so
// the buttons have to let go of them first.
AddressCodes::~AddressCodes() {
    for (ChangeReaction* reaction : {&ctx_.dbePaisChange, &ctx_.dbeEstadoChange, &ctx_.dbeCdMuniChange, &ctx_.dbeCdBairroChange})
        reaction->handler = nullptr;
    for (host::BtnPesquisa* button : {ctx_.ui.btpPaisNorm, ctx_.ui.btpEstado, ctx_.ui.btpMunicipiClie})
        button->setLookup(nullptr);
}

// Compares the header's sequence with the main order's. On any other sequence the validators
// return without looking up or refusing anything, whereas the clearing chain still works there,
// because clearWhileEditing asks only whether the header is being edited.
bool AddressCodes::checksAddress() const {
    const data::RecordSet& header = ctx_.cdsOrcaEvento;
    return header.editing() && headerText(ctx_, "NRSEQORCAEVE").toStdString() == codes::SeqPrincipal;
}

// Until the parameters are loaded no code is mandatory. Trailing blanks are dropped before
// comparing, so a stage stored padded, such as "L  ", still counts as "L".
bool AddressCodes::addressRequired() const {
    const data::RecordSet& parameters = ctx_.cdsParamOrcaEve;
    return parameters.active() && !parameters.isEmpty() &&
           data::text_util::withoutTrailingBlanks(parameters.field(IDETAPENDENTINF).asString()) ==
               codes::EnderecoCompletoNaEntrada;
}

// Does nothing outside editing, so showing another order does not wipe its address. Fields that
// are already empty are left untouched: with a city code but no city name, only the code is
// cleared, and a reaction set off by that finds less left to do.
void AddressCodes::clearWhileEditing(std::initializer_list<const char*> fields) {
    data::RecordSet& header = ctx_.cdsOrcaEvento;
    if (!header.editing()) return;
    for (const char* field : fields)
        if (!header.field(field).asString().empty()) header.field(field).clear();
}

// The lookup passed to checkHeaderCode returns false when the query finds no row, and the header
// is then not written by it. When a row is found, the header receives the code and name as the
// query returns them, not as they were typed.
void AddressCodes::Vd_Pais(bool) {
    if (!checksAddress()) return;
    checkHeaderCode(ctx_, {ctx_.ui.dbePais, "CDPAIS", "NMPAIS", 4, "Pais_Inf", "Pais_Nao_Cad"}, addressRequired(),
                    [this](const QString& code) {
                        if (!reopen(qryVd_Pais, {{"P_CDPAIS", code}})) return false;
                        data::RecordSet& header = ctx_.cdsOrcaEvento;
                        header.field(NMPAIS).setValue(valueOf(qryVd_Pais, "NMPAIS"));
                        header.field(CDPAIS).setValue(valueOf(qryVd_Pais, "CDPAIS"));
                        return true;
                    });
}

// There is no name field for the state, hence the null in its place; only the abbreviation is
// written back. If the query returns the text the header already holds, the city and neighbourhood
// stay.
void AddressCodes::Vd_Estado(bool) {
    if (!checksAddress()) return;
    checkHeaderCode(ctx_, {ctx_.ui.dbeEstado, "SGESTADO", nullptr, 0, "Est_Inf", "Est_Nao_Cad"}, addressRequired(),
                    [this](const QString& code) {
                        if (!reopen(qryVd_Estado, {{"P_SGESTADO", code}})) return false;
                        ctx_.cdsOrcaEvento.field(SGESTADO).setValue(valueOf(qryVd_Estado, "SGESTADO"));
                        return true;
                    });
}

// The state comes from the header and not from the typed code, so the same city code can be
// accepted under one state and refused under another.
void AddressCodes::Vd_Municipio(bool) {
    if (!checksAddress()) return;
    checkHeaderCode(ctx_, {ctx_.ui.dbeCdMuni, "CDMUNICIPIO", "NMMUNICIPIO", 4, "MUNI_N_INF", "Muni_Nao_Cad"},
                    addressRequired(), [this](const QString& code) {
                        if (!reopen(qryVd_Municipio, {{"P_SGESTADO", headerText(ctx_, "SGESTADO")}, {"P_CDMUNICIPIO", code}}))
                            return false;
                        data::RecordSet& header = ctx_.cdsOrcaEvento;
                        // The code is written before the name: if the returned code differs from
                        // the header's text, its reaction clears the name, which the next line
                        // then fills in.
                        header.field(CDMUNICIPIO).setValue(valueOf(qryVd_Municipio, "CDMUNICIPIO"));
                        header.field(NMMUNICIPIO).setValue(valueOf(qryVd_Municipio, "NMMUNICIPIO"));
                        return true;
                    });
}

// The three upper codes are taken from the header as they stand, so a neighbourhood is only found
// when those already match it.
void AddressCodes::Vd_Bairro(bool) {
    if (!checksAddress()) return;
    checkHeaderCode(ctx_, {ctx_.ui.dbeCdBairro, "CDBAIRRO", "NMBAIENTOREV", 10, "BAIRRO_INF", "BAIRRO_NAO_CAD"},
                    addressRequired(), [this](const QString& code) {
                        if (!reopen(qryVd_Bairro, {{"P_CDPAIS", headerText(ctx_, "CDPAIS")},
                                                   {"P_SGESTADO", headerText(ctx_, "SGESTADO")},
                                                   {"P_CDMUNICIPIO", headerText(ctx_, "CDMUNICIPIO")},
                                                   {"P_CDBAIRRO", code}}))
                            return false;
                        data::RecordSet& header = ctx_.cdsOrcaEvento;
                        // Code first here as well, for its reaction empties NMBAIENTOREV. The name
                        // has a different field name on each side: NMBAIRRO in the query,
                        // NMBAIENTOREV in the header.
                        header.field(CDBAIRRO).setValue(valueOf(qryVd_Bairro, "CDBAIRRO"));
                        header.field(NMBAIENTOREV).setValue(valueOf(qryVd_Bairro, "NMBAIRRO"));
                        return true;
                    });
}

}  // namespace ore00200
