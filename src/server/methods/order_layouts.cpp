/*
 * Defines the field lists that packets are laid out by, one accessor per record set. Each accessor
 * holds its layout in a function-local static: the first call builds it through data::makeLayout,
 * even when several threads arrive together, and later calls return a reference to the same shared
 * pointer. The accessors don't depend on one another, so they may be called in any order. Position
 * matters as well as name: the order list fills totalItem rows by position but finds key and
 * amount fields by name.
 */
#include "server/methods/order_layouts.h"

namespace server::layouts {
namespace {

using data::dateField;
using data::dateTimeField;
using data::fixedField;
using data::floatField;
using data::memoField;
using data::textField;

}  // namespace

// Follows the column order of headerSelect in order_list.cpp field for field, so a new column
// needs a place in both. Names such as NMFANTCLIE and NMPAIS come from that query's joins, not
// from the order's own table. The order list finds CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE and
// NMCLIEORCEVE by name; renaming one would break the order key or the new-client filter.
const data::LayoutPtr& orcaEvento()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("NRORCAEVENTO", 10), fixedField("NRSEQORCAEVE", 2), textField("NMFANTCLIE", 50),
        dateTimeField("DTHRENTROREV"), textField("IDENDENTOREV", 1), textField("IDSITUORCEVE", 1),
        textField("DSENDENTOREV", 50), textField("CDFILIAL", 4), textField("CDALTEORCEVE", 30),
        dateTimeField("DTINCLORCEVE"), textField("CDOPEINCOREV", 12), textField("CDVENDEDOR", 4),
        textField("CDCLIENTE", 21), textField("NMCLIEORCEVE", 50), textField("IDSITCLIOREV", 1),
        textField("CDPAIS", 4), textField("SGESTADO", 2), textField("CDMUNICIPIO", 4),
        textField("CDBAIRRO", 10), textField("NMBAIENTOREV", 30), textField("CDPRECOBASE", 2),
        fixedField("IDTPORCAEVEN", 1), textField("NRINSJURCLIE", 20), textField("IDTPIJURCLIE", 1),
        textField("NMRAZSOCCLIE", 50), textField("NMFANVEN", 50), textField("NMOPERADOR", 40),
        textField("NMPAIS", 30), textField("NMMUNICIPIO", 30), textField("DSPRECOBASE", 30),
        textField("IDTPPGTOOREV", 1), textField("CDFILDESTENC", 4), textField("NMCONTFILENC", 50),
        textField("DSREFENDOREV", 50), floatField("VRPEACREOREV"), textField("NMFILIAL", 30),
        textField("CDOPEJUSTORC", 12), textField("NMCONTCLIENC", 50), textField("CDTPRECEOREV", 50),
        textField("NMTPRECEOREV", 50), textField("IDTPFORMPGTOREV", 1), floatField("NRDIAPGTOREV"),
        textField("IDMESINIPGTOREV", 1), floatField("QTPARCPGTOREV"), textField("CDFORMPGTO", 2),
        textField("DSCOMPENDORCEVE", 200), textField("NMFORMPGTO", 30), textField("CDEMPRESAORCA", 2),
        textField("NMEMPRESA", 40)});
    return layout;
}

// Follows the column order of itemSelect. itemTotals looks up QTITEMORCEVE, VRITEMORCEVE,
// VRDESCITOREV and VRACREITOREV by name and reads them as real numbers, so these must keep their
// names and stay float fields. DTLIBPRODORE is a plain date here but a date-time in itemPrecoBase.
const data::LayoutPtr& itemOrcaEven()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("CDFILIAL", 4), textField("NRORCAEVENTO", 10), fixedField("NRSEQORCAEVE", 2),
        textField("NRITEMORCEVE", 10), textField("CDPRODUTO", 10), floatField("QTITEMORCEVE"),
        floatField("VRITEMORCEVE"), textField("IDITOREVPROD", 1), textField("CDARVPROD", 20),
        textField("NMPRODUTO", 50), textField("SGUNIDADE", 10), fixedField("IDAPRPROENTR", 1),
        floatField("VRDESCITOREV"), textField("CDOPLIBPRORE", 12), dateField("DTLIBPRODORE"),
        floatField("VRACREITOREV"), floatField("VRTOTALOREV"), textField("CDGRUPPRODREL", 10),
        textField("CDSUBGRPRODREL", 10), floatField("VRCUSTOESTPROD")});
    return layout;
}

// NRSEQORCAEVE is a text field here and a fixed one in the header and item layouts. Rows still
// match their header because the order list strips the padding before it compares keys.
const data::LayoutPtr& obsExtOrcaEv()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("CDFILIAL", 4), textField("NRORCAEVENTO", 10), textField("NRSEQORCAEVE", 2),
        memoField("TXOBSEXTOREV")});
    return layout;
}

// The department comes first and the sequence last, after the memo, as in internalSelect. The key
// is looked up by name, so its fields need not stand together. Like the other memo fields,
// TXOBSINTOREV is declared without a size.
const data::LayoutPtr& obsInt()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("CDDEPTO", 3), textField("NMDEPTO", 30), textField("CDFILIAL", 4),
        textField("NRORCAEVENTO", 10), memoField("TXOBSINTOREV"), fixedField("NRSEQORCAEVE", 2)});
    return layout;
}

// No query fills this one: itemTotals computes the rows and adds their values by position, as
// branch, number, sequence, total, discount and surcharge. Reordering the fields means reordering
// that call too, or a discount would land in the surcharge's place without an error from the
// compiler, since all three amounts are doubles.
const data::LayoutPtr& totalItem()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("CDFILIAL", 4), textField("NRORCAEVENTO", 10), fixedField("NRSEQORCAEVE", 2),
        floatField("VRTOTALITEM"), floatField("DESCONTO"), floatField("VRACREITOREV")});
    return layout;
}

// Holds no order key, so its rows can't be narrowed to the kept orders; the order list sends them
// unfiltered. The fields follow parametersSelect, with DSPRECOBASE joined in by CDPRECOBASE.
const data::LayoutPtr& paramOrcaEve()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("IDTPPRODPEDOREV", 1), textField("IDETAPENDCLIINF", 1),
        textField("CDGROPEPROPRAZO", 2), textField("CDPRODFRETE", 10), textField("CDPRECOBASE", 2),
        textField("DSPRECOBASE", 30), textField("IDETAPENDENTINF", 1), textField("IDORIGPRUNITORE", 1)});
    return layout;
}

// Each row carries the whole order key, with the sequence as text, so an order can have several
// rows of days and percentage.
const data::LayoutPtr& prazoPgto()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("CDFILIAL", 4), textField("NRORCAEVENTO", 10), textField("NRSEQORCAEVE", 2),
        floatField("QTDIASPGTOREV"), floatField("VRPERCPGTOREV")});
    return layout;
}

// Has two neighbourhood names of different widths: NMBAIRCLIORE takes 30 characters and NMBAIRRO
// 50, so a long NMBAIRRO value may not fit the other. The first five fields are the same as in
// buscaNovoCli.
const data::LayoutPtr& endeNovoClie()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("CDFILIAL", 4), textField("NRORCAEVENTO", 10), fixedField("NRSEQORCAEVE", 2),
        textField("NRINSJURORCA", 21), fixedField("IDTPINJUORCA", 1), textField("CDPAIS", 4),
        textField("SGESTADO", 2), textField("CDMUNICIPIO", 4), textField("DSENDECLIORE", 50),
        textField("NMBAIRCLIORE", 30), textField("DSCOENDCLORE", 200), textField("NRCEPCLIEORE", 15),
        textField("NRTELEXCLIOR", 25), textField("NRRAMACLIORE", 4), textField("NRTELECLIORE", 25),
        textField("NRFAXCLIEORE", 25), textField("NMCONTCLIORE", 30), textField("NRTELECLIOR1", 25),
        textField("NRRAMACLIOR1", 4), textField("CDBAIRRO", 10), textField("NRCELCLIORE1", 25),
        textField("NRTELERESOR1", 25), textField("DSPTOREFEORE", 30), textField("DSEMAILCLOR1", 50),
        textField("DSEMAILCLOR2", 50), textField("NMPAIS", 30), textField("NMMUNICIPIO", 30),
        textField("NMESTADO", 30), textField("NMBAIRRO", 50), textField("NMFANTCLIE", 50),
        textField("NMRAZSOCCLIE", 50), textField("CDCLIENTE", 21)});
    return layout;
}

// The number comes before the branch here, the reverse of obsExtOrcaEv and prazoPgto. Code that
// adds rows by position must not reuse their order: both fields are text, so a swap would go
// unnoticed until a value outgrew the branch's four characters.
const data::LayoutPtr& inteclieOrev()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("NRORCAEVENTO", 10), textField("CDFILIAL", 4), textField("NRSEQORCAEVE", 2),
        textField("CDINTECLIEOREV", 2), textField("NMINTECLIEOREV", 50),
        textField("DSCARGINCLOREV", 30), textField("IDTPINTECLOREV", 1), textField("CDPAIS", 4),
        textField("SGESTADO", 2), textField("CDMUNICIPIO", 4), dateTimeField("DTNASCINCLOREV"),
        textField("NRTEL1INCLOREV", 25), textField("NRRAM1INCLOREV", 4),
        textField("NRTEL2INCLOREV", 25), textField("NRRAM2INCLOREV", 4),
        textField("NRFAXINCLOREV", 25), textField("IDENDEINCLOREV", 1),
        textField("DSENDEINCLOREV", 50), textField("NMBAIRINCLOREV", 30),
        textField("NRCEPINCLOREV", 15), textField("DSEMAILICLOREV", 50),
        textField("NRCELULINCLOREV", 25), textField("NRTELREINCLOREV", 25)});
    return layout;
}

// A plain code and name pair without an order key. NMTPRECEOREV has the same 50 characters as in
// orcaEvento, so a name chosen from this list fits the header.
const data::LayoutPtr& tipoRece()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("CDTPRECEOREV", 2), textField("NMTPRECEOREV", 50)});
    return layout;
}

// Tied to a client and not to an order: CDCLIENTE is its link, and DTHROBSCLIE keeps the time as
// well as the day, so that two notes of one day can be told apart.
const data::LayoutPtr& obsCliente()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("CDCLIENTE", 21), dateTimeField("DTHROBSCLIE"), textField("CDOPERADOR", 12),
        memoField("DSOBSERVCLIE"), textField("NMOPERADOR", 40)});
    return layout;
}

// Carries both the order key and CDCLIENTE, so a row can be placed by order or by client. The
// sequence is text here, as in prazoPgto.
const data::LayoutPtr& impCli()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("CDFILIAL", 4), textField("NRORCAEVENTO", 10), textField("NRSEQORCAEVE", 2),
        textField("CDCLIENTE", 21), textField("CDFORMPGTO", 2), textField("IDTPFORPGTCL", 1),
        floatField("NRPARCPGTOCL"), floatField("NRDIAPGFIXCL"), textField("IDUTDIAPGTCL", 1),
        textField("NMFORMPGTO", 30)});
    return layout;
}

// The counterpart of prazoPgto for a client: the same two kinds of value under different names,
// keyed by CDCLIENTE instead of the order. Rows can't be copied between the two by field name.
const data::LayoutPtr& impPrazoCli()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("CDCLIENTE", 21), floatField("NRDIASPGTOCL"), floatField("VRPERCPGTOCL")});
    return layout;
}

// Each field here also exists in endeNovoClie with the same kind and size, so values can be
// carried over by name. By position that holds for the first five fields only, because CDCLIENTE
// comes sixth here and last there.
const data::LayoutPtr& buscaNovoCli()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("CDFILIAL", 4), textField("NRORCAEVENTO", 10), fixedField("NRSEQORCAEVE", 2),
        textField("NRINSJURORCA", 21), fixedField("IDTPINJUORCA", 1), textField("CDCLIENTE", 21),
        textField("NMFANTCLIE", 50), textField("NMRAZSOCCLIE", 50)});
    return layout;
}

// Each of these fields is also in enderecoFilial with the same size, but the positions part after
// CDFILIAL, where that layout puts IDTPENDEFILI.
const data::LayoutPtr& endeFili()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("CDFILIAL", 4), textField("CDPAIS", 4), textField("NMPAIS", 30),
        textField("SGESTADO", 2), textField("CDMUNICIPIO", 4), textField("NMMUNICIPIO", 30),
        textField("DSENDEFILI", 50), textField("CDBAIRRO", 10), textField("NMBAIRFILI", 30),
        textField("DSCOMPENDFIL", 200), textField("NMCONTFILI", 40)});
    return layout;
}

// Adds to endeFili the address type, postal code, telephone and mail fields. IDTPENDEFILI stands
// beside CDFILIAL, so one branch can have a row per type.
const data::LayoutPtr& enderecoFilial()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("CDFILIAL", 4), textField("IDTPENDEFILI", 1), textField("CDPAIS", 4),
        textField("NMPAIS", 30), textField("SGESTADO", 2), textField("CDMUNICIPIO", 4),
        textField("NMMUNICIPIO", 30), textField("DSENDEFILI", 50), textField("NMBAIRFILI", 30),
        textField("NRCEPFILI", 15), textField("NRTELEFILI", 25), textField("NRRAMALFILI", 4),
        textField("NRTELEXFILI", 25), textField("NRFAXFILI", 25), textField("NMCONTFILI", 40),
        textField("DSEMAILFILI", 40), textField("CDSENHEMAILF", 20), textField("DSSMTPEMAILF", 40),
        textField("CDBAIRRO", 10), textField("NMBAIRRO", 50), textField("DSCOMPENDFIL", 200)});
    return layout;
}

// Holds no client code, so the receiver must remember which client it asked for. NMBAIRRO takes 30
// characters here against 50 in bairro, and the place codes run from neighbourhood to country, the
// reverse of endeFili.
const data::LayoutPtr& cliente()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("DSENDECLIE", 50), textField("CDBAIRRO", 10), textField("NMBAIRRO", 30),
        textField("CDMUNICIPIO", 4), textField("NMMUNICIPIO", 30), textField("SGESTADO", 2),
        textField("CDPAIS", 4), textField("NMPAIS", 30), textField("DSPTOREFECLI", 30),
        textField("DSCOMPENDCLI", 200), textField("NMCONTCLIE", 30)});
    return layout;
}

// Carries the neighbourhood without its city, state or country codes, so a row can't show on its
// own which city it belongs to. VRFRETEROTA is a number, ready for arithmetic.
const data::LayoutPtr& bairro()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("CDBAIRRO", 10), textField("NMBAIRRO", 50), textField("NMROTATRANS", 40),
        floatField("VRFRETEROTA")});
    return layout;
}

// The first four fields have the same names, kinds and sizes as in itemOrcaEven, so a chosen
// product can be copied into an item by name. VRITEPREBASE has no field of that name there.
const data::LayoutPtr& vdProduto()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("CDPRODUTO", 10), textField("CDARVPROD", 20), textField("NMPRODUTO", 50),
        textField("SGUNIDADE", 10), floatField("VRITEPREBASE")});
    return layout;
}

// The single value is a five-character text and not a date-time, so whoever compares it with a
// clock must convert it first.
const data::LayoutPtr& prazoProd()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("HRLIMPRODORE", 5)});
    return layout;
}

// Just a quantity, under the name and kind that items use; the row doesn't say which product or
// order it is for.
const data::LayoutPtr& prodOrca()
{
    static const data::LayoutPtr layout = data::makeLayout({
        floatField("QTITEMORCEVE")});
    return layout;
}

// Can name a client, a product group and a single product in the same row. The group fields are
// CDGRUPPROD and CDSUBGRPROD, not the CDGRUPPRODREL and CDSUBGRPRODREL of the item layouts, so a
// lookup by the item's names finds nothing here.
const data::LayoutPtr& desconto()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("CDCLIENTE", 21), textField("NRINSJURCLIE", 20), textField("IDTPIJURCLIE", 1),
        textField("NMFANTCLIE", 50), textField("CDGRUPPROD", 10), textField("CDSUBGRPROD", 10),
        textField("IDPADESCAPRE", 1), floatField("VRPEPADESORE"), textField("NMSUBGRPROD", 40),
        textField("CDPADESCOREV", 4), textField("CDPRODUTO", 10), textField("CDARVPROD", 20),
        textField("NMPRODUTO", 50)});
    return layout;
}

// Resembles itemOrcaEven but isn't interchangeable with it: NRSEQORCAEVE is the eleventh field
// instead of the third, DTLIBPRODORE keeps a time, and there is no VRTOTALOREV, so a line total
// has to be worked out from quantity, value, discount and surcharge.
const data::LayoutPtr& itemPrecoBase()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("CDFILIAL", 4), textField("NRORCAEVENTO", 10), textField("NRITEMORCEVE", 10),
        textField("CDPRODUTO", 10), floatField("QTITEMORCEVE"), floatField("VRITEMORCEVE"),
        floatField("VRDESCITOREV"), textField("IDITOREVPROD", 1), textField("NROPCAITOREV", 2),
        textField("CDGRTOTAPROD", 3), fixedField("NRSEQORCAEVE", 2), textField("CDFORNECED", 21),
        floatField("QTADICORCEVE"), floatField("VRACREITOREV"), textField("CDGRUPPRODREL", 10),
        textField("CDSUBGRPRODREL", 10), textField("CDOPLIBPRORE", 12), dateTimeField("DTLIBPRODORE"),
        floatField("VRPGFORNOREV"), dateTimeField("DTPGFORNOREV"), textField("CDARVPROD", 20),
        textField("NMPRODUTO", 50)});
    return layout;
}

// The fields of obsInt without the memo, in the same order and sizes, so departments can be listed
// without loading the observation texts.
const data::LayoutPtr& vdDepto()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("CDDEPTO", 3), textField("NMDEPTO", 30), textField("CDFILIAL", 4),
        textField("NRORCAEVENTO", 10), fixedField("NRSEQORCAEVE", 2)});
    return layout;
}

// CDPRODUTO and CDPRODESTO are both ten-character product codes, so a swap would not show up as a
// size error.
const data::LayoutPtr& produtoCompra()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("CDPRODUTO", 10), textField("CDPRODESTO", 10), floatField("VRFATOCONV"),
        floatField("VRCOMPCUSTO"), fixedField("PRODCOMPRA", 1)});
    return layout;
}

// CDERRO takes 500 characters, enough for a whole message and not just a short code.
const data::LayoutPtr& erro()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("CDTABELA", 20), textField("CDERRO", 500)});
    return layout;
}

// CDDEPTPEDORC and CDFILIPEDORC have the widths of CDDEPTO and CDFILIAL but not their names, so
// code that looks for CDFILIAL, such as the order list's key reader, can't work on these rows.
const data::LayoutPtr& prodSemDep()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("CDPRODUTO", 10), textField("CDARVPROD", 20), textField("NMPRODUTO", 50),
        textField("CDDEPTPEDORC", 3), textField("CDFILIPEDORC", 4)});
    return layout;
}

// There is no NRSEQORCAEVE, so a row can't be matched to one exact order by the three-part key.
// CDFILIAL comes last, not first as in the item layouts.
const data::LayoutPtr& pedidoOp()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("NRORDPROD", 10), textField("CDARVPROD", 20), textField("NMPRODUTO", 50),
        textField("NRPEDIDO", 10), textField("CDPRODUTO", 10), textField("NRSUBORDPROD", 1),
        textField("CDFILIAL", 4)});
    return layout;
}

// The three copy counts are float fields although copies are whole, so a reader has to convert
// them before using them as loop limits.
const data::LayoutPtr& localImpre()
{
    static const data::LayoutPtr layout = data::makeLayout({
        textField("DSLOCALIMPRE", 100), textField("CDTELAIMPRE", 8), floatField("NRCOPIASLOC1"),
        floatField("NRCOPIASLOC2"), floatField("NRCOPIASLOC3")});
    return layout;
}

}  // namespace server::layouts
