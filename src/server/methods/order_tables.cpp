/*
 * Describes the seven tables an order is stored in: for each one its key, the columns that may be
 * written, its packet layout and the codes that refer to other tables. Each function builds its
 * description once, on the first call, and then returns the same object, so both a reference and
 * its address stay valid until the program ends. The saving code passes these objects to
 * DeltaWriter and also compares their addresses to recognise a table. Every key starts with
 * branch, order number and sequence, which ties the dependent rows to their header.
 */
#include "server/methods/order_tables.h"

#include "server/methods/order_layouts.h"

namespace server::methods::tables {

// A reference lists the column here, the other table, and the column there. The last one differs
// for the company: CDEMPRESAORCA holds a CDEMPRESA of EMPRESA. The key columns appear among the
// columns too, since an insert has to write them.
const TableSpec& orcaEvento()
{
    static const TableSpec tableSpec{
        .table = "ORCAEVENTO",
        .keys = {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE"},
        .columns = {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "CDALTEORCEVE", "DTINCLORCEVE", "CDOPEINCOREV",
            "CDVENDEDOR", "CDCLIENTE", "NMCLIEORCEVE", "IDSITCLIOREV", "DTHRENTROREV", "IDENDENTOREV",
            "IDSITUORCEVE", "DSENDENTOREV", "CDPAIS", "SGESTADO", "CDMUNICIPIO", "CDBAIRRO", "NMBAIENTOREV",
            "CDPRECOBASE", "IDTPORCAEVEN", "IDTPPGTOOREV", "CDFILDESTENC", "NMCONTFILENC", "DSREFENDOREV",
            "VRPEACREOREV", "CDOPEJUSTORC", "NMCONTCLIENC", "CDTPRECEOREV", "IDTPFORMPGTOREV", "NRDIAPGTOREV",
            "IDMESINIPGTOREV", "QTPARCPGTOREV", "CDFORMPGTO", "DSCOMPENDORCEVE", "CDEMPRESAORCA"},
        .layout = layouts::orcaEvento,
        .references = {{"CDVENDEDOR", "VENDEDOR", "CDVENDEDOR"},
            {"CDCLIENTE", "CLIENTE", "CDCLIENTE"},
            {"CDTPRECEOREV", "TIPORECE", "CDTPRECEOREV"},
            {"CDEMPRESAORCA", "EMPRESA", "CDEMPRESA"}},
        // Who entered the order and when: the stored row's, whatever a change says.
        .insertOnly = {"CDOPEINCOREV", "DTINCLORCEVE"}};
    return tableSpec;
}

// NRITEMORCEVE completes the key, so one order can hold many items. The lead-time check recognises
// the item set by the address of this object.
const TableSpec& itemOrcaEven()
{
    static const TableSpec tableSpec{
        .table = "ITEMORCAEVEN",
        .keys = {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "NRITEMORCEVE"},
        .columns = {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "NRITEMORCEVE", "CDPRODUTO", "QTITEMORCEVE",
            "VRITEMORCEVE", "IDITOREVPROD", "IDAPRPROENTR", "VRDESCITOREV", "CDOPLIBPRORE", "DTLIBPRODORE",
            "VRACREITOREV", "VRTOTALOREV", "CDGRUPPRODREL", "CDSUBGRPRODREL", "VRCUSTOESTPROD"},
        .layout = layouts::itemOrcaEven,
        .references = {{"CDPRODUTO", "PRODUTO", "CDPRODUTO"}}};
    return tableSpec;
}

// The key ends with the order itself, so there is room for one external text per order and
// sequence.
const TableSpec& obsExtOrcaEv()
{
    static const TableSpec tableSpec{
        .table = "OBSEXTORCAEV",
        .keys = {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE"},
        .columns = {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "TXOBSEXTOREV"},
        .layout = layouts::obsExtOrcaEv};
    return tableSpec;
}

// Adding the department to the key allows one internal text per department, where the external
// observation has just one for the order.
const TableSpec& obsIntOrcaEv()
{
    static const TableSpec tableSpec{
        .table = "OBSINTORCAEV",
        .keys = {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "CDDEPTO"},
        .columns = {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "CDDEPTO", "TXOBSINTOREV"},
        .layout = layouts::obsInt,
        .references = {{"CDDEPTO", "DEPARTAMENTO", "CDDEPTO"}}};
    return tableSpec;
}

// Keyed by the order alone, like the external observation. CDCLIENTE is an ordinary column here
// and may refer to a stored client.
const TableSpec& endeNovoClie()
{
    static const TableSpec tableSpec{
        .table = "ENDENOVOCLIE",
        .keys = {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE"},
        .columns = {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "NRINSJURORCA", "IDTPINJUORCA", "CDPAIS", "SGESTADO",
            "CDMUNICIPIO", "DSENDECLIORE", "NMBAIRCLIORE", "DSCOENDCLORE", "NRCEPCLIEORE", "NRTELEXCLIOR",
            "NRRAMACLIORE", "NRTELECLIORE", "NRFAXCLIEORE", "NMCONTCLIORE", "NRTELECLIOR1", "NRRAMACLIOR1",
            "CDBAIRRO", "NRCELCLIORE1", "NRTELERESOR1", "DSPTOREFEORE", "DSEMAILCLOR1", "DSEMAILCLOR2",
            "NMFANTCLIE", "NMRAZSOCCLIE", "CDCLIENTE"},
        .layout = layouts::endeNovoClie,
        .references = {{"CDCLIENTE", "CLIENTE", "CDCLIENTE"}}};
    return tableSpec;
}

// CDINTECLIEOREV tells the persons of one order apart. No column is declared as a reference, not
// even the country, state and city codes.
const TableSpec& inteclieOrev()
{
    static const TableSpec tableSpec{
        .table = "INTECLIEOREV",
        .keys = {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "CDINTECLIEOREV"},
        .columns = {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "CDINTECLIEOREV", "NMINTECLIEOREV", "DSCARGINCLOREV",
            "IDTPINTECLOREV", "CDPAIS", "SGESTADO", "CDMUNICIPIO", "DTNASCINCLOREV", "NRTEL1INCLOREV",
            "NRRAM1INCLOREV", "NRTEL2INCLOREV", "NRRAM2INCLOREV", "NRFAXINCLOREV", "IDENDEINCLOREV",
            "DSENDEINCLOREV", "NMBAIRINCLOREV", "NRCEPINCLOREV", "DSEMAILICLOREV", "NRCELULINCLOREV",
            "NRTELREINCLOREV"},
        .layout = layouts::inteclieOrev};
    return tableSpec;
}

// The number of days is part of the key, so two terms of one order cannot both be 30 days.
// Changing 30 to 45 changes the key itself: the stored row is the one with the old value 30.
const TableSpec& prazoPgtoRev()
{
    static const TableSpec tableSpec{
        .table = "PRAZOPGTOREV",
        .keys = {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "QTDIASPGTOREV"},
        .columns = {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "QTDIASPGTOREV", "VRPERCPGTOREV"},
        .layout = layouts::prazoPgto,
        .tolerant = true};
    return tableSpec;
}

}  // namespace server::methods::tables
