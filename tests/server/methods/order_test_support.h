#pragma once
// Support of the order methods' tests: calls on the order objects over the test's real server,
// packets read by field name, and deltas built the way a record set's change log is.

#include "server_test_support.h"

#include "data/data_packet.h"
#include "rpc/variant.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server::testing {

using Fields = std::vector<std::pair<std::string, data::Value>>;

class OrderServerTest : public ServerTest {
protected:
    rpc::Answer call(std::string_view method, const rpc::Array& args,
                     std::string_view object = "ORE00200.rdmEncomenda");
    /// The result of a call that must succeed.
    rpc::Variant result(std::string_view method, const rpc::Array& args,
                        std::string_view object = "ORE00200.rdmEncomenda");
    /// GetEncomenda of a branch with only the statuses given, answer's six packets.
    std::vector<rpc::PacketPtr> loadOrders(const std::string& branch, const std::string& statuses = "1378");
    /// SetEncomenda with "ALTERA" and the given deltas (null where absent).
    rpc::Answer save(const rpc::Variant& header, const rpc::Variant& items = {}, const rpc::Variant& external = {},
                     const rpc::Variant& internal = {}, const rpc::Variant& newClient = {},
                     const rpc::Variant& persons = {}, const rpc::Variant& terms = {},
                     const std::string& operation = "ALTERA");
};

/// The row index of the packet whose fields hold the values (trailing blanks ignored).
std::optional<std::size_t> findRow(const data::DataPacket& packet, const Fields& key);
/// Rows of the packet whose fields hold the values.
std::size_t countRows(const data::DataPacket& packet, const Fields& key);
/// A cell as text without padding blanks.
std::string textAt(const data::DataPacket& packet, std::size_t row, std::string_view field);

/// A change log over one layout, as a record set would send it.
class DeltaBuilder {
public:
    explicit DeltaBuilder(data::LayoutPtr layout) : delta_(std::move(layout)) {}
    /// A new row: the given fields, null elsewhere.
    DeltaBuilder& insert(const Fields& fields);
    /// A loaded row with some fields changed.
    DeltaBuilder& modify(const data::DataPacket& loaded, std::size_t row, const Fields& changes);
    DeltaBuilder& remove(const data::DataPacket& loaded, std::size_t row);
    rpc::Variant variant() const { return rpc::Variant(delta_); }

private:
    data::Delta delta_;
};

/// A test database's URL as encomenda-server's --db takes it.
std::string urlText(const DatabaseUrl& url);

/// An encomenda-server process of its own over a database (two servers on one PostgreSQL, a server
/// killed in the middle of a call). Started on a free loopback port; ready when /health answers.
class ServerProcess {
public:
    explicit ServerProcess(const DatabaseUrl& database);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    /// The most memory the process has held so far (VmHWM), in bytes.
    std::int64_t peakMemory() const;
    /// A client logged in as the demo operator.
    std::unique_ptr<rpc::RpcClient> loggedInClient(rpc::Encoding encoding = rpc::Encoding::MessagePack) const;
    /// SIGKILL, as a crash would end it, and wait until it is gone.
    void kill();
    /// After kill(): the program again, on the same database and port; ready when /health answers.
    void restart();

private:
    void start();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

/// Today plus some days, at a given hour.
data::DateTime momentFromToday(int days, int hour);

}  // namespace server::testing
