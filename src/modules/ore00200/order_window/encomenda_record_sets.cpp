/*
 * Builds the field lists that give the order window's record sets their columns: names, widths,
 * labels, formats and whether a column is shown. Each layout function returns a new list by value
 * and keeps no state, so the calls can come in any order. Small helpers wrap a field to set a
 * format or a flag on it, and some layouts return another's list so that the two cannot drift
 * apart. The table in all() pairs names with functions. CDFILIAL, NRORCAEVENTO and NRSEQORCAEVE
 * together are the key of an order and recur in the layouts whose rows belong to one.
 */
#include "encomenda_record_sets.h"

#include <array>

namespace ore00200::record_sets {

using data::dateField;
using data::dateTimeField;
using data::FieldDef;
using data::FieldDefs;
using data::fixedField;
using data::floatField;
using data::integerField;
using data::memoField;
using data::textField;

namespace {

// Stands in the place of the shown flag: the column exists in the record set and code can use it
// by name, but it is not displayed. A hidden column may still have a label, as CDFORMPGTO does.
constexpr bool hidden = false;
constexpr const char* money = "#,##0.00";
// No grouping while typing: 1234.5 is edited as 1234.50.
constexpr const char* moneyEntry = "0.00";

// Takes the field by value, changes that copy and returns it, so calls can be nested around a
// field builder. Both formats are overwritten: without an edit argument the edit format ends up
// empty, even if the field already had one.
FieldDef formatted(FieldDef field, std::string display, std::string edit = {}) {
    field.displayFormat = std::move(display);
    field.editFormat = std::move(edit);
    return field;
}

// Only marks the column. No formula is given here, so the value has to be worked out by the code
// that uses the record set.
FieldDef calculated(FieldDef field) {
    field.calculated = true;
    return field;
}

// Touches nothing but the flag; label, width and formats set by the inner call stay, so the order
// in which these wrappers are nested does not matter.
FieldDef readOnly(FieldDef field) {
    field.readOnly = true;
    return field;
}

/// An amount of the item grid: shown with thousands, typed with two decimals.
FieldDef amount(std::string name, std::string label = {}, bool shown = true) {
    // QTITEMORCEVE is built with this too, so quantities get the same two decimals as prices.
    return formatted(floatField(std::move(name), std::move(label), shown), money, moneyEntry);
}

}  // namespace

// The order header. The first seven columns are shown, the rest are carried for handlers that use
// them by name. AddressCodes, for one, clears and fills CDPAIS, SGESTADO, CDMUNICIPIO, CDBAIRRO
// and the names that go with them. The names are plain strings, so renaming a column here is not
// caught by the compiler and has to be followed through by hand.
FieldDefs cdsOrcaEvento() {
    return {
        textField("NRORCAEVENTO", 10, "Nr. Encomenda"),
        fixedField("NRSEQORCAEVE", 2, "Nr. Seq."),
        textField("NMFANTCLIE", 50, "Cliente"),
        calculated(textField("NMCLIENTE", 100, "Cliente")),
        dateTimeField("DTHRENTROREV", "Data de Entrega"),
        textField("IDENDENTOREV", 1, "Tipo da Entrega"),
        textField("IDSITUORCEVE", 1, "Situação"),
        textField("DSENDENTOREV", 50, "Local de Entrega", hidden),
        textField("CDFILIAL", 4, {}, hidden),
        textField("CDALTEORCEVE", 30, {}, hidden),
        dateTimeField("DTINCLORCEVE", {}, hidden),
        textField("CDOPEINCOREV", 12, {}, hidden),
        textField("CDVENDEDOR", 4, {}, hidden),
        textField("CDCLIENTE", 21, {}, hidden),
        textField("NMCLIEORCEVE", 50, {}, hidden),
        textField("IDSITCLIOREV", 1, {}, hidden),
        textField("CDPAIS", 4, {}, hidden),
        textField("SGESTADO", 2, {}, hidden),
        textField("CDMUNICIPIO", 4, {}, hidden),
        textField("CDBAIRRO", 10, {}, hidden),
        textField("NMBAIENTOREV", 30, {}, hidden),
        textField("CDPRECOBASE", 2, {}, hidden),
        fixedField("IDTPORCAEVEN", 1, {}, hidden),
        textField("NRINSJURCLIE", 20, {}, hidden),
        textField("IDTPIJURCLIE", 1, {}, hidden),
        textField("NMRAZSOCCLIE", 50, {}, hidden),
        textField("NMFANVEN", 50, {}, hidden),
        textField("NMOPERADOR", 40, {}, hidden),
        textField("NMPAIS", 30, {}, hidden),
        textField("NMMUNICIPIO", 30, {}, hidden),
        textField("DSPRECOBASE", 30, {}, hidden),
        textField("IDTPPGTOOREV", 1, {}, hidden),
        textField("CDFILDESTENC", 4, {}, hidden),
        textField("NMCONTFILENC", 50, {}, hidden),
        textField("DSREFENDOREV", 50, {}, hidden),
        floatField("VRPEACREOREV", {}, hidden),
        textField("NMFILIAL", 30, {}, hidden),
        textField("CDOPEJUSTORC", 12, {}, hidden),
        textField("NMCONTCLIENC", 50, {}, hidden),
        textField("CDTPRECEOREV", 50, {}, hidden),
        textField("NMTPRECEOREV", 50, {}, hidden),
        calculated(textField("DSORCAEVEN", 50, {}, hidden)),
        textField("IDTPFORMPGTOREV", 1, {}, hidden),
        floatField("NRDIAPGTOREV", {}, hidden),
        textField("IDMESINIPGTOREV", 1, {}, hidden),
        floatField("QTPARCPGTOREV", {}, hidden),
        textField("CDFORMPGTO", 2, "Código", hidden),
        textField("DSCOMPENDORCEVE", 200, "Complemento", hidden),
        textField("NMFORMPGTO", 30, "Nome", hidden),
        textField("CDEMPRESAORCA", 2, {}, hidden),
        textField("NMEMPRESA", 40, {}, hidden),
    };
}

// The item rows. cdsNrItem and cdsItemOrcaAux return this same list, so a column added, resized or
// hidden here changes in all three record sets. VRTOTALITEM is calculated and has a display format
// but an empty edit format, as nobody types it. VRTOTALOREV and VRCUSTOESTPROD are bare floats
// without the two-decimal patterns.
FieldDefs cdsItemOrcaEven() {
    return {
        textField("CDFILIAL", 4),
        textField("NRORCAEVENTO", 10),
        fixedField("NRSEQORCAEVE", 2),
        textField("NRITEMORCEVE", 10),
        textField("CDPRODUTO", 10),
        amount("QTITEMORCEVE"),
        amount("VRITEMORCEVE"),
        textField("IDITOREVPROD", 1),
        textField("CDARVPROD", 20),
        textField("NMPRODUTO", 50),
        textField("SGUNIDADE", 10),
        calculated(formatted(floatField("VRTOTALITEM"), money)),
        fixedField("IDAPRPROENTR", 1, {}, hidden),
        amount("VRDESCITOREV", "Desconto"),
        textField("CDOPLIBPRORE", 12, {}, hidden),
        dateField("DTLIBPRODORE", {}, hidden),
        amount("VRACREITOREV", "Acréscimo"),
        floatField("VRTOTALOREV"),
        textField("CDGRUPPRODREL", 10, {}, hidden),
        textField("CDSUBGRPRODREL", 10, {}, hidden),
        floatField("VRCUSTOESTPROD", {}, hidden),
    };
}

// The note has no key of its own beyond the order's three columns, which are hidden so that the
// memo alone is displayed.
FieldDefs cdsObsExtOrcaEv() {
    return {
        textField("CDFILIAL", 4, {}, hidden),
        textField("NRORCAEVENTO", 10, {}, hidden),
        textField("NRSEQORCAEVE", 2, {}, hidden),
        memoField("TXOBSEXTOREV"),
    };
}

// Unlike cdsObsExtOrcaEv, each note also carries a department code, so one order can have notes
// for several departments. cdsVdDepto holds the same columns without the memo.
FieldDefs cdsObsInt() {
    return {
        textField("CDDEPTO", 3, "Código"),
        textField("NMDEPTO", 30, "Nome do Departamento"),
        textField("CDFILIAL", 4),
        textField("NRORCAEVENTO", 10),
        memoField("TXOBSINTOREV"),
        fixedField("NRSEQORCAEVE", 2),
    };
}

// One row per instalment: a number of days and the share of the total due then, for example 30 and
// 50 followed by 60 and 50. cdsAuxPrazoPgtoClie returns this list as it is; cdsPrazoFilho repeats
// the five columns without labels and formats, so a column added here has to be added there by
// hand.
FieldDefs cdsPrazoPgto() {
    return {
        textField("CDFILIAL", 4),
        textField("NRORCAEVENTO", 10),
        textField("NRSEQORCAEVE", 2),
        floatField("QTDIASPGTOREV", "Prazo"),
        formatted(floatField("VRPERCPGTOREV", "Percentual"), "#0.00 %", "#0.00"),
    };
}

// Address, contacts and identification of a client entered with the order. It includes the order
// key, so the row belongs to the order. cdsBuscaNovoCli is a subset of these columns with the same
// kinds and widths.
FieldDefs cdsEndeNovoClie() {
    return {
        textField("CDFILIAL", 4),      textField("NRORCAEVENTO", 10), fixedField("NRSEQORCAEVE", 2),
        textField("NRINSJURORCA", 21), fixedField("IDTPINJUORCA", 1), textField("CDPAIS", 4),
        textField("SGESTADO", 2),      textField("CDMUNICIPIO", 4),   textField("DSENDECLIORE", 50),
        textField("NMBAIRCLIORE", 30), textField("DSCOENDCLORE", 200), textField("NRCEPCLIEORE", 15),
        textField("NRTELEXCLIOR", 25), textField("NRRAMACLIORE", 4),  textField("NRTELECLIORE", 25),
        textField("NRFAXCLIEORE", 25), textField("NMCONTCLIORE", 30), textField("NRTELECLIOR1", 25),
        textField("NRRAMACLIOR1", 4),  textField("CDBAIRRO", 10),     textField("NRCELCLIORE1", 25),
        textField("NRTELERESOR1", 25), textField("DSPTOREFEORE", 30), textField("DSEMAILCLOR1", 50),
        textField("DSEMAILCLOR2", 50), textField("NMPAIS", 30),       textField("NMMUNICIPIO", 30),
        textField("NMESTADO", 30),     textField("NMBAIRRO", 50),     textField("NMFANTCLIE", 50),
        textField("NMRAZSOCCLIE", 50), textField("CDCLIENTE", 21),
    };
}

// Close to cdsEndeNovoClie but not equal: it has no CDCLIENTE, NRINSJURORCA is 20 wide instead of
// 21, NRSEQORCAEVE and IDTPINJUORCA are text instead of fixed, and DSPTOREFEORE is read-only. The
// order differs as well: the 22nd column is DSPTOREFEORE here and NRTELERESOR1 there. Copy between
// the two by name, not by position.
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

// CDINTECLIEOREV stands beside the order key and tells the persons of one order apart.
FieldDefs cdsInteclieOrev() {
    return {
        textField("NRORCAEVENTO", 10),    textField("CDFILIAL", 4),         textField("NRSEQORCAEVE", 2),
        textField("CDINTECLIEOREV", 2),   textField("NMINTECLIEOREV", 50),  textField("DSCARGINCLOREV", 30),
        textField("IDTPINTECLOREV", 1),   textField("CDPAIS", 4),           textField("SGESTADO", 2),
        textField("CDMUNICIPIO", 4),      dateTimeField("DTNASCINCLOREV"),  textField("NRTEL1INCLOREV", 25),
        textField("NRRAM1INCLOREV", 4),   textField("NRTEL2INCLOREV", 25),  textField("NRRAM2INCLOREV", 4),
        textField("NRFAXINCLOREV", 25),   textField("IDENDEINCLOREV", 1),   textField("DSENDEINCLOREV", 50),
        textField("NMBAIRINCLOREV", 30),  textField("NRCEPINCLOREV", 15),   textField("DSEMAILICLOREV", 50),
        textField("NRCELULINCLOREV", 25), textField("NRTELREINCLOREV", 25),
    };
}

// VRTOTALITEM is an ordinary column here, filled from the server, whereas the item rows calculate
// theirs. The discount is called DESCONTO and not VRDESCITOREV as in the items, so matching by
// name does not link those two.
FieldDefs cdsTotalItem() {
    return {
        textField("CDFILIAL", 4), textField("NRORCAEVENTO", 10), fixedField("NRSEQORCAEVE", 2),
        floatField("VRTOTALITEM"), floatField("DESCONTO"),        floatField("VRACREITOREV"),
    };
}

// Has no order key, since these are settings of the screen and not data of an order. AddressCodes
// reads IDETAPENDENTINF from here to decide whether address codes are required, and takes a record
// set without rows as not required.
FieldDefs cdsParamOrcaEve() {
    return {
        textField("IDTPPRODPEDOREV", 1), textField("IDETAPENDCLIINF", 1), textField("CDGROPEPROPRAZO", 2),
        textField("CDPRODFRETE", 10),    textField("CDPRECOBASE", 2),     textField("DSPRECOBASE", 30),
        textField("IDETAPENDENTINF", 1), textField("IDORIGPRUNITORE", 1),
    };
}

// CDERRO is 500 wide because it holds a message text, not just a short code.
FieldDefs cdsErro() {
    return {textField("CDTABELA", 20, "Tabela"), textField("CDERRO", 500, "Erro")};
}

// The product columns have the widths they have in cdsItemOrcaEven, so a product's code, name and
// unit fit an item row uncut.
FieldDefs cdsVdProduto() {
    return {
        textField("CDPRODUTO", 10), textField("CDARVPROD", 20), textField("NMPRODUTO", 50),
        textField("SGUNIDADE", 10), floatField("VRITEPREBASE"),
    };
}

// Calls the item layout instead of listing the columns again, so an item row can be copied field
// by field without a missing name.
FieldDefs cdsNrItem() { return cdsItemOrcaEven(); }

FieldDefs cdsItemOrcaAux() { return cdsItemOrcaEven(); }

// QTITEMORCEVE has the name it has in the items, but as a bare float without their display and
// edit patterns.
FieldDefs cdsProdOrca() { return {floatField("QTITEMORCEVE")}; }

FieldDefs cdsPrazoProd() { return {textField("HRLIMPRODORE", 5)}; }

FieldDefs cdsProdutoCompra() {
    return {
        textField("CDPRODUTO", 10), textField("CDPRODESTO", 10), floatField("VRFATOCONV"),
        floatField("VRCOMPCUSTO"),  fixedField("PRODCOMPRA", 1),
    };
}

// A row has columns for a client, a product group, a subgroup and a product side by side.
// cdsDescSemGrupo returns this list too, so check both uses before changing a column.
FieldDefs cdsDesconto() {
    return {
        textField("CDCLIENTE", 21),   textField("NRINSJURCLIE", 20), textField("IDTPIJURCLIE", 1),
        textField("NMFANTCLIE", 50),  textField("CDGRUPPROD", 10),   textField("CDSUBGRPROD", 10),
        textField("IDPADESCAPRE", 1), floatField("VRPEPADESORE"),    textField("NMSUBGRPROD", 40),
        textField("CDPADESCOREV", 4), textField("CDPRODUTO", 10),    textField("CDARVPROD", 20),
        textField("NMPRODUTO", 50),
    };
}

// Keeps the group and subgroup columns of cdsDesconto, so a row can move between the two record
// sets by equal names.
FieldDefs cdsDescSemGrupo() { return cdsDesconto(); }

FieldDefs cdsPrecoZero() {
    return {textField("CDARVPROD", 20, "Código"), textField("NMPRODUTO", 50, "Nome do Produto")};
}

// Item rows in a second form. Compared with cdsItemOrcaEven, the amounts have no formats,
// DTLIBPRODORE is a date with time instead of a date, and VRTOTALITEM and SGUNIDADE are absent. It
// adds columns such as NROPCAITOREV, CDFORNECED and QTADICORCEVE, so neither list can replace the
// other.
FieldDefs cdsItemPrecoBase() {
    return {
        textField("CDFILIAL", 4),      textField("NRORCAEVENTO", 10),  textField("NRITEMORCEVE", 10),
        textField("CDPRODUTO", 10),    floatField("QTITEMORCEVE"),     floatField("VRITEMORCEVE"),
        floatField("VRDESCITOREV"),    textField("IDITOREVPROD", 1),   textField("NROPCAITOREV", 2),
        textField("CDGRTOTAPROD", 3),  fixedField("NRSEQORCAEVE", 2),  textField("CDFORNECED", 21),
        floatField("QTADICORCEVE"),    floatField("VRACREITOREV"),     textField("CDGRUPPRODREL", 10),
        textField("CDSUBGRPRODREL", 10), textField("CDOPLIBPRORE", 12), dateTimeField("DTLIBPRODORE"),
        floatField("VRPGFORNOREV"),    dateTimeField("DTPGFORNOREV"),  textField("CDARVPROD", 20),
        textField("NMPRODUTO", 50),
    };
}

// The same four columns as cdsBairro, but here the route and the freight are shown. The freight
// uses the grouped pattern for editing as well as for display.
FieldDefs cdsVrFreteBairro() {
    return {
        textField("CDBAIRRO", 10, "Código"),
        textField("NMBAIRRO", 50, "Nome"),
        textField("NMROTATRANS", 40, "Rota"),
        formatted(floatField("VRFRETEROTA", "Vr. Frete"), money, money),
    };
}

// The columns are named as in the order header, so a chosen row can be copied there by equal
// names.
FieldDefs cdsTipoRece() {
    return {textField("CDTPRECEOREV", 2, "Código"), textField("NMTPRECEOREV", 50, "Nome")};
}

// These notes belong to a client and not to an order, hence CDCLIENTE and no order key. The time
// in DTHROBSCLIE can tell apart two notes of the same day.
FieldDefs cdsObsCliente() {
    return {
        textField("CDCLIENTE", 21), dateTimeField("DTHROBSCLIE"), textField("CDOPERADOR", 12),
        memoField("DSOBSERVCLIE"),  textField("NMOPERADOR", 40),
    };
}

// A client's payment settings next to the order key. Of the payment columns, only CDFORMPGTO and
// NMFORMPGTO are named as in the order header. The others, such as NRPARCPGTOCL against
// QTPARCPGTOREV, need an explicit pairing when they are copied.
FieldDefs cdsImpCli() {
    return {
        textField("CDFILIAL", 4),     textField("NRORCAEVENTO", 10), textField("NRSEQORCAEVE", 2),
        textField("CDCLIENTE", 21),   textField("CDFORMPGTO", 2),    textField("IDTPFORPGTCL", 1),
        floatField("NRPARCPGTOCL"),   floatField("NRDIAPGFIXCL"),    textField("IDUTDIAPGTCL", 1),
        textField("NMFORMPGTO", 30),
    };
}

// The client's counterpart of cdsPrazoPgto. The names differ, so days and percentage must be
// paired by hand: NRDIASPGTOCL with QTDIASPGTOREV, VRPERCPGTOCL with VRPERCPGTOREV.
FieldDefs cdsImpPrazoCli() {
    return {textField("CDCLIENTE", 21), floatField("NRDIASPGTOCL"), floatField("VRPERCPGTOCL")};
}

// A subset of cdsEnderecoFilial with equal names and widths; a width changed in one should be
// changed in the other.
FieldDefs cdsEndeFili() {
    return {
        textField("CDFILIAL", 4),     textField("CDPAIS", 4),       textField("NMPAIS", 30),
        textField("SGESTADO", 2),     textField("CDMUNICIPIO", 4),  textField("NMMUNICIPIO", 30),
        textField("DSENDEFILI", 50),  textField("CDBAIRRO", 10),    textField("NMBAIRFILI", 30),
        textField("DSCOMPENDFIL", 200), textField("NMCONTFILI", 40),
    };
}

FieldDefs cdsEnderecoFilial() {
    return {
        textField("CDFILIAL", 4),      textField("IDTPENDEFILI", 1),  textField("CDPAIS", 4),
        textField("NMPAIS", 30),       textField("SGESTADO", 2),      textField("CDMUNICIPIO", 4),
        textField("NMMUNICIPIO", 30),  textField("DSENDEFILI", 50),   textField("NMBAIRFILI", 30),
        textField("NRCEPFILI", 15),    textField("NRTELEFILI", 25),   textField("NRRAMALFILI", 4),
        textField("NRTELEXFILI", 25),  textField("NRFAXFILI", 25),    textField("NMCONTFILI", 40),
        textField("DSEMAILFILI", 40),  textField("CDSENHEMAILF", 20), textField("DSSMTPEMAILF", 40),
        textField("CDBAIRRO", 10),     textField("NMBAIRRO", 50),     textField("DSCOMPENDFIL", 200),
    };
}

// Has no CDCLIENTE, so the row does not say whose address it is and the code that fills it must
// know. NMBAIRRO is read-only while its code can be edited.
FieldDefs cdsCliente() {
    return {
        textField("DSENDECLIE", 50, "Endereço"),
        textField("CDBAIRRO", 10, "Bairro"),
        readOnly(textField("NMBAIRRO", 30, "Nome do Bairro")),
        textField("CDMUNICIPIO", 4, "Município"),
        textField("NMMUNICIPIO", 30, "Nome Município"),
        textField("SGESTADO", 2, "Estado"),
        textField("CDPAIS", 4, "País"),
        textField("NMPAIS", 30, "Nome País"),
        textField("DSPTOREFECLI", 30, {}, hidden),
        textField("DSCOMPENDCLI", 200, "Complemento"),
        textField("NMCONTCLIE", 30, {}, hidden),
    };
}

// The list behind the neighbourhood search button. Route and freight are hidden but needed:
// AddressCodes reads VRFRETEROTA from the chosen row, so the column must stay even though no one
// sees it.
FieldDefs cdsBairro() {
    return {
        textField("CDBAIRRO", 10, "Código"),
        textField("NMBAIRRO", 50, "Nome"),
        textField("NMROTATRANS", 40, "Rota", hidden),
        formatted(floatField("VRFRETEROTA", "Vr. Frete", hidden), money, money),
    };
}

FieldDefs cdsAuxPrazoPgtoClie() { return cdsPrazoPgto(); }

FieldDefs cdsPrazoFilho() {
    return {
        textField("CDFILIAL", 4), textField("NRORCAEVENTO", 10), textField("NRSEQORCAEVE", 2),
        floatField("QTDIASPGTOREV"), floatField("VRPERCPGTOREV"),
    };
}

FieldDefs cdsVdDepto() {
    return {
        textField("CDDEPTO", 3), textField("NMDEPTO", 30), textField("CDFILIAL", 4),
        textField("NRORCAEVENTO", 10), fixedField("NRSEQORCAEVE", 2),
    };
}

// Equal names, kinds and widths to the same columns in cdsEndeNovoClie, so a found client's
// identification fits there unchanged.
FieldDefs cdsBuscaNovoCli() {
    return {
        textField("CDFILIAL", 4),      textField("NRORCAEVENTO", 10), fixedField("NRSEQORCAEVE", 2),
        textField("NRINSJURORCA", 21), fixedField("IDTPINJUORCA", 1), textField("CDCLIENTE", 21),
        textField("NMFANTCLIE", 50),   textField("NMRAZSOCCLIE", 50),
    };
}

// Shows the user code and name only; CDPRODUTO and the two other hidden codes are there for the
// program.
FieldDefs cdsProdSemDep() {
    return {
        textField("CDPRODUTO", 10, {}, hidden),
        textField("CDARVPROD", 20, "Código"),
        textField("NMPRODUTO", 50, "Nome do Produto"),
        textField("CDDEPTPEDORC", 3, {}, hidden),
        textField("CDFILIPEDORC", 4, {}, hidden),
    };
}

FieldDefs cdsPedidoOp() {
    return {
        textField("NRORDPROD", 10, "Nr. Op."),
        textField("CDARVPROD", 20, "Código"),
        textField("NMPRODUTO", 50, "Nome do Produto"),
        textField("NRPEDIDO", 10, {}, hidden),
        textField("CDPRODUTO", 10, {}, hidden),
        textField("NRSUBORDPROD", 1, {}, hidden),
        textField("CDFILIAL", 4, {}, hidden),
    };
}

// The only layout with integer columns. Elsewhere numbers are floats, even counts of days such as
// QTDIASPGTOREV.
FieldDefs cdsLocalImpre() {
    return {
        textField("DSLOCALIMPRE", 100), textField("CDTELAIMPRE", 8), integerField("NRCOPIASLOC1"),
        integerField("NRCOPIASLOC2"),   integerField("NRCOPIASLOC3"),
    };
}

std::span<const RecordSetLayout> all() {
    // The size is written out and has to grow with the list. With too many rows the code does not
    // compile, but with too few the array is silently filled up with entries that have an empty
    // name and a null function pointer, and calling such an entry crashes. The table holds
    // functions and not finished lists, so a layout is built only when its function is called.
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
    // The span only points at the array. That is valid after the return because the array is
    // static and lives as long as the program.
    return {layouts.data(), layouts.size()};
}

}  // namespace ore00200::record_sets
