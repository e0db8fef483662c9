/*
 * Drives the order methods through remote calls, reads the returned packets by field name, and
 * builds the deltas that go back in a save. A test usually loads packets, locates a row in one,
 * records changes against that packet's layout and passes the resulting variant to the save call.
 * The second half runs a separate server process: a port is picked once, the program is started on
 * it and polled until healthy, and clients then log in over that port. Stopping and restarting
 * reuse the same database and port.
 */
#include "order_test_support.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <httplib.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace server::testing {
namespace {

std::string_view unpadded(std::string_view text)
{
    // Only trailing blanks go, so a text made of nothing but blanks becomes empty. The result is a
    // view into the caller's characters and must not outlive them.
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

bool sameValue(const data::Value& a, const data::Value& b)
{
    // One text side is enough to compare both as text, so "0001  " matches "0001" and a number
    // matches its own printed form. Two values that are not text use their own equality.
    if (a.kind() == data::ValueKind::Text || b.kind() == data::ValueKind::Text)
        return unpadded(a.toString()) == unpadded(b.toString());
    return a == b;
}

std::vector<data::Value> valuesOf(const data::RowLayout& layout, const Fields& fields)
{
    // The vector follows the layout's order, one slot per field; fields not named keep a default
    // value. A name given twice keeps its last value.
    std::vector<data::Value> values(layout.size());
    for (const auto& [name, value] : fields) {
        const int index = layout.indexOf(name);
        // A misspelt field name stops the test here instead of silently leaving a field unset.
        if (index < 0)
            throw std::invalid_argument("campo desconhecido: " + name);
        values[static_cast<std::size_t>(index)] = value;
    }
    return values;
}

}  // namespace

rpc::Answer OrderServerTest::call(std::string_view method, const rpc::Array& args, std::string_view object)
{
    return client().call(object, method, args);
}

rpc::Variant OrderServerTest::result(std::string_view method, const rpc::Array& args, std::string_view object)
{
    rpc::Answer answer = call(method, args, object);
    // ADD_FAILURE marks the test as failed but does not leave it, so the caller still receives
    // whatever result the answer holds.
    if (!answer.ok())
        ADD_FAILURE() << method << ": " << *answer.error;
    return answer.result;
}

std::vector<rpc::PacketPtr> OrderServerTest::loadOrders(const std::string& branch, const std::string& statuses)
{
    const rpc::Variant answer = result("GetEncomenda", {branch, "", "", nullptr, nullptr, "", "", "", statuses, ""});
    std::vector<rpc::PacketPtr> packets;
    for (const auto& element : answer.asArray())
        packets.push_back(element.packet());
    return packets;
}

rpc::Answer OrderServerTest::save(const rpc::Variant& header, const rpc::Variant& items, const rpc::Variant& external,
                                  const rpc::Variant& internal, const rpc::Variant& newClient,
                                  const rpc::Variant& persons, const rpc::Variant& terms, const std::string& operation)
{
    return call("SetEncomenda", {header, items, external, operation, newClient, internal, persons, terms});
}

std::optional<std::size_t> findRow(const data::DataPacket& packet, const Fields& key)
{
    for (std::size_t row = 0; row < packet.rows.size(); ++row) {
        bool all = true;
        // An empty key leaves the flag true, so it matches the first row of any packet that has
        // rows.
        for (const auto& [name, value] : key)
            all = all && sameValue(packet.value(row, name), value);
        if (all)
            return row;
    }
    return std::nullopt;
}

std::size_t countRows(const data::DataPacket& packet, const Fields& key)
{
    std::size_t count = 0;
    for (std::size_t row = 0; row < packet.rows.size(); ++row) {
        bool all = true;
        for (const auto& [name, value] : key)
            all = all && sameValue(packet.value(row, name), value);
        count += all ? 1 : 0;
    }
    return count;
}

std::string textAt(const data::DataPacket& packet, std::size_t row, std::string_view field)
{
    return std::string(unpadded(packet.value(row, field).toString()));
}

DeltaBuilder& DeltaBuilder::insert(const Fields& fields)
{
    const auto values = valuesOf(*delta_.layout, fields);
    // An insert has no old row, so that side of the change stays empty.
    delta_.changes.push_back({data::ChangeOp::Insert, {}, data::Row::fromValues(*delta_.layout, values)});
    return *this;
}

DeltaBuilder& DeltaBuilder::modify(const data::DataPacket& loaded, std::size_t row, const Fields& changes)
{
    // Values are read with the loaded packet's layout and written with the delta's, so both must
    // have the same fields in the same order. The untouched copy becomes the old row and the
    // edited one the new row.
    const auto old = loaded.rows[row].values(*loaded.layout);
    auto values = old;
    for (const auto& [name, value] : changes)
        values[static_cast<std::size_t>(loaded.layout->indexOf(name))] = value;
    delta_.changes.push_back({data::ChangeOp::Modify, data::Row::fromValues(*delta_.layout, old),
                              data::Row::fromValues(*delta_.layout, values)});
    return *this;
}

DeltaBuilder& DeltaBuilder::remove(const data::DataPacket& loaded, std::size_t row)
{
    delta_.changes.push_back(
        {data::ChangeOp::Delete, data::Row::fromValues(*delta_.layout, loaded.rows[row].values(*loaded.layout)), {}});
    return *this;
}

namespace {

/// A loopback port nobody listens on right now.
int freePort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero from the initialisation, which asks the system to choose a free one;
    // getsockname then reads back which it chose.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(socket);
        throw std::runtime_error("sem porta livre");
    }
    ::close(socket);
    return ntohs(address.sin_port);
}

}  // namespace

std::string urlText(const DatabaseUrl& url)
{
    if (url.engine == Engine::Sqlite)
        return "sqlite:" + url.path;
    return "postgresql://" + url.user + "@" + url.host + ":" + std::to_string(url.port) + "/" + url.database;
}

struct ServerProcess::Impl {
    QProcess process;
    QString database;
};

ServerProcess::ServerProcess(const DatabaseUrl& database) : impl_(std::make_unique<Impl>()), port_(freePort())
{
    impl_->database = QString::fromStdString(urlText(database));
    // Needs the database text and the port, both set by now.
    start();
}

void ServerProcess::restart()
{
    start();
}

void ServerProcess::start()
{
    impl_->process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    impl_->process.start(QString::fromUtf8(ENCOMENDA_SERVER_EXE),
                         {"--db", impl_->database, "--listen", QString("127.0.0.1:%1").arg(port_)});
    if (!impl_->process.waitForStarted(10000))
        throw std::runtime_error("encomenda-server não iniciou");
    httplib::Client health("127.0.0.1", port_);
    // Keeps a single connection attempt from using up much of the twenty seconds allowed below.
    health.set_connection_timeout(std::chrono::milliseconds(200));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        // A process that has already ended will not answer, so this fails at once instead of
        // waiting for the deadline.
        if (impl_->process.state() != QProcess::Running)
            throw std::runtime_error("encomenda-server terminou ao iniciar");
        // The reply tests false when the request itself failed, so the status is read only once
        // there is a response.
        if (const auto reply = health.Get("/health"); reply && reply->status == 200)
            return;
        impl_->process.waitForFinished(50);  // a short wait that ends early if it dies
    }
    throw std::runtime_error("encomenda-server não respondeu a /health");
}

ServerProcess::~ServerProcess()
{
    if (impl_->process.state() == QProcess::Running) {
        impl_->process.terminate();
        // A polite stop gets five seconds before the process is killed, so no server outlives its
        // test.
        if (!impl_->process.waitForFinished(5000))
            kill();
    }
}

std::unique_ptr<rpc::RpcClient> ServerProcess::loggedInClient(rpc::Encoding encoding) const
{
    rpc::ClientOptions options;
    options.encoding = encoding;
    auto client = std::make_unique<rpc::RpcClient>("127.0.0.1", port_, options);
    const rpc::Answer login = client->call("suite", "Login", {kDemoOperator, kDemoPassword});
    client->setToken(login.check().member("token")->asText());
    return client;
}

std::int64_t ServerProcess::peakMemory() const
{
    QFile status(QString("/proc/%1/status").arg(impl_->process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The line's figure is in kB: "VmHWM:  20480 kB" loses its six-character label and surrounding
    // blanks, the first word gives 20480, and the result is 20971520 bytes. Without such a line,
    // or when the status file can't be opened, the answer is -1.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

void ServerProcess::kill()
{
    impl_->process.kill();
    // Waiting lets QProcess notice the end and leave the running state, which a following restart
    // needs before it can start the program again.
    impl_->process.waitForFinished(10000);
}

data::DateTime momentFromToday(int days, int hour)
{
    // Counting on the calendar date carries over month and year ends; a negative count gives a
    // past day.
    const QDate day = QDate::currentDate().addDays(days);
    return *data::DateTime::fromParts(*data::Date::fromYmd(day.year(), day.month(), day.day()), hour, 0);
}

}  // namespace server::testing
