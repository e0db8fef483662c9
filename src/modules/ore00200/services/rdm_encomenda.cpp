/*
 * Turns typed C++ arguments into the positional variant arrays of the remote calls and returns the
 * checked payloads. Each method wraps its values with text() or date(), or passes variants
 * through, and ends in checked(), which makes the call and has the host check the answer.
 * Arguments carry no names on the way, and most are strings, so two swapped ones still compile:
 * the order inside the braces is the contract with the server. Nothing is cached or kept between
 * calls.
 */
#include "rdm_encomenda.h"

#include "host/consiste.h"
#include "host/net_connection.h"

namespace ore00200::services {

// The inactive test comes first, so the change count and the delta are only asked of an open
// record set. A set with no changes gives Null rather than an empty delta; one with three changes
// gives the delta that holds them.
rpc::Variant deltaOrNull(const data::RecordSet& rows) {
    if (!rows.active() || rows.changeCount() == 0) return rpc::Variant();
    return rpc::Variant(rows.delta());
}

namespace {

// An empty string stays a text value; it is not turned into Null, unlike a missing date below.
rpc::Variant text(const QString& value) { return rpc::Variant(value.toStdString()); }

rpc::Variant date(OptionalDate value) { return value ? rpc::Variant(*value) : rpc::Variant(); }

// CheckResultServ delivers the payload through its last argument, so the return is reached only
// when it has not raised. Callers therefore need no error test of their own, but must expect the
// exception at every call.
rpc::Variant checked(host::NetConnection& net, const char* method, const rpc::Array& args) {
    rpc::Variant payload;
    host::CheckResultServ(net.call(QString::fromLatin1(method), args), true, 0, payload);
    return payload;
}

}  // namespace

rpc::Variant RdmEncomenda::call(const char* method, rpc::Array args) { return checked(net_, method, args); }

// The list filter goes out as ten values in the order of the signature. The two delivery dates are
// independent: with only deliveryFrom given, the fourth value is a date and the fifth is Null.
rpc::Variant RdmEncomenda::GetEncomenda(const QString& branch, const QString& numberFrom, const QString& numberTo,
                                        OptionalDate deliveryFrom, OptionalDate deliveryTo, const QString& sellers,
                                        const QString& clients, const QString& products, const QString& statuses,
                                        const QString& newClientName) {
    return call("GetEncomenda", {text(branch), text(numberFrom), text(numberTo), date(deliveryFrom), date(deliveryTo),
                                 text(sellers), text(clients), text(products), text(statuses), text(newClientName)});
}

// The number comes before the branch here, while GetGeral takes the branch first. Both are
// strings, so mixing them up gives no compile error.
rpc::Variant RdmEncomenda::GetPrazoPgto(const QString& number, const QString& branch, const QString& sequence) {
    return call("GetPrazoPgto", {text(number), text(branch), text(sequence)});
}

// The variants are sent exactly as received, so the caller prepares them, with deltaOrNull for
// each record set. The operation sits fourth, between the external observation and the new
// client's address, and is the only value converted here.
rpc::Variant RdmEncomenda::SetEncomenda(const rpc::Variant& header, const rpc::Variant& items,
                                        const rpc::Variant& externalObservation, const QString& operation,
                                        const rpc::Variant& newClientAddress,
                                        const rpc::Variant& internalObservations,
                                        const rpc::Variant& interveningPersons, const rpc::Variant& paymentTerms) {
    return call("SetEncomenda", {header, items, externalObservation, text(operation), newClientAddress,
                                 internalObservations, interveningPersons, paymentTerms});
}

// The internal observations come first here, whereas SetEncomenda takes the external observation
// third and the internal ones sixth.
rpc::Variant RdmEncomenda::SetObservacoes(const rpc::Variant& internalObservations,
                                          const rpc::Variant& externalObservation) {
    return call("SetObservacoes", {internalObservations, externalObservation});
}

rpc::Variant RdmEncomenda::GetPrxEncomenda(const QString& branch, const QString& seller) {
    return call("GetPrxEncomenda", {text(branch), text(seller)});
}

rpc::Variant RdmEncomenda::GetTipoRece(const QString& receiptType) {
    return call("GetTipoRece", {text(receiptType)});
}

rpc::Variant RdmEncomenda::GetObsCliente(const QString& client) { return call("GetObsCliente", {text(client)}); }

// The client goes before the branch, the reverse of the branch-first order of most calls that
// identify an order.
rpc::Variant RdmEncomenda::GetImpCli(const QString& client, const QString& branch) {
    return call("GetImpCli", {text(client), text(branch)});
}

rpc::Variant RdmEncomenda::GetGeral(const QString& branch, const QString& number, const QString& sequence) {
    return call("GetGeral", {text(branch), text(number), text(sequence)});
}

rpc::Variant RdmEncomenda::GetEndeFili(const QString& branch) { return call("GetEndeFili", {text(branch)}); }

rpc::Variant RdmEncomenda::GetCliente(const QString& client) { return call("GetCliente", {text(client)}); }

rpc::Variant RdmEncomenda::GetEnderecoFilial(const QString& destinationBranch) {
    return call("GetEnderecoFilial", {text(destinationBranch)});
}

rpc::Variant RdmEncomenda::GetBairro(const QString& country, const QString& state, const QString& city) {
    return call("GetBairro", {text(country), text(state), text(city)});
}

rpc::Variant RdmEncomenda::GetVdProduto(const QString& productCode, const QString& priceTable, OptionalDate today) {
    return call("GetVdProduto", {text(productCode), text(priceTable), date(today)});
}

rpc::Variant RdmEncomenda::GetPrazoProd(const QString& productCode) {
    return call("GetPrazoProd", {text(productCode)});
}

rpc::Variant RdmEncomenda::GetProdOrca(const QString& branch, const QString& number, const QString& product) {
    return call("GetProdOrca", {text(branch), text(number), text(product)});
}

// The quantity travels as a number, not as text, so no decimal separator is involved; it is the
// fifth of nine values.
rpc::Variant RdmEncomenda::GetParamOre(const QString& product, const QString& branch, OptionalDate delivery,
                                       const QString& orderKind, double quantity, const QString& number,
                                       const QString& sequence, const QString& subgroup, const QString& group) {
    return call("GetParamOre", {text(product), text(branch), date(delivery), text(orderKind), rpc::Variant(quantity),
                                text(number), text(sequence), text(subgroup), text(group)});
}

rpc::Variant RdmEncomenda::GetDesconto(const QString& client, const QString& productCode) {
    return call("GetDesconto", {text(client), text(productCode)});
}

rpc::Variant RdmEncomenda::GetDescProd(const QString& client, const QString& presentation,
                                       const QString& productCode) {
    return call("GetDescProd", {text(client), text(presentation), text(productCode)});
}

rpc::Variant RdmEncomenda::GetPrecoBase(const QString& branch, const QString& number, const QString& sequence,
                                        const QString& priceTable, OptionalDate today) {
    return call("GetPrecoBase", {text(branch), text(number), text(sequence), text(priceTable), date(today)});
}

// Takes the same country, state and city as GetBairro, in the same order, and adds the
// neighbourhood as the last value.
rpc::Variant RdmEncomenda::GetVrFreteBairro(const QString& country, const QString& state, const QString& city,
                                            const QString& neighbourhood) {
    return call("GetVrFreteBairro", {text(country), text(state), text(city), text(neighbourhood)});
}

rpc::Variant RdmEncomenda::GetVdDepto(const QString& department, const QString& branch, const QString& number,
                                      const QString& sequence) {
    return call("GetVdDepto", {text(department), text(branch), text(number), text(sequence)});
}

// The operator code comes before the host branch here; CompEncomenda takes those two the other way
// round.
rpc::Variant RdmEncomenda::FechaEncomenda(const QString& branch, const QString& number, const QString& sequence,
                                          const QString& operatorCode, const QString& hostBranch) {
    return call("FechaEncomenda", {text(branch), text(number), text(sequence), text(operatorCode), text(hostBranch)});
}

// The host branch is fourth and the operator code fifth. A missing delivery date still fills its
// place as Null, so the price table stays seventh.
rpc::Variant RdmEncomenda::CompEncomenda(const QString& branch, const QString& number, const QString& sequence,
                                         const QString& hostBranch, const QString& operatorCode,
                                         OptionalDate delivery, const QString& priceTable) {
    return call("CompEncomenda", {text(branch), text(number), text(sequence), text(hostBranch), text(operatorCode),
                                  date(delivery), text(priceTable)});
}

// This class has no call() helper and goes straight to checked(), with the same error handling.
rpc::Variant RdmOrcaFesta::getProdutoCompra(const QString& branch, const QString& product) {
    return checked(net_, "getProdutoCompra", {text(branch), text(product)});
}

}  // namespace ore00200::services
