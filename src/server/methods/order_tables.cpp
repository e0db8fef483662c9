#include "server/methods/order_tables.h"

namespace server::methods::tables {

const TableSpec& orcaEvento()
{
    static const TableSpec spec{
        "ORCAEVENTO",
        {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE"},
        {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "CDALTEORCEVE", "DTINCLORCEVE", "CDOPEINCOREV",
         "CDVENDEDOR", "CDCLIENTE", "NMCLIEORCEVE", "IDSITCLIOREV", "DTHRENTROREV", "IDENDENTOREV",
         "IDSITUORCEVE", "DSENDENTOREV", "CDPAIS", "SGESTADO", "CDMUNICIPIO", "CDBAIRRO", "NMBAIENTOREV",
         "CDPRECOBASE", "IDTPORCAEVEN", "IDTPPGTOOREV", "CDFILDESTENC", "NMCONTFILENC", "DSREFENDOREV",
         "VRPEACREOREV", "CDOPEJUSTORC", "NMCONTCLIENC", "CDTPRECEOREV", "IDTPFORMPGTOREV", "NRDIAPGTOREV",
         "IDMESINIPGTOREV", "QTPARCPGTOREV", "CDFORMPGTO", "DSCOMPENDORCEVE", "CDEMPRESAORCA"}};
    return spec;
}

const TableSpec& itemOrcaEven()
{
    static const TableSpec spec{
        "ITEMORCAEVEN",
        {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "NRITEMORCEVE"},
        {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "NRITEMORCEVE", "CDPRODUTO", "QTITEMORCEVE",
         "VRITEMORCEVE", "IDITOREVPROD", "IDAPRPROENTR", "VRDESCITOREV", "CDOPLIBPRORE", "DTLIBPRODORE",
         "VRACREITOREV", "VRTOTALOREV", "CDGRUPPRODREL", "CDSUBGRPRODREL", "VRCUSTOESTPROD"}};
    return spec;
}

const TableSpec& obsExtOrcaEv()
{
    static const TableSpec spec{"OBSEXTORCAEV",
                                {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE"},
                                {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "TXOBSEXTOREV"}};
    return spec;
}

const TableSpec& obsIntOrcaEv()
{
    static const TableSpec spec{"OBSINTORCAEV",
                                {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "CDDEPTO"},
                                {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "CDDEPTO", "TXOBSINTOREV"}};
    return spec;
}

const TableSpec& endeNovoClie()
{
    static const TableSpec spec{
        "ENDENOVOCLIE",
        {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE"},
        {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "NRINSJURORCA", "IDTPINJUORCA", "CDPAIS", "SGESTADO",
         "CDMUNICIPIO", "DSENDECLIORE", "NMBAIRCLIORE", "DSCOENDCLORE", "NRCEPCLIEORE", "NRTELEXCLIOR",
         "NRRAMACLIORE", "NRTELECLIORE", "NRFAXCLIEORE", "NMCONTCLIORE", "NRTELECLIOR1", "NRRAMACLIOR1",
         "CDBAIRRO", "NRCELCLIORE1", "NRTELERESOR1", "DSPTOREFEORE", "DSEMAILCLOR1", "DSEMAILCLOR2",
         "NMFANTCLIE", "NMRAZSOCCLIE", "CDCLIENTE"}};
    return spec;
}

const TableSpec& inteclieOrev()
{
    static const TableSpec spec{
        "INTECLIEOREV",
        {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "CDINTECLIEOREV"},
        {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "CDINTECLIEOREV", "NMINTECLIEOREV", "DSCARGINCLOREV",
         "IDTPINTECLOREV", "CDPAIS", "SGESTADO", "CDMUNICIPIO", "DTNASCINCLOREV", "NRTEL1INCLOREV",
         "NRRAM1INCLOREV", "NRTEL2INCLOREV", "NRRAM2INCLOREV", "NRFAXINCLOREV", "IDENDEINCLOREV",
         "DSENDEINCLOREV", "NMBAIRINCLOREV", "NRCEPINCLOREV", "DSEMAILICLOREV", "NRCELULINCLOREV",
         "NRTELREINCLOREV"}};
    return spec;
}

const TableSpec& prazoPgtoRev()
{
    static const TableSpec spec{"PRAZOPGTOREV",
                                {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "QTDIASPGTOREV"},
                                {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "QTDIASPGTOREV", "VRPERCPGTOREV"},
                                true};
    return spec;
}

}  // namespace server::methods::tables
