#include "server/methods/order_tables.h"

namespace server::methods::tables {

const TableSpec& orcaEvento()
{
    static const TableSpec tableSpec{
        "ORCAEVENTO",
        {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE"},
        {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "CDALTEORCEVE", "DTINCLORCEVE", "CDOPEINCOREV",
         "CDVENDEDOR", "CDCLIENTE", "NMCLIEORCEVE", "IDSITCLIOREV", "DTHRENTROREV", "IDENDENTOREV",
         "IDSITUORCEVE", "DSENDENTOREV", "CDPAIS", "SGESTADO", "CDMUNICIPIO", "CDBAIRRO", "NMBAIENTOREV",
         "CDPRECOBASE", "IDTPORCAEVEN", "IDTPPGTOOREV", "CDFILDESTENC", "NMCONTFILENC", "DSREFENDOREV",
         "VRPEACREOREV", "CDOPEJUSTORC", "NMCONTCLIENC", "CDTPRECEOREV", "IDTPFORMPGTOREV", "NRDIAPGTOREV",
         "IDMESINIPGTOREV", "QTPARCPGTOREV", "CDFORMPGTO", "DSCOMPENDORCEVE", "CDEMPRESAORCA"}};
    return tableSpec;
}

const TableSpec& itemOrcaEven()
{
    static const TableSpec tableSpec{
        "ITEMORCAEVEN",
        {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "NRITEMORCEVE"},
        {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "NRITEMORCEVE", "CDPRODUTO", "QTITEMORCEVE",
         "VRITEMORCEVE", "IDITOREVPROD", "IDAPRPROENTR", "VRDESCITOREV", "CDOPLIBPRORE", "DTLIBPRODORE",
         "VRACREITOREV", "VRTOTALOREV", "CDGRUPPRODREL", "CDSUBGRPRODREL", "VRCUSTOESTPROD"}};
    return tableSpec;
}

const TableSpec& obsExtOrcaEv()
{
    static const TableSpec tableSpec{"OBSEXTORCAEV",
                                {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE"},
                                {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "TXOBSEXTOREV"}};
    return tableSpec;
}

const TableSpec& obsIntOrcaEv()
{
    static const TableSpec tableSpec{"OBSINTORCAEV",
                                {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "CDDEPTO"},
                                {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "CDDEPTO", "TXOBSINTOREV"}};
    return tableSpec;
}

const TableSpec& endeNovoClie()
{
    static const TableSpec tableSpec{
        "ENDENOVOCLIE",
        {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE"},
        {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "NRINSJURORCA", "IDTPINJUORCA", "CDPAIS", "SGESTADO",
         "CDMUNICIPIO", "DSENDECLIORE", "NMBAIRCLIORE", "DSCOENDCLORE", "NRCEPCLIEORE", "NRTELEXCLIOR",
         "NRRAMACLIORE", "NRTELECLIORE", "NRFAXCLIEORE", "NMCONTCLIORE", "NRTELECLIOR1", "NRRAMACLIOR1",
         "CDBAIRRO", "NRCELCLIORE1", "NRTELERESOR1", "DSPTOREFEORE", "DSEMAILCLOR1", "DSEMAILCLOR2",
         "NMFANTCLIE", "NMRAZSOCCLIE", "CDCLIENTE"}};
    return tableSpec;
}

const TableSpec& inteclieOrev()
{
    static const TableSpec tableSpec{
        "INTECLIEOREV",
        {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "CDINTECLIEOREV"},
        {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "CDINTECLIEOREV", "NMINTECLIEOREV", "DSCARGINCLOREV",
         "IDTPINTECLOREV", "CDPAIS", "SGESTADO", "CDMUNICIPIO", "DTNASCINCLOREV", "NRTEL1INCLOREV",
         "NRRAM1INCLOREV", "NRTEL2INCLOREV", "NRRAM2INCLOREV", "NRFAXINCLOREV", "IDENDEINCLOREV",
         "DSENDEINCLOREV", "NMBAIRINCLOREV", "NRCEPINCLOREV", "DSEMAILICLOREV", "NRCELULINCLOREV",
         "NRTELREINCLOREV"}};
    return tableSpec;
}

const TableSpec& prazoPgtoRev()
{
    static const TableSpec tableSpec{"PRAZOPGTOREV",
                                {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "QTDIASPGTOREV"},
                                {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "QTDIASPGTOREV", "VRPERCPGTOREV"},
                                true};
    return tableSpec;
}

}  // namespace server::methods::tables
