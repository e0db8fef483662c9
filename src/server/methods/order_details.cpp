// The order screen's read methods about an order's details, its client and its delivery
// address: payment terms, receipt types, client observations and payment settings, new-client
// data, branch and client addresses, neighbourhoods with their freight, and the department
// check of internal observations.

#include "rpc/arg_reader.h"
#include "server/method_registry.h"
#include "server/methods/new_client_data.h"
#include "server/methods/order_common.h"
#include "layouts/packets.h"

namespace server::methods {
namespace {

// Turns a packet without rows into a null variant, so the receiver can tell "nothing stored" from
// a filled packet. The packet is taken by value and moved on, which spares a copy of its rows.
rpc::Variant packetOrNull(data::DataPacket packet)
{
    return packet.rows.empty() ? rpc::Variant() : rpc::Variant(std::move(packet));
}

rpc::Variant getPrazoPgto(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("GetPrazoPgto", args);
    // The count is checked before any argument is read, because the fixed positions used below
    // rely on it.
    in.expectCount(3);
    // This call sends the number first, then the branch, then the sequence, hence positions 1, 0,
    // 2. Other methods here use a different order, so the positions can't be copied between them.
    const OrderKey key = orderKeyArguments(call, in, 1, 0, 2);
    return call.store.select("SELECT CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE, QTDIASPGTOREV, VRPERCPGTOREV"
                             " FROM PRAZOPGTOREV WHERE CDFILIAL = :P_CDFILIAL AND NRORCAEVENTO = :P_NRORCAEVENTO"
                             " AND NRSEQORCAEVE = :P_NRSEQORCAEVE ORDER BY QTDIASPGTOREV",
                             key.params(), layouts::prazoPgto().layout());
}

rpc::Variant getTipoRece(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("GetTipoRece", args);
    in.expectCount(1);
    const std::string type = codeArgument(in, 0, widths::receiptType);
    // An empty code asks for the whole list. Since codeArgument drops padding, a code of two
    // blanks arrives here as empty too. Both branches use the same layout, so the caller reads one
    // packet shape either way.
    if (type.empty())
        return call.store.select("SELECT CDTPRECEOREV, NMTPRECEOREV FROM TIPORECE ORDER BY CDTPRECEOREV", {},
                                 layouts::tipoRece().layout());
    return call.store.select("SELECT CDTPRECEOREV, NMTPRECEOREV FROM TIPORECE WHERE CDTPRECEOREV = :P_CDTPRECEOREV",
                             {{"P_CDTPRECEOREV", data::Value(type)}}, layouts::tipoRece().layout());
}

// Lists a client's observations, newest first. The LEFT JOIN keeps an observation whose operator
// has no row in OPERADOR; its NMOPERADOR is then null.
rpc::Variant getObsCliente(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("GetObsCliente", args);
    in.expectCount(1);
    return call.store.select("SELECT O.CDCLIENTE, O.DTHROBSCLIE, O.CDOPERADOR, O.DSOBSERVCLIE, OP.NMOPERADOR"
                             " FROM OBSCLIENTE O LEFT JOIN OPERADOR OP ON OP.CDOPERADOR = O.CDOPERADOR"
                             " WHERE O.CDCLIENTE = :P_CDCLIENTE ORDER BY O.DTHROBSCLIE DESC",
                             {{"P_CDCLIENTE", data::Value(codeArgument(in, 0, widths::client))}}, layouts::obsCliente().layout());
}

// Answers with a pair whose positions matter: payment settings first, payment terms second. Each
// comes from its own query over the same client and branch.
rpc::Variant getImpCli(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("GetImpCli", args);
    in.expectCount(2);
    // Both queries share these values. Building them here also checks the branch, so a refused
    // branch stops the call before either query runs.
    const SqlParams params{{"P_CDCLIENTE", data::Value(codeArgument(in, 0, widths::client))},
                           {"P_CDFILIAL", data::Value(branchArgument(call, in, 1))}};
    auto settings = call.store.select(
        // The client's settings belong to no order: the packet's order key travels empty.
        "SELECT F.CDFILIAL, NULL AS NRORCAEVENTO, NULL AS NRSEQORCAEVE, F.CDCLIENTE, F.CDFORMPGTO, F.IDTPFORPGTCL,"
        " F.NRPARCPGTOCL, F.NRDIAPGFIXCL, F.IDUTDIAPGTCL, FP.NMFORMPGTO"
        " FROM FORMPGTOCLIE F LEFT JOIN FORMPGTO FP ON FP.CDFORMPGTO = F.CDFORMPGTO"
        " WHERE F.CDFILIAL = :P_CDFILIAL AND F.CDCLIENTE = :P_CDCLIENTE",
        params, layouts::impCli().layout());
    auto terms = call.store.select("SELECT CDCLIENTE, NRDIASPGTOCL, VRPERCPGTOCL FROM PRAZOPGTOCLIE"
                                   " WHERE CDFILIAL = :P_CDFILIAL AND CDCLIENTE = :P_CDCLIENTE ORDER BY NRDIASPGTOCL",
                                   params, layouts::impPrazoCli().layout());
    // Each half becomes null on its own, and the array keeps two elements: a client with settings
    // but no terms gives a packet followed by null.
    return rpc::Array{packetOrNull(std::move(settings)), packetOrNull(std::move(terms))};
}

// Returns two packets for one order, built by the new-client helpers from the same key. Unlike
// getImpCli, the results are wrapped directly and do not pass through packetOrNull. The arguments
// come as branch, number, sequence.
rpc::Variant getGeral(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("GetGeral", args);
    in.expectCount(3);
    const OrderKey key = orderKeyArguments(call, in, 0, 1, 2);
    return rpc::Array{rpc::Variant(newClientPacket(call.store, key)),
                      rpc::Variant(registeredNewClientPacket(call.store, key))};
}

// Reads the address of one branch the session may work in. The city is joined on country, state
// and city code together, because matching on the city code alone could pick up a city of another
// state. The LEFT JOINs keep the branch's row when its country or city is not registered, leaving
// those names null.
rpc::Variant getEndeFili(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("GetEndeFili", args);
    in.expectCount(1);
    return call.store.select("SELECT F.CDFILIAL, F.CDPAIS, PA.NMPAIS, F.SGESTADO, F.CDMUNICIPIO, MU.NMMUNICIPIO,"
                             " F.DSENDEFILI, F.CDBAIRRO, F.NMBAIRFILI, F.DSCOMPENDFIL, F.NMCONTFILI FROM FILIAL F"
                             " LEFT JOIN PAIS PA ON PA.CDPAIS = F.CDPAIS"
                             " LEFT JOIN MUNICIPIO MU ON MU.CDPAIS = F.CDPAIS AND MU.SGESTADO = F.SGESTADO"
                             " AND MU.CDMUNICIPIO = F.CDMUNICIPIO WHERE F.CDFILIAL = :P_CDFILIAL",
                             {{"P_CDFILIAL", data::Value(branchArgument(call, in, 0))}}, layouts::endeFili().layout());
}

// Returns both neighbourhood names: NMBAIRFILI as written on the branch, and NMBAIRRO as found
// through the neighbourhood code, which is null when that code matches nothing.
rpc::Variant getEnderecoFilial(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("GetEnderecoFilial", args);
    in.expectCount(1);
    // The packet's e-mail password and SMTP fields go empty: a branch's credentials never leave
    // the server.
    return call.store.select(
        "SELECT F.CDFILIAL, F.IDTPENDEFILI, F.CDPAIS, PA.NMPAIS, F.SGESTADO, F.CDMUNICIPIO, MU.NMMUNICIPIO,"
        " F.DSENDEFILI, F.NMBAIRFILI, F.NRCEPFILI, F.NRTELEFILI, F.NRRAMALFILI, F.NRTELEXFILI, F.NRFAXFILI,"
        " F.NMCONTFILI, F.DSEMAILFILI, NULL AS CDSENHEMAILF, NULL AS DSSMTPEMAILF, F.CDBAIRRO, BA.NMBAIRRO,"
        " F.DSCOMPENDFIL FROM FILIAL F"
        " LEFT JOIN PAIS PA ON PA.CDPAIS = F.CDPAIS"
        " LEFT JOIN MUNICIPIO MU ON MU.CDPAIS = F.CDPAIS AND MU.SGESTADO = F.SGESTADO"
        " AND MU.CDMUNICIPIO = F.CDMUNICIPIO"
        " LEFT JOIN BAIRRO BA ON BA.CDPAIS = F.CDPAIS AND BA.SGESTADO = F.SGESTADO"
        " AND BA.CDMUNICIPIO = F.CDMUNICIPIO AND BA.CDBAIRRO = F.CDBAIRRO"
        " WHERE F.CDFILIAL = :P_CDFILIAL",
        {{"P_CDFILIAL", data::Value(codeArgument(in, 0, widths::branch))}}, layouts::enderecoFilial().layout());
}

// Lists a client's addresses with the main one first and the rest by sequence. The CASE gives 0 to
// rows marked 'S' and 1 to others, a null mark included: with sequences 1, 2 and 3 where only 2 is
// marked, the order is 2, 1, 3. The registered neighbourhood name wins over the one typed on the
// address, which serves only when the join finds none.
rpc::Variant getCliente(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("GetCliente", args);
    in.expectCount(1);
    auto addresses = call.store.select(
        "SELECT E.DSENDECLIE, E.CDBAIRRO, COALESCE(BA.NMBAIRRO, E.NMBAIRCLIE) AS NMBAIRRO, E.CDMUNICIPIO,"
        " MU.NMMUNICIPIO, E.SGESTADO, E.CDPAIS, PA.NMPAIS, E.DSPTOREFECLI, E.DSCOMPENDCLI, E.NMCONTCLIE"
        " FROM ENDECLIE E LEFT JOIN PAIS PA ON PA.CDPAIS = E.CDPAIS"
        " LEFT JOIN MUNICIPIO MU ON MU.CDPAIS = E.CDPAIS AND MU.SGESTADO = E.SGESTADO"
        " AND MU.CDMUNICIPIO = E.CDMUNICIPIO"
        " LEFT JOIN BAIRRO BA ON BA.CDPAIS = E.CDPAIS AND BA.SGESTADO = E.SGESTADO"
        " AND BA.CDMUNICIPIO = E.CDMUNICIPIO AND BA.CDBAIRRO = E.CDBAIRRO"
        " WHERE E.CDCLIENTE = :P_CDCLIENTE"
        " ORDER BY CASE WHEN E.IDENDEPRINCLI = 'S' THEN 0 ELSE 1 END, E.NRSEQENDCLIE",
        {{"P_CDCLIENTE", data::Value(codeArgument(in, 0, widths::client))}}, layouts::cliente().layout());
    // The answer is an array of one packet, and it stays a packet when the client has no address.
    return rpc::Array{rpc::Variant(std::move(addresses))};
}

// Shared by the two neighbourhood methods, so both return the same columns and fit the same
// layout. It ends inside the WHERE clause, which lets a caller append either another AND condition
// or an ORDER BY. A neighbourhood without a delivery route keeps its row, with a null freight
// value.
constexpr std::string_view neighbourhoodSelect =
    "SELECT B.CDBAIRRO, B.NMBAIRRO, R.NMROTATRANS, R.VRFRETEROTA FROM BAIRRO B"
    " LEFT JOIN ROTATRANS R ON R.CDROTATRANS = B.CDROTATRANS"
    " WHERE B.CDPAIS = :P_CDPAIS AND B.SGESTADO = :P_SGESTADO AND B.CDMUNICIPIO = :P_CDMUNICIPIO";

rpc::Variant getBairro(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("GetBairro", args);
    in.expectCount(3);
    // The code breaks ties between neighbourhoods of the same name, so their order stays stable
    // between calls.
    return call.store.select(std::string(neighbourhoodSelect) + " ORDER BY B.NMBAIRRO, B.CDBAIRRO",
                             {{"P_CDPAIS", data::Value(codeArgument(in, 0, widths::country))},
                              {"P_SGESTADO", data::Value(codeArgument(in, 1, widths::state))},
                              {"P_CDMUNICIPIO", data::Value(codeArgument(in, 2, widths::city))}},
                             layouts::bairro().layout());
}

// Narrows getBairro's query to one neighbourhood, whose code is the fourth argument. The freight
// is the VRFRETEROTA of the neighbourhood's route.
rpc::Variant getVrFreteBairro(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("GetVrFreteBairro", args);
    in.expectCount(4);
    return call.store.select(std::string(neighbourhoodSelect) + " AND B.CDBAIRRO = :P_CDBAIRRO",
                             {{"P_CDPAIS", data::Value(codeArgument(in, 0, widths::country))},
                              {"P_SGESTADO", data::Value(codeArgument(in, 1, widths::state))},
                              {"P_CDMUNICIPIO", data::Value(codeArgument(in, 2, widths::city))},
                              {"P_CDBAIRRO", data::Value(codeArgument(in, 3, widths::neighbourhood))}},
                             layouts::bairro().layout());
}

// Finds the internal observations one department has on one order; a result without rows means it
// has none there.
rpc::Variant getVdDepto(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("GetVdDepto", args);
    in.expectCount(4);
    // The department comes first in this call, which shifts the order key to positions 1 to 3.
    const OrderKey key = orderKeyArguments(call, in, 1, 2, 3);
    SqlParams params = key.params();
    // params() returns a new list on each call, so adding the department here leaves the key
    // itself untouched.
    params.emplace_back("P_CDDEPTO", data::Value(codeArgument(in, 0, widths::department)));
    return call.store.select("SELECT N.CDDEPTO, D.NMDEPTO, N.CDFILIAL, N.NRORCAEVENTO, N.NRSEQORCAEVE"
                             " FROM OBSINTORCAEV N LEFT JOIN DEPARTAMENTO D ON D.CDDEPTO = N.CDDEPTO"
                             " WHERE N.CDDEPTO = :P_CDDEPTO AND N.CDFILIAL = :P_CDFILIAL"
                             " AND N.NRORCAEVENTO = :P_NRORCAEVENTO AND N.NRSEQORCAEVE = :P_NRSEQORCAEVE",
                             params, layouts::vdDepto().layout());
}

// Binds each handler to the name clients call it by, all under orderObject. Each name is repeated
// in the handler's own ArgReader, so a rename has to change both places. A new read method needs a
// line here to be reachable through the registry.
const HandlerFamily family([](MethodRegistry& registry) {
    const std::string object(orderObject);
    registry.add(object, "GetPrazoPgto", getPrazoPgto);
    registry.add(object, "GetTipoRece", getTipoRece);
    registry.add(object, "GetObsCliente", getObsCliente);
    registry.add(object, "GetImpCli", getImpCli);
    registry.add(object, "GetGeral", getGeral);
    registry.add(object, "GetEndeFili", getEndeFili);
    registry.add(object, "GetEnderecoFilial", getEnderecoFilial);
    registry.add(object, "GetCliente", getCliente);
    registry.add(object, "GetBairro", getBairro);
    registry.add(object, "GetVrFreteBairro", getVrFreteBairro);
    registry.add(object, "GetVdDepto", getVdDepto);
});

}  // namespace
}  // namespace server::methods
