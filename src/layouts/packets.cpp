/*
 * Defines the field list of each packet, one accessor per packet. An accessor builds its packet as
 * a local static on the first call and returns the same object afterwards, so callers share one
 * definition and one layout and may keep the reference. Lists given to Packet::table mark keys,
 * joined and insert-only fields and references, while lists given to Packet::answer hold plain
 * fields. The order of a list is the order of the wire layout, so moving or inserting a field
 * changes it for server and screen alike. isPacketLayout() recognises a packet only once its
 * accessor has run.
 */
#include "layouts/packets.h"

#include "layouts/field_names.h"

namespace layouts {

using namespace names;

// NRORCAEVENTO, NRSEQORCAEVE and CDFILIAL find the row although they stand first, second and
// eighth: key() marks a field wherever it is, so the wire order need not begin with the key.
// NMFANTCLIE and NMRAZSOCCLIE come through a join and are not written, while NMCLIEORCEVE is a
// column of ORCAEVENTO. DTINCLORCEVE and CDOPEINCOREV keep the values of the insert when the order
// is saved again. Four codes must name a row elsewhere: in VENDEDOR, CLIENTE, TIPORECE and
// EMPRESA.
const Packet& orcaEvento()
{
    // C++ initialises a local static once even when threads race here; if the constructor throws
    // over a bad mark, the next call tries again.
    static const Packet packet = Packet::table("ORCAEVENTO", {
        key(text(NRORCAEVENTO, 10)), key(fixed(NRSEQORCAEVE, 2)), joined(text(NMFANTCLIE, 50)),
        dateTime(DTHRENTROREV), text(IDENDENTOREV, 1), text(IDSITUORCEVE, 1), text(DSENDENTOREV, 50),
        key(text(CDFILIAL, 4)), text(CDALTEORCEVE, 30),
        insertOnly(dateTime(DTINCLORCEVE)), insertOnly(text(CDOPEINCOREV, 12)),
        refers(text(CDVENDEDOR, 4), "VENDEDOR", "CDVENDEDOR"), refers(text(CDCLIENTE, 21), "CLIENTE", "CDCLIENTE"),
        text(NMCLIEORCEVE, 50), text(IDSITCLIOREV, 1), text(CDPAIS, 4), text(SGESTADO, 2), text(CDMUNICIPIO, 4),
        text(CDBAIRRO, 10), text(NMBAIENTOREV, 30), text(CDPRECOBASE, 2), fixed(IDTPORCAEVEN, 1),
        joined(text(NRINSJURCLIE, 20)), joined(text(IDTPIJURCLIE, 1)), joined(text(NMRAZSOCCLIE, 50)),
        joined(text(NMFANVEN, 50)), joined(text(NMOPERADOR, 40)), joined(text(NMPAIS, 30)),
        joined(text(NMMUNICIPIO, 30)), joined(text(DSPRECOBASE, 30)), text(IDTPPGTOOREV, 1),
        text(CDFILDESTENC, 4), text(NMCONTFILENC, 50), text(DSREFENDOREV, 50), number(VRPEACREOREV),
        joined(text(NMFILIAL, 30)), text(CDOPEJUSTORC, 12), text(NMCONTCLIENC, 50),
        refers(text(CDTPRECEOREV, 50), "TIPORECE", "CDTPRECEOREV"), joined(text(NMTPRECEOREV, 50)),
        text(IDTPFORMPGTOREV, 1), number(NRDIAPGTOREV), text(IDMESINIPGTOREV, 1), number(QTPARCPGTOREV),
        text(CDFORMPGTO, 2), text(DSCOMPENDORCEVE, 200), joined(text(NMFORMPGTO, 30)),
        refers(text(CDEMPRESAORCA, 2), "EMPRESA", "CDEMPRESA"), joined(text(NMEMPRESA, 40))});
    return packet;
}

// NRITEMORCEVE completes the order's three key fields, so it has to be distinct only within one
// order. CDPRODUTO is written and must exist in PRODUTO; CDARVPROD, NMPRODUTO and SGUNIDADE are
// joined, so a change to them is not saved.
const Packet& itemOrcaEven()
{
    static const Packet packet = Packet::table("ITEMORCAEVEN", {
        key(text(CDFILIAL, 4)), key(text(NRORCAEVENTO, 10)), key(fixed(NRSEQORCAEVE, 2)),
        key(text(NRITEMORCEVE, 10)), refers(text(CDPRODUTO, 10), "PRODUTO", "CDPRODUTO"), number(QTITEMORCEVE),
        number(VRITEMORCEVE), text(IDITOREVPROD, 1), joined(text(CDARVPROD, 20)), joined(text(NMPRODUTO, 50)),
        joined(text(SGUNIDADE, 10)), fixed(IDAPRPROENTR, 1), number(VRDESCITOREV), text(CDOPLIBPRORE, 12),
        date(DTLIBPRODORE), number(VRACREITOREV), number(VRTOTALOREV), text(CDGRUPPRODREL, 10),
        text(CDSUBGRPRODREL, 10), number(VRCUSTOESTPROD)});
    return packet;
}

// The key is just the order's three fields, so an order has at most one row here.
const Packet& obsExtOrcaEv()
{
    static const Packet packet = Packet::table("OBSEXTORCAEV", {
        key(text(CDFILIAL, 4)), key(text(NRORCAEVENTO, 10)),
        key(text(NRSEQORCAEVE, 2)), memo(TXOBSEXTOREV)});
    return packet;
}

// CDDEPTO is a key part and a reference at once, which works because each builder sets a different
// member. With it in the key, an order can have one row per department: two departments make two
// rows that share the order's fields.
const Packet& obsInt()
{
    static const Packet packet = Packet::table("OBSINTORCAEV", {
        key(refers(text(CDDEPTO, 3), "DEPARTAMENTO", "CDDEPTO")), joined(text(NMDEPTO, 30)),
        key(text(CDFILIAL, 4)), key(text(NRORCAEVENTO, 10)), memo(TXOBSINTOREV), key(fixed(NRSEQORCAEVE, 2))});
    return packet;
}

// The order's fields are not wrapped in key(): an answer stores nothing, and the mark would make
// the constructor throw.
const Packet& totalItem()
{
    static const Packet packet = Packet::answer({
        text(CDFILIAL, 4), text(NRORCAEVENTO, 10), fixed(NRSEQORCAEVE, 2), number(VRTOTALITEM),
        number(DESCONTO), number(VRACREITOREV)});
    return packet;
}

// The row carries no CDFILIAL, so the reader must know which branch it asked for.
const Packet& paramOrcaEve()
{
    static const Packet packet = Packet::answer({
        text(IDTPPRODPEDOREV, 1), text(IDETAPENDCLIINF, 1), text(CDGROPEPROPRAZO, 2), text(CDPRODFRETE, 10),
        text(CDPRECOBASE, 2), text(DSPRECOBASE, 30), text(IDETAPENDENTINF, 1), text(IDORIGPRUNITORE, 1)});
    return packet;
}

// QTDIASPGTOREV is part of the key, so an order cannot hold the same number of days twice: 30 and
// 60 are two rows, a second 30 collides with the first. Turning 30 into 45 changes the row's key,
// not just a value.
const Packet& prazoPgto()
{
    static const Packet packet = Packet::table("PRAZOPGTOREV", {
        key(text(CDFILIAL, 4)), key(text(NRORCAEVENTO, 10)), key(text(NRSEQORCAEVE, 2)),
        key(number(QTDIASPGTOREV)), number(VRPERCPGTOREV)});
    return packet;
}

// An order has at most one row, found by its three fields. NMFANTCLIE and NMRAZSOCCLIE are columns
// of this table and are saved, unlike in orcaEvento(), where they are joined. NMBAIRCLIORE is
// stored as well, whereas NMBAIRRO is only read through a join.
const Packet& endeNovoClie()
{
    static const Packet packet = Packet::table("ENDENOVOCLIE", {
        key(text(CDFILIAL, 4)), key(text(NRORCAEVENTO, 10)),
        key(fixed(NRSEQORCAEVE, 2)), text(NRINSJURORCA, 21), fixed(IDTPINJUORCA, 1), text(CDPAIS, 4),
        text(SGESTADO, 2), text(CDMUNICIPIO, 4), text(DSENDECLIORE, 50), text(NMBAIRCLIORE, 30),
        text(DSCOENDCLORE, 200), text(NRCEPCLIEORE, 15), text(NRTELEXCLIOR, 25), text(NRRAMACLIORE, 4),
        text(NRTELECLIORE, 25), text(NRFAXCLIEORE, 25), text(NMCONTCLIORE, 30), text(NRTELECLIOR1, 25),
        text(NRRAMACLIOR1, 4), text(CDBAIRRO, 10), text(NRCELCLIORE1, 25), text(NRTELERESOR1, 25),
        text(DSPTOREFEORE, 30), text(DSEMAILCLOR1, 50), text(DSEMAILCLOR2, 50), joined(text(NMPAIS, 30)),
        joined(text(NMMUNICIPIO, 30)), joined(text(NMESTADO, 30)), joined(text(NMBAIRRO, 50)),
        text(NMFANTCLIE, 50), text(NMRAZSOCCLIE, 50), refers(text(CDCLIENTE, 21), "CLIENTE", "CDCLIENTE")});
    return packet;
}

// CDINTECLIEOREV tells apart the rows of one order. No field is joined, so CDPAIS and CDMUNICIPIO
// arrive without their names, which the screen has to get elsewhere.
const Packet& inteclieOrev()
{
    static const Packet packet = Packet::table("INTECLIEOREV", {
        key(text(NRORCAEVENTO, 10)), key(text(CDFILIAL, 4)), key(text(NRSEQORCAEVE, 2)),
        key(text(CDINTECLIEOREV, 2)), text(NMINTECLIEOREV, 50), text(DSCARGINCLOREV, 30),
        text(IDTPINTECLOREV, 1), text(CDPAIS, 4), text(SGESTADO, 2), text(CDMUNICIPIO, 4),
        dateTime(DTNASCINCLOREV), text(NRTEL1INCLOREV, 25), text(NRRAM1INCLOREV, 4), text(NRTEL2INCLOREV, 25),
        text(NRRAM2INCLOREV, 4), text(NRFAXINCLOREV, 25), text(IDENDEINCLOREV, 1), text(DSENDEINCLOREV, 50),
        text(NMBAIRINCLOREV, 30), text(NRCEPINCLOREV, 15), text(DSEMAILICLOREV, 50), text(NRCELULINCLOREV, 25),
        text(NRTELREINCLOREV, 25)});
    return packet;
}

const Packet& tipoRece()
{
    static const Packet packet = Packet::answer({
        text(CDTPRECEOREV, 2), text(NMTPRECEOREV, 50)});
    return packet;
}

// NMOPERADOR needs no joined() beside CDOPERADOR: fields of an answer are already unstored, so the
// mark would change nothing.
const Packet& obsCliente()
{
    static const Packet packet = Packet::answer({
        text(CDCLIENTE, 21), dateTime(DTHROBSCLIE), text(CDOPERADOR, 12), memo(DSOBSERVCLIE),
        text(NMOPERADOR, 40)});
    return packet;
}

const Packet& impCli()
{
    static const Packet packet = Packet::answer({
        text(CDFILIAL, 4), text(NRORCAEVENTO, 10), text(NRSEQORCAEVE, 2), text(CDCLIENTE, 21),
        text(CDFORMPGTO, 2), text(IDTPFORPGTCL, 1), number(NRPARCPGTOCL), number(NRDIAPGFIXCL),
        text(IDUTDIAPGTCL, 1), text(NMFORMPGTO, 30)});
    return packet;
}

// CDCLIENTE is the one field shared with impCli(), so rows of the two can be matched by client but
// not by order.
const Packet& impPrazoCli()
{
    static const Packet packet = Packet::answer({
        text(CDCLIENTE, 21), number(NRDIASPGTOCL), number(VRPERCPGTOCL)});
    return packet;
}

// All eight fields are also in endeNovoClie() with the same types and sizes, so a width changed
// there has to be changed here too.
const Packet& buscaNovoCli()
{
    static const Packet packet = Packet::answer({
        text(CDFILIAL, 4), text(NRORCAEVENTO, 10), fixed(NRSEQORCAEVE, 2), text(NRINSJURORCA, 21),
        fixed(IDTPINJUORCA, 1), text(CDCLIENTE, 21), text(NMFANTCLIE, 50), text(NMRAZSOCCLIE, 50)});
    return packet;
}

// All eleven fields are also in enderecoFilial() with the same sizes, but not at the same
// positions: CDBAIRRO is eighth here and nineteenth there. Code that handles both must read by
// name.
const Packet& endeFili()
{
    static const Packet packet = Packet::answer({
        text(CDFILIAL, 4), text(CDPAIS, 4), text(NMPAIS, 30), text(SGESTADO, 2), text(CDMUNICIPIO, 4),
        text(NMMUNICIPIO, 30), text(DSENDEFILI, 50), text(CDBAIRRO, 10), text(NMBAIRFILI, 30),
        text(DSCOMPENDFIL, 200), text(NMCONTFILI, 40)});
    return packet;
}

// NMBAIRFILI and NMBAIRRO are separate fields with their own sizes, 30 and 50, and one does not
// stand in for the other.
const Packet& enderecoFilial()
{
    static const Packet packet = Packet::answer({
        text(CDFILIAL, 4), text(IDTPENDEFILI, 1), text(CDPAIS, 4), text(NMPAIS, 30), text(SGESTADO, 2),
        text(CDMUNICIPIO, 4), text(NMMUNICIPIO, 30), text(DSENDEFILI, 50), text(NMBAIRFILI, 30),
        text(NRCEPFILI, 15), text(NRTELEFILI, 25), text(NRRAMALFILI, 4), text(NRTELEXFILI, 25),
        text(NRFAXFILI, 25), text(NMCONTFILI, 40), text(DSEMAILFILI, 40), text(CDSENHEMAILF, 20),
        text(DSSMTPEMAILF, 40), text(CDBAIRRO, 10), text(NMBAIRRO, 50), text(DSCOMPENDFIL, 200)});
    return packet;
}

// There is no CDCLIENTE in the row, so the caller must remember which client it asked for. Sizes
// belong to the packet and not to the name: NMBAIRRO is 30 here and 50 in bairro().
const Packet& cliente()
{
    static const Packet packet = Packet::answer({
        text(DSENDECLIE, 50), text(CDBAIRRO, 10), text(NMBAIRRO, 30), text(CDMUNICIPIO, 4),
        text(NMMUNICIPIO, 30), text(SGESTADO, 2), text(CDPAIS, 4), text(NMPAIS, 30), text(DSPTOREFECLI, 30),
        text(DSCOMPENDCLI, 200), text(NMCONTCLIE, 30)});
    return packet;
}

const Packet& bairro()
{
    static const Packet packet = Packet::answer({
        text(CDBAIRRO, 10), text(NMBAIRRO, 50), text(NMROTATRANS, 40), number(VRFRETEROTA)});
    return packet;
}

// The first four fields have the types and sizes they have in itemOrcaEven(), so their values fit
// an item without being cut.
const Packet& vdProduto()
{
    static const Packet packet = Packet::answer({
        text(CDPRODUTO, 10), text(CDARVPROD, 20), text(NMPRODUTO, 50), text(SGUNIDADE, 10),
        number(VRITEPREBASE)});
    return packet;
}

const Packet& prazoProd()
{
    static const Packet packet = Packet::answer({
        text(HRLIMPRODORE, 5)});
    return packet;
}

// The row does not say what the quantity belongs to; only the request does.
const Packet& prodOrca()
{
    static const Packet packet = Packet::answer({
        number(QTITEMORCEVE)});
    return packet;
}

const Packet& desconto()
{
    static const Packet packet = Packet::answer({
        text(CDCLIENTE, 21), text(NRINSJURCLIE, 20), text(IDTPIJURCLIE, 1), text(NMFANTCLIE, 50),
        text(CDGRUPPROD, 10), text(CDSUBGRPROD, 10), text(IDPADESCAPRE, 1), number(VRPEPADESORE),
        text(NMSUBGRPROD, 40), text(CDPADESCOREV, 4), text(CDPRODUTO, 10), text(CDARVPROD, 20),
        text(NMPRODUTO, 50)});
    return packet;
}

// Many names are also in itemOrcaEven(), but here they are unstored, so a change to such a row is
// not written by a save. DTLIBPRODORE is a date-time field here and a date field there.
const Packet& itemPrecoBase()
{
    static const Packet packet = Packet::answer({
        text(CDFILIAL, 4), text(NRORCAEVENTO, 10), text(NRITEMORCEVE, 10), text(CDPRODUTO, 10),
        number(QTITEMORCEVE), number(VRITEMORCEVE), number(VRDESCITOREV), text(IDITOREVPROD, 1),
        text(NROPCAITOREV, 2), text(CDGRTOTAPROD, 3), fixed(NRSEQORCAEVE, 2), text(CDFORNECED, 21),
        number(QTADICORCEVE), number(VRACREITOREV), text(CDGRUPPRODREL, 10), text(CDSUBGRPRODREL, 10),
        text(CDOPLIBPRORE, 12), dateTime(DTLIBPRODORE), number(VRPGFORNOREV), dateTime(DTPGFORNOREV),
        text(CDARVPROD, 20), text(NMPRODUTO, 50)});
    return packet;
}

// These are the fields of obsInt() without TXOBSINTOREV, with equal types and sizes, so a row can
// be matched to an observation on its key.
const Packet& vdDepto()
{
    static const Packet packet = Packet::answer({
        text(CDDEPTO, 3), text(NMDEPTO, 30), text(CDFILIAL, 4), text(NRORCAEVENTO, 10), fixed(NRSEQORCAEVE, 2)});
    return packet;
}

const Packet& produtoCompra()
{
    static const Packet packet = Packet::answer({
        text(CDPRODUTO, 10), text(CDPRODESTO, 10), number(VRFATOCONV), number(VRCOMPCUSTO),
        fixed(PRODCOMPRA, 1)});
    return packet;
}

const Packet& capacidadeDias()
{
    static const Packet packet = Packet::answer({date(DTDIA), number(QTCAPACDIA), number(QTRESERVADA)});
    return packet;
}

const Packet& erro()
{
    static const Packet packet = Packet::answer({
        text(CDTABELA, 20), text(CDERRO, 500)});
    return packet;
}

const Packet& prodSemDep()
{
    static const Packet packet = Packet::answer({
        text(CDPRODUTO, 10), text(CDARVPROD, 20), text(NMPRODUTO, 50), text(CDDEPTPEDORC, 3),
        text(CDFILIPEDORC, 4)});
    return packet;
}

const Packet& pedidoOp()
{
    static const Packet packet = Packet::answer({
        text(NRORDPROD, 10), text(CDARVPROD, 20), text(NMPRODUTO, 50), text(NRPEDIDO, 10), text(CDPRODUTO, 10),
        text(NRSUBORDPROD, 1), text(CDFILIAL, 4)});
    return packet;
}

// NRCOPIASLOC1 to NRCOPIASLOC3 are integer fields, while the numeric fields of the other packets
// are float fields made by number(), so code that reads numbers generically must handle both.
const Packet& localImpre()
{
    static const Packet packet = Packet::answer({
        text(DSLOCALIMPRE, 100), text(CDTELAIMPRE, 8), integer(NRCOPIASLOC1), integer(NRCOPIASLOC2),
        integer(NRCOPIASLOC3)});
    return packet;
}

}  // namespace layouts

