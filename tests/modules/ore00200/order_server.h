#pragma once
// A real application server on loopback for the window tests: the order object's methods and the
// suite's lookups over a small set of orders the test defines, each call recorded.

#include "layouts/packets.h"
#include "services/rdm_encomenda.h"

#include "rpc/errors.h"
#include "rpc/rpc_server.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ore00200::testing_support {

using Fields = std::map<std::string, data::Value>;

/// A packet of these fields, one row per entry (missing fields are null).
inline data::DataPacket packetOf(const data::FieldDefs& fields, const std::vector<Fields>& rows) {
    data::FieldDefs stored;
    for (const auto& field : fields)
        if (!field.calculated) stored.push_back(field);
    data::DataPacket packet(stored);
    for (const Fields& row : rows) {
        std::vector<data::Value> values;
        for (const auto& field : stored) {
            const auto it = row.find(field.name);
            values.push_back(it == row.end() ? data::Value() : it->second);
        }
        packet.addRow(std::span<const data::Value>(values));
    }
    return packet;
}

/// A packet as the real server lays it out.
inline data::DataPacket packetOf(const layouts::Packet& layout, const std::vector<Fields>& rows) {
    return packetOf(layout.defs(), rows);
}

class OrderServer {
public:
    std::vector<Fields> headers, items, externalObservations, totals, internalObservations, paymentTerms;
    Fields parameters;
    /// Addresses by code: the branches' (GetEndeFili, GetEnderecoFilial), the registered
    /// clients' (GetCliente) and the new client's data saved with an order (GetGeral).
    std::map<std::string, Fields> branchAddresses;
    std::map<std::string, std::vector<Fields>> clientAddresses;
    std::vector<Fields> newClientData;
    /// Rows of each lookup by name ("ORE00200.qryVdFilial" answers the row whose CDFILIAL is the
    /// parameter).
    std::map<std::string, std::pair<data::FieldDefs, std::vector<Fields>>> lookups;

    OrderServer() {
        server_.setAuthenticator([](const std::string& token) { return token == "t" ? std::any(token) : std::any(); });
        server_.handle(services::ServidorEncomenda, "GetEncomenda", [this](const rpc::CallContext&, const rpc::Array& args) {
            std::lock_guard lock(mutex_);
            getEncomendaCalls.push_back(args);
            return rpc::Variant(rpc::Array{
                packetOf(layouts::orcaEvento(), headers), packetOf(layouts::itemOrcaEven(), items),
                packetOf(layouts::obsExtOrcaEv(), externalObservations), packetOf(layouts::totalItem(), totals),
                packetOf(layouts::paramOrcaEve(), {parameters}), packetOf(layouts::obsInt(), internalObservations)});
        });
        server_.handle(services::ServidorEncomenda, "GetPrazoPgto", [this](const rpc::CallContext&, const rpc::Array&) {
            std::lock_guard lock(mutex_);
            return rpc::Variant(packetOf(layouts::prazoPgto(), paymentTerms));
        });
        const auto branchAddress = [this](const layouts::Packet& layout) {
            return [this, &layout](const rpc::CallContext&, const rpc::Array& args) {
                std::lock_guard lock(mutex_);
                const auto it = branchAddresses.find(args.at(0).asText());
                return rpc::Variant(packetOf(layout, it == branchAddresses.end() ? std::vector<Fields>{}
                                                                                 : std::vector<Fields>{it->second}));
            };
        };
        handleCounted("GetEndeFili", branchAddress(layouts::endeFili()));
        handleCounted("GetEnderecoFilial", branchAddress(layouts::enderecoFilial()));
        handleCounted("GetCliente", [this](const rpc::CallContext&, const rpc::Array& args) {
            std::lock_guard lock(mutex_);
            const auto it = clientAddresses.find(args.at(0).asText());
            return rpc::Variant(rpc::Array{packetOf(layouts::cliente(),
                                                    it == clientAddresses.end() ? std::vector<Fields>{} : it->second)});
        });
        handleCounted("GetGeral", [this](const rpc::CallContext&, const rpc::Array&) {
            std::lock_guard lock(mutex_);
            return rpc::Variant(rpc::Array{packetOf(layouts::endeNovoClie(), newClientData), nullptr});
        });
        server_.handle("suite", "Lookup", [this](const rpc::CallContext&, const rpc::Array& args) {
            std::lock_guard lock(mutex_);
            const std::string name = args.at(0).asText();
            const auto it = lookups.find(name);
            if (it == lookups.end()) throw rpc::ArgumentError("consulta desconhecida: " + name);
            std::vector<Fields> rows = it->second.second;
            // A parameter P_<FIELD> selects the rows whose FIELD equals it; others are ignored.
            for (const auto& [param, value] : args.at(1).asObject()) {
                const std::string field = param.substr(2);
                std::erase_if(rows, [&](const Fields& row) {
                    const auto cell = row.find(field);
                    return cell != row.end() && cell->second.toString() != value.asText();
                });
            }
            return rpc::Variant(packetOf(it->second.first, rows));
        });
        port_ = server_.start("127.0.0.1");
    }

    int port() const { return port_; }
    std::vector<rpc::Array> getEncomendaCalls;
    std::size_t loads() {
        std::lock_guard lock(mutex_);
        return getEncomendaCalls.size();
    }
    rpc::Array lastLoad() {
        std::lock_guard lock(mutex_);
        return getEncomendaCalls.empty() ? rpc::Array{} : getEncomendaCalls.back();
    }

    /// How often a method counted here was called.
    int calls(const std::string& method) {
        std::lock_guard lock(mutex_);
        return counts_[method];
    }
    /// The calls of every counted method together.
    int addressCalls() {
        std::lock_guard lock(mutex_);
        int total = 0;
        for (const auto& [method, count] : counts_) total += count;
        return total;
    }

    /// Answers `method` of the order object with `handler`, its calls counted.
    template <class Handler>
    void handle(const char* method, Handler handler) {
        handleCounted(method, std::move(handler));
    }

private:
    template <class Handler>
    void handleCounted(const char* method, Handler handler) {
        server_.handle(services::ServidorEncomenda, method,
                       [this, method, handler](const rpc::CallContext& context, const rpc::Array& args) {
                           {
                               std::lock_guard lock(mutex_);
                               ++counts_[method];
                           }
                           return handler(context, args);
                       });
    }
    // The lock and the counts outlive the server, whose threads use them until it stops.
    std::mutex mutex_;
    std::map<std::string, int> counts_;
    rpc::RpcServer server_;
    int port_ = 0;
};

}  // namespace ore00200::testing_support
