#include "server/methods/new_client_data.h"

#include "layouts/packets.h"

namespace server::methods {
namespace {

constexpr std::string_view orderCondition =
    " WHERE N.CDFILIAL = :P_CDFILIAL AND N.NRORCAEVENTO = :P_NRORCAEVENTO AND N.NRSEQORCAEVE = :P_NRSEQORCAEVE";

}  // namespace

data::DataPacket newClientPacket(Store& store, const OrderKey& key)
{
    return store.select(
        std::string("SELECT N.*, PA.NMPAIS, ES.NMESTADO, MU.NMMUNICIPIO, BA.NMBAIRRO FROM ENDENOVOCLIE N"
                    " LEFT JOIN PAIS PA ON PA.CDPAIS = N.CDPAIS"
                    " LEFT JOIN ESTADO ES ON ES.CDPAIS = N.CDPAIS AND ES.SGESTADO = N.SGESTADO"
                    " LEFT JOIN MUNICIPIO MU ON MU.CDPAIS = N.CDPAIS AND MU.SGESTADO = N.SGESTADO"
                    " AND MU.CDMUNICIPIO = N.CDMUNICIPIO"
                    " LEFT JOIN BAIRRO BA ON BA.CDPAIS = N.CDPAIS AND BA.SGESTADO = N.SGESTADO"
                    " AND BA.CDMUNICIPIO = N.CDMUNICIPIO AND BA.CDBAIRRO = N.CDBAIRRO") +
            std::string(orderCondition),
        key.params(), layouts::endeNovoClie().layout());
}

data::DataPacket interveningPersonsPacket(Store& store, const OrderKey& key)
{
    return store.select("SELECT N.* FROM INTECLIEOREV N" + std::string(orderCondition) + " ORDER BY N.CDINTECLIEOREV",
                        key.params(), layouts::inteclieOrev().layout());
}

data::DataPacket registeredNewClientPacket(Store& store, const OrderKey& key)
{
    // A client registered under the new client's kind and number counts, whether or not the
    // order's row was linked to it. Once registered, kind and number are the client's own: the
    // screen joins them into the client's code, which a typed "321.654.987-00" would not give.
    return store.select(
        std::string("SELECT N.CDFILIAL, N.NRORCAEVENTO, N.NRSEQORCAEVE,"
                    " COALESCE(CL.NRINSJURCLIE, N.NRINSJURORCA) AS NRINSJURORCA,"
                    " COALESCE(CL.IDTPIJURCLIE, N.IDTPINJUORCA) AS IDTPINJUORCA,"
                    " CL.CDCLIENTE, COALESCE(CL.NMFANTCLIE, N.NMFANTCLIE) AS NMFANTCLIE,"
                    " COALESCE(CL.NMRAZSOCCLIE, N.NMRAZSOCCLIE) AS NMRAZSOCCLIE"
                    " FROM ENDENOVOCLIE N"
                    " LEFT JOIN CLIENTE CL ON CL.CDCLIENTE = COALESCE(N.CDCLIENTE, N.IDTPINJUORCA || N.NRINSJURORCA)") +
            std::string(orderCondition),
        key.params(), layouts::buscaNovoCli().layout());
}

}  // namespace server::methods
