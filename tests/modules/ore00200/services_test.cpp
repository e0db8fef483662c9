// The typed proxies against a real server on loopback: each remote method is called by its name
// on its server object with the arguments in the server's order, answers come back checked, and
// a server that is down fails the first call with a clear text, not the window's creation.

#include "services/rdm_encomenda.h"

#include "host/error_path.h"
#include "host/host_services.h"
#include "host/net_connection.h"
#include "rpc/errors.h"
#include "rpc/rpc_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace ore00200::services;
using rpc::Array;
using rpc::Variant;

// One call as it reached the server. Empty object and method names stand for no call so far.
struct Recorded {
    std::string object;
    std::string method;
    Array args;
};

/// A server that answers every method of both objects with its arguments and records the call.
class RecordingServer {
public:
    // Registers the handlers first and starts listening last, so no call can arrive before its
    // method is known.
    RecordingServer() {
        // Just the token that the Proxies fixture sets gets a session value; other tokens get an
        // empty std::any.
        server_.setAuthenticator([](const std::string& token) -> std::any {
            return token == "sessao-teste" ? std::any(token) : std::any();
        });
        // A new proxy method needs its name here as well as a CallCase below, or the server has no
        // handler that could record it.
        for (const char* method :
             {"GetEncomenda", "GetPrazoPgto", "SetEncomenda", "SetObservacoes", "GetPrxEncomenda", "GetTipoRece",
              "GetObsCliente", "GetImpCli", "GetGeral", "GetEndeFili", "GetCliente", "GetEnderecoFilial", "GetBairro",
              "GetVdProduto", "GetPrazoProd", "GetProdOrca", "GetParamOre", "GetDesconto", "GetDescProd",
              "GetPrecoBase", "GetVrFreteBairro", "GetVdDepto", "FechaEncomenda", "CompEncomenda"})
            record(ServidorEncomenda, method);
        // This one belongs to the other server object and begins with a small letter; the test
        // compares the name exactly as sent.
        record(ServidorOrcaFesta, "getProdutoCompra");
        // Only the address is given and the port comes back from start(), so the tests do not
        // depend on a fixed port being free.
        port_ = server_.start("127.0.0.1");
    }
    int port() const { return port_; }
    // Returns a copy made under the lock, because handlers append to the list while serving calls.
    // The empty check is needed since back() on an empty vector is undefined.
    Recorded last() {
        std::lock_guard lock(mutex_);
        return calls_.empty() ? Recorded{} : calls_.back();
    }
    std::size_t count() {
        std::lock_guard lock(mutex_);
        return calls_.size();
    }

private:
    // The handler keeps this, so the RecordingServer must stay alive and in place for as long as
    // calls can come in.
    void record(const char* object, const char* method) {
        server_.handle(object, method, [this](const rpc::CallContext& context, const Array& args) {
            std::lock_guard lock(mutex_);
            // Stored before the answer is returned, so once a proxy call has come back, last()
            // already shows it.
            calls_.push_back({context.object, context.method, args});
            // Echoing the arguments gives each method a predictable answer: the proxy must hand
            // back exactly the array it sent.
            return Variant(args);
        });
    }
    rpc::RpcServer server_;
    int port_ = 0;
    // Guards calls_, which handlers write and the test reads.
    std::mutex mutex_;
    std::vector<Recorded> calls_;
};

// Wires real proxies to the recording server. The members are built in the order declared and
// destroyed in reverse, so the connections can refer to services and the proxies to their
// connections throughout; keep that order.
class Proxies : public testing::Test {
protected:
    // Runs after the members are constructed, so the connections and proxies already exist before
    // services has the address and token. Creating them must therefore not need a server.
    void SetUp() override {
        services.setServer(QStringLiteral("127.0.0.1"), server.port());
        services.setSessionToken(QStringLiteral("sessao-teste"));
    }
    RecordingServer server;
    host::HostServices services;
    host::NetConnection netEncomenda{services, QString::fromLatin1(ServidorEncomenda)};
    host::NetConnection netOrcaFesta{services, QString::fromLatin1(ServidorOrcaFesta)};
    RdmEncomenda encomenda{netEncomenda};
    RdmOrcaFesta orcaFesta{netOrcaFesta};
};

// Dereferencing is valid because both are real calendar days; the tests use fixed dates, so the
// expected arguments do not change with the day of the run.
const data::Date entrega = *data::Date::fromYmd(2026, 12, 24);
const data::Date hoje = *data::Date::fromYmd(2026, 12, 18);
QString q(const char* text) { return QString::fromUtf8(text); }

// One proxy call and what the server should see of it. The function takes both proxies, though a
// row uses only one, so that the methods of both server objects fit in the same table.
struct CallCase {
    const char* name;
    std::function<Variant(RdmEncomenda&, RdmOrcaFesta&)> call;
    const char* object;
    const char* method;
    Array args;
};

void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

// Uses WithParamInterface because Proxies already derives from testing::Test; TestWithParam would
// bring in a second Test base.
class ProxyCall : public Proxies, public testing::WithParamInterface<CallCase> {};

// Checks both directions with one call: last() shows the request as the server received it, and
// the echoed answer shows that the proxy returns the result unchanged.
TEST_P(ProxyCall, SendsItsArgumentsInTheServersOrder) {
    const CallCase& c = GetParam();
    const Variant answer = c.call(encomenda, orcaFesta);
    const Recorded call = server.last();
    EXPECT_EQ(call.object, c.object);
    EXPECT_EQ(call.method, c.method);
    // Compared as a plain condition, so a failure prints the name of the case and not the two
    // arrays.
    EXPECT_TRUE(call.args == c.args) << c.name;
    EXPECT_TRUE(answer == Variant(c.args)) << "the checked payload is the server's result";
}

// A packet of one row and one field, built once by a lambda called on the spot. The same value is
// sent and expected, so equality means that the packet came through the transport intact.
const Variant packetArg = [] {
    data::DataPacket packet(data::FieldDefs{data::textField("CDFILIAL", 4)});
    packet.addRow({data::Value("0001")});
    return Variant(std::move(packet));
}();

// The expected arrays are written out by hand, apart from the calls, so two differing arguments
// swapped inside a proxy fail the comparison. The name of each case also becomes part of the
// test's name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    AllMethods, ProxyCall,
    testing::Values(
        CallCase{"GetEncomenda",
                 [](RdmEncomenda& e, RdmOrcaFesta&) {
                     // Separates a missing value from an empty one: the absent second date must
                     // arrive as null, while the empty text after the branch list must arrive as
                     // "".
                     return e.GetEncomenda(q("0001"), q("0000000001"), q("0000000009"), entrega, std::nullopt,
                                           q("0001,0002"), q(""), q("10"), q("137"), q("Ana"));
                 },
                 ServidorEncomenda, "GetEncomenda",
                 Array{"0001", "0000000001", "0000000009", entrega, nullptr, "0001,0002", "", "10", "137", "Ana"}},
        CallCase{"GetPrazoPgto", [](RdmEncomenda& e, RdmOrcaFesta&) { return e.GetPrazoPgto(q("7"), q("0001"), q("00")); },
                 ServidorEncomenda, "GetPrazoPgto", Array{"7", "0001", "00"}},
        CallCase{"SetEncomenda",
                 [](RdmEncomenda& e, RdmOrcaFesta&) {
                     // Record sets that are not sent go as null but keep their places: the packets
                     // stand first and sixth, and the operation fourth, arriving as the text
                     // "ALTERA".
                     return e.SetEncomenda(packetArg, nullptr, nullptr, q(OperacaoAltera), nullptr, packetArg, nullptr,
                                           nullptr);
                 },
                 ServidorEncomenda, "SetEncomenda",
                 Array{packetArg, nullptr, nullptr, "ALTERA", nullptr, packetArg, nullptr, nullptr}},
        CallCase{"SetObservacoes", [](RdmEncomenda& e, RdmOrcaFesta&) { return e.SetObservacoes(nullptr, packetArg); },
                 ServidorEncomenda, "SetObservacoes", Array{nullptr, packetArg}},
        CallCase{"GetPrxEncomenda", [](RdmEncomenda& e, RdmOrcaFesta&) { return e.GetPrxEncomenda(q("0001"), q("0007")); },
                 ServidorEncomenda, "GetPrxEncomenda", Array{"0001", "0007"}},
        CallCase{"GetTipoRece", [](RdmEncomenda& e, RdmOrcaFesta&) { return e.GetTipoRece(q("")); }, ServidorEncomenda,
                 "GetTipoRece", Array{""}},
        CallCase{"GetObsCliente", [](RdmEncomenda& e, RdmOrcaFesta&) { return e.GetObsCliente(q("F123")); },
                 ServidorEncomenda, "GetObsCliente", Array{"F123"}},
        CallCase{"GetImpCli", [](RdmEncomenda& e, RdmOrcaFesta&) { return e.GetImpCli(q("F123"), q("0001")); },
                 ServidorEncomenda, "GetImpCli", Array{"F123", "0001"}},
        CallCase{"GetGeral", [](RdmEncomenda& e, RdmOrcaFesta&) { return e.GetGeral(q("0001"), q("7"), q("00")); },
                 ServidorEncomenda, "GetGeral", Array{"0001", "7", "00"}},
        CallCase{"GetEndeFili", [](RdmEncomenda& e, RdmOrcaFesta&) { return e.GetEndeFili(q("0001")); },
                 ServidorEncomenda, "GetEndeFili", Array{"0001"}},
        CallCase{"GetCliente", [](RdmEncomenda& e, RdmOrcaFesta&) { return e.GetCliente(q("J1")); }, ServidorEncomenda,
                 "GetCliente", Array{"J1"}},
        CallCase{"GetEnderecoFilial", [](RdmEncomenda& e, RdmOrcaFesta&) { return e.GetEnderecoFilial(q("0002")); },
                 ServidorEncomenda, "GetEnderecoFilial", Array{"0002"}},
        CallCase{"GetBairro", [](RdmEncomenda& e, RdmOrcaFesta&) { return e.GetBairro(q("0001"), q("SP"), q("0100")); },
                 ServidorEncomenda, "GetBairro", Array{"0001", "SP", "0100"}},
        CallCase{"GetVdProduto", [](RdmEncomenda& e, RdmOrcaFesta&) { return e.GetVdProduto(q("1.01.001"), q("01"), hoje); },
                 ServidorEncomenda, "GetVdProduto", Array{"1.01.001", "01", hoje}},
        CallCase{"GetPrazoProd", [](RdmEncomenda& e, RdmOrcaFesta&) { return e.GetPrazoProd(q("1.01.001")); },
                 ServidorEncomenda, "GetPrazoProd", Array{"1.01.001"}},
        CallCase{"GetProdOrca", [](RdmEncomenda& e, RdmOrcaFesta&) { return e.GetProdOrca(q("0001"), q("7"), q("10")); },
                 ServidorEncomenda, "GetProdOrca", Array{"0001", "7", "10"}},
        CallCase{"GetParamOre",
                 [](RdmEncomenda& e, RdmOrcaFesta&) {
                     // Mixes types on purpose of the check: the date must arrive as a date and 2.5
                     // as a number, not as formatted text.
                     return e.GetParamOre(q("10"), q("0001"), entrega, q("E"), 2.5, q("7"), q("00"), q("S1"), q("G1"));
                 },
                 ServidorEncomenda, "GetParamOre", Array{"10", "0001", entrega, "E", 2.5, "7", "00", "S1", "G1"}},
        CallCase{"GetDesconto", [](RdmEncomenda& e, RdmOrcaFesta&) { return e.GetDesconto(q("F123"), q("1.01.001")); },
                 ServidorEncomenda, "GetDesconto", Array{"F123", "1.01.001"}},
        CallCase{"GetDescProd",
                 [](RdmEncomenda& e, RdmOrcaFesta&) { return e.GetDescProd(q("F123"), q("P"), q("1.01.001")); },
                 ServidorEncomenda, "GetDescProd", Array{"F123", "P", "1.01.001"}},
        CallCase{"GetPrecoBase",
                 [](RdmEncomenda& e, RdmOrcaFesta&) { return e.GetPrecoBase(q("0001"), q("7"), q("00"), q("02"), hoje); },
                 ServidorEncomenda, "GetPrecoBase", Array{"0001", "7", "00", "02", hoje}},
        CallCase{"GetVrFreteBairro",
                 [](RdmEncomenda& e, RdmOrcaFesta&) { return e.GetVrFreteBairro(q("0001"), q("SP"), q("0100"), q("5")); },
                 ServidorEncomenda, "GetVrFreteBairro", Array{"0001", "SP", "0100", "5"}},
        CallCase{"GetVdDepto",
                 [](RdmEncomenda& e, RdmOrcaFesta&) { return e.GetVdDepto(q("007"), q("0001"), q("7"), q("00")); },
                 ServidorEncomenda, "GetVdDepto", Array{"007", "0001", "7", "00"}},
        CallCase{"FechaEncomenda",
                 [](RdmEncomenda& e, RdmOrcaFesta&) {
                     return e.FechaEncomenda(q("0001"), q("7"), q("00"), q("000000000001"), q("0002"));
                 },
                 ServidorEncomenda, "FechaEncomenda", Array{"0001", "7", "00", "000000000001", "0002"}},
        CallCase{"CompEncomenda",
                 [](RdmEncomenda& e, RdmOrcaFesta&) {
                     // The order differs from FechaEncomenda, which sends "000000000001" before
                     // "0002"; here "0002" comes first, followed by the longer code, the date and
                     // "01".
                     return e.CompEncomenda(q("0001"), q("7"), q("00"), q("0002"), q("000000000001"), entrega, q("01"));
                 },
                 ServidorEncomenda, "CompEncomenda", Array{"0001", "7", "00", "0002", "000000000001", entrega, "01"}},
        CallCase{"getProdutoCompra", [](RdmEncomenda&, RdmOrcaFesta& o) { return o.getProdutoCompra(q("0001"), q("10")); },
                 ServidorOrcaFesta, "getProdutoCompra", Array{"0001", "10"}}),
    [](const testing::TestParamInfo<CallCase>& p) { return std::string(p.param.name); });

TEST(ProxiesWithoutServer, CreationDoesNotRaiseAndTheFirstCallGivesAClearText) {
    int freePort = 0;
    {
        // Borrows a port: the probe server gets a free one, and leaving the block destroys the
        // server, so the address is valid but refuses connections.
        rpc::RpcServer probe;
        freePort = probe.start("127.0.0.1");
    }  // nothing listens there any more
    host::HostServices services;
    services.setServer(QStringLiteral("127.0.0.1"), freePort);
    host::NetConnection net(services, QString::fromLatin1(ServidorEncomenda));
    // Open() must succeed with no server there, because the window creates its connections before
    // it makes a call.
    EXPECT_NO_THROW(net.Open());
    RdmEncomenda encomenda(net);
    try {
        encomenda.GetTipoRece(QString());
        // FAIL records the failure and returns from the test without throwing, so the handler
        // below cannot mistake it for the expected error.
        FAIL() << "a call to a server that is down must fail";
    } catch (const host::AbortError& error) {
        // Asks only for some visible text, since the wording for a failed connection is not fixed
        // here.
        EXPECT_FALSE(error.text().trimmed().isEmpty());
    }
}

TEST(ProxiesWithServerError, RaiseTheServersText) {
    rpc::RpcServer server;
    // Accepts whatever token comes, as the returned std::any is never empty, so the call gets as
    // far as the handler.
    server.setAuthenticator([](const std::string&) { return std::any(1); });
    // The return type is spelt out because a lambda that only throws would otherwise deduce void,
    // not Variant.
    server.handle(ServidorEncomenda, "GetPrxEncomenda", [](const rpc::CallContext&, const Array&) -> Variant {
        throw rpc::BusinessError("Filial não cadastrada.");
    });
    const int port = server.start("127.0.0.1");
    host::HostServices services;
    services.setServer(QStringLiteral("127.0.0.1"), port);
    services.setSessionToken(QStringLiteral("x"));
    host::NetConnection net(services, QString::fromLatin1(ServidorEncomenda));
    RdmEncomenda encomenda(net);
    try {
        encomenda.GetPrxEncomenda(QStringLiteral("0001"), QStringLiteral("0001"));
        FAIL() << "a failed next-number answer must not give a number";
    } catch (const host::AbortError& error) {
        // The server's message must arrive word for word, accents included and with nothing added
        // around it.
        EXPECT_EQ(error.text(), QStringLiteral("Filial não cadastrada."));
    }
}

}  // namespace
