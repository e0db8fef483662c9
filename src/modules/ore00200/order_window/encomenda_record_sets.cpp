/*
 * Defines the fields of the order window's record sets, one function for each. Most start from the
 * packet layout of the data they receive, and where the screen needs it ScreenFields adds
 * captions, visibility, formats and calculated fields. A few list their fields by hand or reuse
 * another function's result. The EncomendaContext constructor calls each function once to build
 * the record set of the same name, and all() offers the same functions as a table with their
 * names.
 */
#include "encomenda_record_sets.h"

#include "layouts/field_names.h"
#include "layouts/packets.h"
#include "layouts/screen_fields.h"

#include <array>

namespace ore00200::record_sets {

using namespace layouts::names;
using layouts::ScreenFields;

using data::FieldDef;
using data::FieldDefs;
using data::floatField;
using data::textField;

namespace {

// Gives a name to the false passed as textField's visibility argument.
constexpr bool hidden = false;
constexpr const char* money = "#,##0.00";
// Entry leaves out the thousands separator that the display format has, so an amount is typed as
// plain digits with two decimals.
constexpr const char* moneyEntry = "0.00";

// Leaving out the edit format clears the field's editFormat; it does not keep an earlier one. The
// field is taken by value, so the caller's copy is unchanged.
FieldDef formatted(FieldDef field, std::string display, std::string edit = {}) {
    field.displayFormat = std::move(display);
    field.editFormat = std::move(edit);
    return field;
}

// For a single field in a list written by hand; the ScreenFields chains use their own readOnly.
FieldDef readOnly(FieldDef field) {
    field.readOnly = true;
    return field;
}

}  // namespace

// Six packet fields are shown in the list. The others stay defined, which is why NMTPRECEOREV can
// still be the anchor for a calculated field and unlisted fields such as CDFORMPGTO get captions.
// NMCLIENTE and DSORCAEVEN are calculated, so the screen has to fill them; DSORCAEVEN is never a
// visible column by default.
FieldDefs cdsOrcaEvento() {
    return ScreenFields(layouts::orcaEvento())
        .shownOnly({NRORCAEVENTO, NRSEQORCAEVE, NMFANTCLIE, DTHRENTROREV, IDENDENTOREV, IDSITUORCEVE})
        .labels({{NRORCAEVENTO, "Nr. Encomenda"}, {NRSEQORCAEVE, "Nr. Seq."}, {NMFANTCLIE, "Cliente"},
                 {DTHRENTROREV, "Data de Entrega"}, {IDENDENTOREV, "Tipo da Entrega"}, {IDSITUORCEVE, "Situação"},
                 {DSENDENTOREV, "Local de Entrega"}, {CDFORMPGTO, "Código"}, {DSCOMPENDORCEVE, "Complemento"},
                 {NMFORMPGTO, "Nome"}})
        .calculatedAfter(NMFANTCLIE, textField("NMCLIENTE", 100, "Cliente"))
        .calculatedAfter(NMTPRECEOREV, textField("DSORCAEVEN", 50, {}, hidden));
}

// The quantity shares the two-decimal money format with the amounts. VRTOTALITEM is calculated and
// gets a display format only. cdsNrItem and cdsItemOrcaAux are built from this function, so a
// change here reaches them as well.
FieldDefs cdsItemOrcaEven() {
    return ScreenFields(layouts::itemOrcaEven())
        .hidden({IDAPRPROENTR, CDOPLIBPRORE, DTLIBPRODORE, CDGRUPPRODREL, CDSUBGRPRODREL, VRCUSTOESTPROD})
        .format({QTITEMORCEVE, VRITEMORCEVE, VRDESCITOREV, VRACREITOREV}, money, moneyEntry)
        .labels({{VRDESCITOREV, "Desconto"}, {VRACREITOREV, "Acréscimo"}})
        .calculatedAfter(SGUNIDADE, formatted(floatField("VRTOTALITEM"), money));
}

// The three key fields stay in the rows, since they tie a remark to its order, but the user does
// not see them.
FieldDefs cdsObsExtOrcaEv() {
    return ScreenFields(layouts::obsExtOrcaEv()).hidden({CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE});
}

FieldDefs cdsObsInt() {
    return ScreenFields(layouts::obsInt()).labels({{CDDEPTO, "Código"}, {NMDEPTO, "Nome do Departamento"}});
}

// The percent sign belongs to the display format only; the edit format leaves it out so that the
// user types just the number. cdsAuxPrazoPgtoClie takes over this definition.
FieldDefs cdsPrazoPgto() {
    return ScreenFields(layouts::prazoPgto())
        .labels({{QTDIASPGTOREV, "Prazo"}, {VRPERCPGTOREV, "Percentual"}})
        .format({VRPERCPGTOREV}, "#0.00 %", "#0.00");
}

FieldDefs cdsEndeNovoClie() { return layouts::endeNovoClie().defs(); }

// Written out by hand instead of being derived from layouts::endeNovoClie(), so a field added or
// widened in that packet does not arrive here by itself. Every field is text, and DSPTOREFEORE is
// the one marked read-only.
FieldDefs cdsEndeNovoClieAux() {
    return {
        textField("CDFILIAL", 4),      textField("NRORCAEVENTO", 10), textField("NRSEQORCAEVE", 2),
        textField("NRINSJURORCA", 20), textField("IDTPINJUORCA", 1),  textField("CDPAIS", 4),
        textField("SGESTADO", 2),      textField("CDMUNICIPIO", 4),   textField("DSENDECLIORE", 50),
        textField("NMBAIRCLIORE", 30), textField("DSCOENDCLORE", 200), textField("NRCEPCLIEORE", 15),
        textField("NRTELEXCLIOR", 25), textField("NRRAMACLIORE", 4),  textField("NRTELECLIORE", 25),
        textField("NRFAXCLIEORE", 25), textField("NMCONTCLIORE", 30), textField("NRTELECLIOR1", 25),
        textField("NRRAMACLIOR1", 4),  textField("CDBAIRRO", 10),     textField("NRCELCLIORE1", 25),
        readOnly(textField("DSPTOREFEORE", 30)),                      textField("NRTELERESOR1", 25),
        textField("DSEMAILCLOR1", 50), textField("DSEMAILCLOR2", 50), textField("NMPAIS", 30),
        textField("NMESTADO", 30),     textField("NMMUNICIPIO", 30),  textField("NMBAIRRO", 50),
        textField("NMFANTCLIE", 50),   textField("NMRAZSOCCLIE", 50),
    };
}

FieldDefs cdsInteclieOrev() { return layouts::inteclieOrev().defs(); }

FieldDefs cdsTotalItem() { return layouts::totalItem().defs(); }

FieldDefs cdsParamOrcaEve() { return layouts::paramOrcaEve().defs(); }

FieldDefs cdsErro() { return ScreenFields(layouts::erro()).labels({{CDTABELA, "Tabela"}, {CDERRO, "Erro"}}); }

FieldDefs cdsVdProduto() { return layouts::vdProduto().defs(); }

// The same fields in the same order as the order's items, calculated total included, so a field
// has the same index in both.
FieldDefs cdsNrItem() { return cdsItemOrcaEven(); }

FieldDefs cdsItemOrcaAux() { return cdsItemOrcaEven(); }

FieldDefs cdsProdOrca() { return layouts::prodOrca().defs(); }

FieldDefs cdsPrazoProd() { return layouts::prazoProd().defs(); }

FieldDefs cdsProdutoCompra() { return layouts::produtoCompra().defs(); }

FieldDefs cdsDesconto() { return layouts::desconto().defs(); }

// Shares the discount layout, so both discount record sets can be read with the same field names.
FieldDefs cdsDescSemGrupo() { return cdsDesconto(); }

// No packet layout stands behind this list: just a product's code and name, with captions for
// showing them.
FieldDefs cdsPrecoZero() {
    return {textField("CDARVPROD", 20, "Código"), textField("NMPRODUTO", 50, "Nome do Produto")};
}

FieldDefs cdsItemPrecoBase() { return layouts::itemPrecoBase().defs(); }

// Built on the same packet as cdsBairro, but here the route and freight columns stay visible. The
// freight uses the money format for editing too, so unlike the item amounts it keeps the thousands
// separator there.
FieldDefs cdsVrFreteBairro() {
    return ScreenFields(layouts::bairro())
        .labels({{CDBAIRRO, "Código"}, {NMBAIRRO, "Nome"}, {NMROTATRANS, "Rota"}, {VRFRETEROTA, "Vr. Frete"}})
        .format({VRFRETEROTA}, money, money);
}

FieldDefs cdsTipoRece() {
    return ScreenFields(layouts::tipoRece()).labels({{CDTPRECEOREV, "Código"}, {NMTPRECEOREV, "Nome"}});
}

FieldDefs cdsObsCliente() { return layouts::obsCliente().defs(); }

FieldDefs cdsImpCli() { return layouts::impCli().defs(); }

FieldDefs cdsImpPrazoCli() { return layouts::impPrazoCli().defs(); }

FieldDefs cdsEndeFili() { return layouts::endeFili().defs(); }

FieldDefs cdsEnderecoFilial() { return layouts::enderecoFilial().defs(); }

// The district's name is read-only while its code CDBAIRRO is not, so the name cannot be typed
// apart from the code.
FieldDefs cdsCliente() {
    return ScreenFields(layouts::cliente())
        .labels({{DSENDECLIE, "Endereço"}, {CDBAIRRO, "Bairro"}, {NMBAIRRO, "Nome do Bairro"},
                 {CDMUNICIPIO, "Município"}, {NMMUNICIPIO, "Nome Município"}, {SGESTADO, "Estado"},
                 {CDPAIS, "País"}, {NMPAIS, "Nome País"}, {DSCOMPENDCLI, "Complemento"}})
        .readOnly(NMBAIRRO)
        .hidden({DSPTOREFECLI, NMCONTCLIE});
}

// Route and freight are hidden but still defined, so code can read the freight of a chosen
// district although the list shows only its code and name.
FieldDefs cdsBairro() {
    return ScreenFields(layouts::bairro())
        .labels({{CDBAIRRO, "Código"}, {NMBAIRRO, "Nome"}, {NMROTATRANS, "Rota"}, {VRFRETEROTA, "Vr. Frete"}})
        .hidden({NMROTATRANS, VRFRETEROTA})
        .format({VRFRETEROTA}, money, money);
}

FieldDefs cdsAuxPrazoPgtoClie() { return cdsPrazoPgto(); }

// Takes the bare packet layout, without the captions and percent format that cdsPrazoPgto adds.
FieldDefs cdsPrazoFilho() { return layouts::prazoPgto().defs(); }

FieldDefs cdsVdDepto() { return layouts::vdDepto().defs(); }

FieldDefs cdsBuscaNovoCli() { return layouts::buscaNovoCli().defs(); }

// The user sees the product's code and name; CDPRODUTO and the two other hidden fields remain in
// each row for code to read.
FieldDefs cdsProdSemDep() {
    return ScreenFields(layouts::prodSemDep())
        .labels({{CDARVPROD, "Código"}, {NMPRODUTO, "Nome do Produto"}})
        .hidden({CDPRODUTO, CDDEPTPEDORC, CDFILIPEDORC});
}

// The order number, product key, suborder and branch are hidden yet stay readable in the row
// beside the three captioned columns.
FieldDefs cdsPedidoOp() {
    return ScreenFields(layouts::pedidoOp())
        .labels({{NRORDPROD, "Nr. Op."}, {CDARVPROD, "Código"}, {NMPRODUTO, "Nome do Produto"}})
        .hidden({NRPEDIDO, CDPRODUTO, NRSUBORDPROD, CDFILIAL});
}

FieldDefs cdsLocalImpre() { return layouts::localImpre().defs(); }

// Each entry pairs a name with a function pointer, so no layout is built until a caller invokes
// it. The array is static because the returned span only points at it; a local array would be gone
// after the return. A new record set needs a function, an entry here with the size 37 raised to
// match, and its member and initialiser in EncomendaContext.
std::span<const RecordSetLayout> all() {
    static constexpr std::array<RecordSetLayout, 37> layouts = {{
        {"cdsOrcaEvento", cdsOrcaEvento},
        {"cdsItemOrcaEven", cdsItemOrcaEven},
        {"cdsObsExtOrcaEv", cdsObsExtOrcaEv},
        {"cdsObsInt", cdsObsInt},
        {"cdsPrazoPgto", cdsPrazoPgto},
        {"cdsEndeNovoClie", cdsEndeNovoClie},
        {"cdsEndeNovoClieAux", cdsEndeNovoClieAux},
        {"cdsInteclieOrev", cdsInteclieOrev},
        {"cdsTotalItem", cdsTotalItem},
        {"cdsParamOrcaEve", cdsParamOrcaEve},
        {"cdsErro", cdsErro},
        {"cdsVdProduto", cdsVdProduto},
        {"cdsNrItem", cdsNrItem},
        {"cdsItemOrcaAux", cdsItemOrcaAux},
        {"cdsProdOrca", cdsProdOrca},
        {"cdsPrazoProd", cdsPrazoProd},
        {"cdsProdutoCompra", cdsProdutoCompra},
        {"cdsDesconto", cdsDesconto},
        {"cdsDescSemGrupo", cdsDescSemGrupo},
        {"cdsPrecoZero", cdsPrecoZero},
        {"cdsItemPrecoBase", cdsItemPrecoBase},
        {"cdsVrFreteBairro", cdsVrFreteBairro},
        {"cdsTipoRece", cdsTipoRece},
        {"cdsObsCliente", cdsObsCliente},
        {"cdsImpCli", cdsImpCli},
        {"cdsImpPrazoCli", cdsImpPrazoCli},
        {"cdsEndeFili", cdsEndeFili},
        {"cdsEnderecoFilial", cdsEnderecoFilial},
        {"cdsCliente", cdsCliente},
        {"cdsBairro", cdsBairro},
        {"cdsAuxPrazoPgtoClie", cdsAuxPrazoPgtoClie},
        {"cdsPrazoFilho", cdsPrazoFilho},
        {"cdsVdDepto", cdsVdDepto},
        {"cdsBuscaNovoCli", cdsBuscaNovoCli},
        {"cdsProdSemDep", cdsProdSemDep},
        {"cdsPedidoOp", cdsPedidoOp},
        {"cdsLocalImpre", cdsLocalImpre},
    }};
    // Here layouts is the local array, which hides the namespace of the same name inside this
    // function.
    return {layouts.data(), layouts.size()};
}

}  // namespace ore00200::record_sets
