#pragma once
// The order screen's side of the application server: one typed method per remote method of the
// server objects "ORE00200.rdmEncomenda" and "ore00100.rdmorcafesta", with the arguments in the
// order the server takes them.
//
// Each method calls through the window's connection and passes the answer through
// CheckResultServ: it returns the answer's payload, or raises the server's text as host::AbortError
// (a server that is down gives its clear message at the first call, not when the window opens).
// Texts are sent as given; a date of std::nullopt is the date 0 and travels as Null.

#include "data/record_set.h"
#include "rpc/variant.h"

#include <QString>

#include <optional>

namespace host {
class NetConnection;
}

namespace ore00200::services {

inline constexpr const char* ServidorEncomenda = "ORE00200.rdmEncomenda";
inline constexpr const char* ServidorOrcaFesta = "ore00100.rdmorcafesta";

/// The operation of SetEncomenda.
inline constexpr const char* OperacaoAltera = "ALTERA";
inline constexpr const char* OperacaoExclui = "DELETE";

using OptionalDate = std::optional<data::Date>;

/// A record set's change log as a SetEncomenda argument: its delta, or Null when it holds none.
rpc::Variant deltaOrNull(const data::RecordSet& rows);

class RdmEncomenda {
public:
    explicit RdmEncomenda(host::NetConnection& net) : net_(net) {}

    /// The six packets of an order-list load: headers, items, external observations, item totals,
    /// screen parameters, internal observations.
    rpc::Variant GetEncomenda(const QString& branch, const QString& numberFrom, const QString& numberTo,
                              OptionalDate deliveryFrom, OptionalDate deliveryTo, const QString& sellers,
                              const QString& clients, const QString& products, const QString& statuses,
                              const QString& newClientName);
    rpc::Variant GetPrazoPgto(const QString& number, const QString& branch, const QString& sequence);
    /// Arguments are deltas or Null, in the order of the call; `operation` is "ALTERA" or "DELETE".
    rpc::Variant SetEncomenda(const rpc::Variant& header, const rpc::Variant& items,
                              const rpc::Variant& externalObservation, const QString& operation,
                              const rpc::Variant& newClientAddress, const rpc::Variant& internalObservations,
                              const rpc::Variant& interveningPersons, const rpc::Variant& paymentTerms);
    rpc::Variant SetObservacoes(const rpc::Variant& internalObservations, const rpc::Variant& externalObservation);
    /// The next order number of the branch, as text.
    rpc::Variant GetPrxEncomenda(const QString& branch, const QString& seller);
    rpc::Variant GetTipoRece(const QString& receiptType);
    rpc::Variant GetObsCliente(const QString& client);
    rpc::Variant GetImpCli(const QString& client, const QString& branch);
    rpc::Variant GetGeral(const QString& branch, const QString& number, const QString& sequence);
    rpc::Variant GetEndeFili(const QString& branch);
    rpc::Variant GetCliente(const QString& client);
    rpc::Variant GetEnderecoFilial(const QString& destinationBranch);
    rpc::Variant GetBairro(const QString& country, const QString& state, const QString& city);
    rpc::Variant GetVdProduto(const QString& productCode, const QString& priceTable, OptionalDate today);
    rpc::Variant GetPrazoProd(const QString& productCode);
    rpc::Variant GetProdOrca(const QString& branch, const QString& number, const QString& product);
    rpc::Variant GetParamOre(const QString& product, const QString& branch, OptionalDate delivery,
                             const QString& orderKind, double quantity, const QString& number,
                             const QString& sequence, const QString& subgroup, const QString& group);
    rpc::Variant GetDesconto(const QString& client, const QString& productCode);
    rpc::Variant GetDescProd(const QString& client, const QString& presentation, const QString& productCode);
    rpc::Variant GetPrecoBase(const QString& branch, const QString& number, const QString& sequence,
                              const QString& priceTable, OptionalDate today);
    rpc::Variant GetVrFreteBairro(const QString& country, const QString& state, const QString& city,
                                  const QString& neighbourhood);
    rpc::Variant GetVdDepto(const QString& department, const QString& branch, const QString& number,
                            const QString& sequence);
    rpc::Variant FechaEncomenda(const QString& branch, const QString& number, const QString& sequence,
                                const QString& operatorCode, const QString& hostBranch);
    rpc::Variant CompEncomenda(const QString& branch, const QString& number, const QString& sequence,
                               const QString& hostBranch, const QString& operatorCode, OptionalDate delivery,
                               const QString& priceTable);

private:
    rpc::Variant call(const char* method, rpc::Array args);
    host::NetConnection& net_;
};

class RdmOrcaFesta {
public:
    explicit RdmOrcaFesta(host::NetConnection& net) : net_(net) {}

    /// The product's cost data at the branch (packet of cdsProdutoCompra).
    rpc::Variant getProdutoCompra(const QString& branch, const QString& product);

private:
    host::NetConnection& net_;
};

}  // namespace ore00200::services
