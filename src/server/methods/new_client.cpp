// The new-client screen's methods: the new-client data and intervening persons saved with an
// order, and the registration of that new client as a client of the suite.

#include "rpc/arg_reader.h"
#include "rpc/errors.h"
#include "server/method_registry.h"
#include "server/methods/new_client_data.h"
#include "server/methods/order_common.h"

#include <algorithm>

namespace server::methods {
namespace {

// Reads both packets with one order key. The new-client data is element 0 and the intervening
// persons are element 1.
rpc::Variant getNovoCliente(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("GetNovoCliente", args);
    in.expectCount(3);
    const OrderKey key = orderKeyArguments(call, in, 0, 1, 2);
    return rpc::Array{rpc::Variant(newClientPacket(call.store, key)),
                      rpc::Variant(interveningPersonsPacket(call.store, key))};
}

/// The registration number as the client table keeps it: without ".", "-" and "/".
std::string plainRegistration(std::string text)
{
    // Spaces are dropped as well, so "321.654.987-00" becomes "32165498700". A text made up of
    // separators alone becomes empty, which registraCliente refuses.
    std::erase_if(text, [](char c) { return c == '.' || c == '-' || c == '/' || c == ' '; });
    return text;
}

// Turns the new-client data saved with an order into a CLIENTE row, adds the address if the client
// lacks it, links the order's row to the client and answers the client code. Calling it again is
// harmless for unchanged data: the client and address are found and the link is written with the
// same code. An exception before the commit leaves none of these writes in place.
rpc::Variant registraCliente(const Call& call, const rpc::Array& args)
{
    rpc::ArgReader in("RegistraCliente", args);
    in.expectCount(3);
    const OrderKey key = orderKeyArguments(call, in, 0, 1, 2);
    Store& store = call.store;

    Transaction transaction(store);
    // The inner join brings in the customer name typed on the order header, which serves below as
    // a substitute trade name. Because of it, new-client data whose order header does not exist
    // gives no row.
    const auto newClient = store.select(
        "SELECT N.NRINSJURORCA, N.IDTPINJUORCA, N.NMFANTCLIE, N.NMRAZSOCCLIE, O.NMCLIEORCEVE, N.DSENDECLIORE,"
        " N.CDPAIS, N.SGESTADO, N.CDMUNICIPIO, N.CDBAIRRO, N.NMBAIRCLIORE, N.NRCEPCLIEORE, N.DSPTOREFEORE,"
        " N.DSCOENDCLORE, N.NMCONTCLIORE FROM ENDENOVOCLIE N JOIN ORCAEVENTO O ON O.CDFILIAL = N.CDFILIAL"
        " AND O.NRORCAEVENTO = N.NRORCAEVENTO AND O.NRSEQORCAEVE = N.NRSEQORCAEVE"
        " WHERE N.CDFILIAL = :P_CDFILIAL AND N.NRORCAEVENTO = :P_NRORCAEVENTO AND N.NRSEQORCAEVE = :P_NRSEQORCAEVE",
        key.params(),
        data::FieldDefs{data::textField("NRINSJURORCA", 21), data::textField("IDTPINJUORCA", 1),
                        data::textField("NMFANTCLIE", 50), data::textField("NMRAZSOCCLIE", 50),
                        data::textField("NMCLIEORCEVE", 50), data::textField("DSENDECLIORE", 50),
                        data::textField("CDPAIS", 4), data::textField("SGESTADO", 2), data::textField("CDMUNICIPIO", 4),
                        data::textField("CDBAIRRO", 10), data::textField("NMBAIRCLIORE", 30),
                        data::textField("NRCEPCLIEORE", 15), data::textField("DSPTOREFEORE", 30),
                        data::textField("DSCOENDCLORE", 200), data::textField("NMCONTCLIORE", 30)});
    if (newClient.rows.empty())
        throw rpc::BusinessError("Não há dados de novo cliente gravados para a encomenda.");
    // Reads a column of the single row as text. The inserts below use newClient.value directly
    // where the stored value should pass through unchanged, nulls included.
    const auto field = [&](std::string_view name) { return newClient.value(0, name).toString(); };
    const std::string registration = plainRegistration(field("NRINSJURORCA"));
    const std::string kind = field("IDTPINJUORCA");
    // Tested after the separators are removed, so a number made up of punctuation is refused too.
    if (registration.empty())
        throw rpc::BusinessError("Inscrição jurídica do novo cliente deve ser informada.");
    if (kind.empty())
        throw rpc::BusinessError("Tipo da inscrição jurídica do novo cliente deve ser informado.");
    // The limit applies to the number without separators. Together with a kind of one character,
    // the client code then has at most 21 characters, the width with which the closing reads
    // CDCLIENTE.
    if (registration.size() > 20)
        throw rpc::BusinessError("Inscrição jurídica do novo cliente tem mais de 20 caracteres.");
    // The client code is derived, not drawn from a sequence, so the same kind and number lead to
    // the same client. For kind "1" and "321.654.987-00" it is "132165498700".
    const std::string client = kind + registration;

    // Shared by the lock, the existence test and the search for the last address number.
    const SqlParams clientParam{{"P_CDCLIENTE", data::Value(client)}};
    // Sessions (on any instance) registering the same client take turns: each one after the
    // first finds the client and its address and only links them. SQLite's write transaction
    // already holds the database's write lock; PostgreSQL takes a lock named after the client
    // code, released with the transaction.
    if (store.engine() == Engine::Postgres)
        store.exec("SELECT pg_advisory_xact_lock(hashtext('CLIENTE'), hashtext(:P_CDCLIENTE))", clientParam);
    // Must stay after the lock: tested earlier, two sessions could both find no client and both
    // insert it. An existing client keeps its names; the order's data does not overwrite them.
    if (!store.scalar("SELECT 1 FROM CLIENTE WHERE CDCLIENTE = :P_CDCLIENTE", clientParam)) {
        // The trade name falls back to the name on the order header, then to the legal name. The
        // registration is refused only when the three are empty.
        std::string tradeName = field("NMFANTCLIE");
        if (tradeName.empty())
            tradeName = field("NMCLIEORCEVE");
        if (tradeName.empty())
            tradeName = field("NMRAZSOCCLIE");
        if (tradeName.empty())
            throw rpc::BusinessError("Nome do novo cliente deve ser informado.");
        store.execCount("INSERT INTO CLIENTE (CDCLIENTE, IDTPIJURCLIE, NRINSJURCLIE, NMFANTCLIE, NMRAZSOCCLIE, IDCLIEATIV)"
                        " VALUES (:P_CDCLIENTE, :P_IDTPIJURCLIE, :P_NRINSJURCLIE, :P_NMFANTCLIE, :P_NMRAZSOCCLIE, 'S')",
                        {{"P_CDCLIENTE", data::Value(client)},
                         {"P_IDTPIJURCLIE", data::Value(kind)},
                         {"P_NRINSJURCLIE", data::Value(registration)},
                         {"P_NMFANTCLIE", data::Value(tradeName)},
                         {"P_NMRAZSOCCLIE", newClient.value(0, "NMRAZSOCCLIE")}});
    }
    // The address joins the client's addresses unless the client already has that street line.
    const auto sameAddress = store.scalar(
        "SELECT 1 FROM ENDECLIE WHERE CDCLIENTE = :P_CDCLIENTE AND COALESCE(DSENDECLIE, '') = :P_DSENDECLIE",
        {{"P_CDCLIENTE", data::Value(client)}, {"P_DSENDECLIE", data::Value(field("DSENDECLIORE"))}});
    // Without a street line there is nothing worth adding, so the other address fields are
    // ignored. The comparison is exact: the same street spelled differently becomes a second
    // address.
    if (!field("DSENDECLIORE").empty() && !sameAddress) {
        // Numbering continues from the client's highest address. With none, MAX is null and the
        // sequence is 1; with 3 as the highest it is 4. The lock taken above also keeps two
        // registrations of the same client from picking the same number.
        const auto last = store.scalar("SELECT MAX(NRSEQENDCLIE) FROM ENDECLIE WHERE CDCLIENTE = :P_CDCLIENTE", clientParam);
        const std::int64_t sequence = (last && !last->isNull() ? last->toInteger() : 0) + 1;
        // Address number 1 is marked as the principal one ("S") and later ones are not, so
        // registering again does not displace the client's existing principal address.
        store.execCount(
            "INSERT INTO ENDECLIE (CDCLIENTE, NRSEQENDCLIE, IDENDEPRINCLI, DSENDECLIE, CDPAIS, SGESTADO, CDMUNICIPIO,"
            " CDBAIRRO, NMBAIRCLIE, NRCEPCLIE, DSPTOREFECLI, DSCOMPENDCLI, NMCONTCLIE) VALUES (:P_CDCLIENTE,"
            " :P_NRSEQENDCLIE, :P_IDENDEPRINCLI, :P_DSENDECLIE, :P_CDPAIS, :P_SGESTADO, :P_CDMUNICIPIO, :P_CDBAIRRO,"
            " :P_NMBAIRCLIE, :P_NRCEPCLIE, :P_DSPTOREFECLI, :P_DSCOMPENDCLI, :P_NMCONTCLIE)",
            {{"P_CDCLIENTE", data::Value(client)},
             {"P_NRSEQENDCLIE", data::Value(sequence)},
             {"P_IDENDEPRINCLI", data::Value(sequence == 1 ? "S" : "N")},
             {"P_DSENDECLIE", newClient.value(0, "DSENDECLIORE")},
             {"P_CDPAIS", newClient.value(0, "CDPAIS")},
             {"P_SGESTADO", newClient.value(0, "SGESTADO")},
             {"P_CDMUNICIPIO", newClient.value(0, "CDMUNICIPIO")},
             {"P_CDBAIRRO", newClient.value(0, "CDBAIRRO")},
             {"P_NMBAIRCLIE", newClient.value(0, "NMBAIRCLIORE")},
             {"P_NRCEPCLIE", newClient.value(0, "NRCEPCLIEORE")},
             {"P_DSPTOREFECLI", newClient.value(0, "DSPTOREFEORE")},
             {"P_DSCOMPENDCLI", newClient.value(0, "DSCOENDCLORE")},
             {"P_NMCONTCLIE", newClient.value(0, "NMCONTCLIORE")}});
    }
    // The link is written for a client that already existed as well. Closing the order depends on
    // it: clientOfOrder reads this CDCLIENTE to find whom a new client was registered as.
    SqlParams link = key.params();
    link.emplace_back("P_CDCLIENTE", data::Value(client));
    store.execCount("UPDATE ENDENOVOCLIE SET CDCLIENTE = :P_CDCLIENTE WHERE CDFILIAL = :P_CDFILIAL"
                    " AND NRORCAEVENTO = :P_NRORCAEVENTO AND NRSEQORCAEVE = :P_NRSEQORCAEVE",
                    link);
    // Client, address and link become visible together, and the code is answered after they are
    // stored.
    transaction.commit();
    return rpc::Array{rpc::Variant(client)};
}

// Registers both methods under the new-client object. The name family can be reused in other
// method files because the unnamed namespace keeps it local to this one.
const HandlerFamily family([](MethodRegistry& registry) {
    registry.add(std::string(newClientObject), "GetNovoCliente", getNovoCliente);
    registry.add(std::string(newClientObject), "RegistraCliente", registraCliente);
});

}  // namespace
}  // namespace server::methods
