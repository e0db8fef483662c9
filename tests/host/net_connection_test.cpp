// Connections and lookups against a real server on loopback; host services.

#include "gui_fixture.h"

#include "host/controls/btnpesquisa.h"
#include "host/host_services.h"
#include "host/lookup_query.h"
#include "host/net_connection.h"
#include "host/operator_access.h"
#include "host/product_code.h"
#include "rpc/call_kinds.h"
#include "rpc/errors.h"
#include "rpc/rpc_server.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>


namespace {

/// A loopback server with a lookup over a small product list and a session check.
class LoopbackServer {
public:
    // The handlers are in place before start, and some of them capture this, so the object must
    // stay where it was built while the server runs.
    LoopbackServer()
    {
        // The value returned here becomes the session of the call. An empty std::any means no
        // session, which the client sees as status 401; "tok" gives the text that
        // AcessoOperEmpresa casts back below.
        server.setAuthenticator([](const std::string& token) -> std::any {
            if (token == "tok")
                return std::string("operador");
            return {};
        });
        // Takes the query's name and an object of parameters. A wrong count or an unknown name is
        // thrown as an ArgumentError, which the client gets as an error answer and not as an empty
        // list.
        server.handle("suite", "Lookup", [this](const rpc::CallContext&, const rpc::Array& args) -> rpc::Variant {
            if (args.size() != 2)
                throw rpc::ArgumentError("Lookup: dois argumentos");
            if (args[0].asText() != "ORE00200.qryProduto")
                throw rpc::ArgumentError("consulta desconhecida: " + args[0].asText());
            // A null pointer means the parameter was not sent. Missing or empty gives both
            // products, "0002" gives Torta alone, and "9999" gives a packet with its fields but no
            // rows.
            const rpc::Variant* code = args[1].member("P_CDPRODUTO");
            // Counts what was really sent, so a test can tell how many parameters the query put on
            // the wire.
            lastParams = args[1].asObject().size();
            data::DataPacket packet(data::FieldDefs{data::textField("CDPRODUTO", 4), data::textField("NMPRODUTO", 20)});
            for (auto [c, n] : {std::pair{"0001", "Bolo"}, {"0002", "Torta"}})
                if (!code || code->asText().empty() || code->asText() == c)
                    packet.addRow({data::Value(c), data::Value(n)});
            return rpc::Variant(std::move(packet));
        });
        server.handle("suite", "AcessoOperEmpresa", [](const rpc::CallContext& context, const rpc::Array& args) -> rpc::Variant {
            // The session's operator works for company "01" only.
            return std::any_cast<std::string>(context.session) == "operador" && args.at(0).asText() == "01";
        });
        // The count goes up before the throw, so a test can tell that the call arrived even though
        // its answer is an error.
        server.handle("ORE00200.rdmEncomenda", "GetPrxEncomenda", [this](const rpc::CallContext&, const rpc::Array&) -> rpc::Variant {
            ++numbers;
            throw rpc::BusinessError("Filial sem contador.");
        });
        // Keeps the key of each save that arrives, in order of arrival. The lock is needed because
        // handlers run on the server's side, not in the test's thread.
        server.handle("ORE00200.rdmEncomenda", "SetEncomenda", [this](const rpc::CallContext& context, const rpc::Array&) {
            std::lock_guard lock(mutex);
            saveKeys.push_back(context.idempotencyKey);
            return rpc::Variant(rpc::Array{rpc::Variant("0000000042"), rpc::Variant("00")});
        });
        // Port 0 lets the system choose a free port, so tests do not collide on a fixed one; start
        // returns the number chosen.
        port = server.start("127.0.0.1", 0);
    }

    rpc::RpcServer server;
    int port = 0;
    std::size_t lastParams = 0;
    std::atomic<int> numbers = 0;
    std::mutex mutex;
    std::vector<std::string> saveKeys;
};

/// A server that takes each request whole and closes the connection without an answer, as one
/// killed while it works does; it keeps the requests' heads.
class SilentServer {
public:
    // The socket already listens when the thread starts, so a client that connects before serve()
    // first polls waits in the backlog and is not refused.
    SilentServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The address was zeroed, so bind asks for port 0 and the system picks one. getsockname
        // then writes the real port back into the same structure, which is why it must come last.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("SilentServer: sem porta");
        port = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // The thread has to end before the socket is closed, because serve() still polls and accepts
    // on it. The join takes about 50 ms at most when no request is being read.
    ~SilentServer()
    {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    // Returns a copy made under the lock, since serve() may append while the test looks at the
    // list.
    std::vector<std::string> heads()
    {
        std::lock_guard lock(mutex_);
        return heads_;
    }

    int port = 0;

private:
    int listener_ = -1;
    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::vector<std::string> heads_;
    std::thread thread_;

    // Serves one connection at a time: reads the request to its end, stores the head, then closes
    // without writing a byte. To the client the request was delivered but its outcome is unknown.
    void serve()
    {
        while (!stop_) {
            pollfd waiting{listener_, POLLIN, 0};
            // The 50 ms limit lets the loop look at stop_ again. A bare accept would block with no
            // client, and the destructor's join would hang.
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0)
                continue;
            std::string request;
            char buffer[4096];
            std::size_t end = std::string::npos;
            std::size_t wanted = 0;
            // Reads on until the blank line is found and the announced body is in. With the head
            // ending at 120 and a length of 30, it needs 120 + 4 + 30 = 154 bytes; the 4 are the
            // blank line's characters.
            while (end == std::string::npos || request.size() < end + 4 + wanted) {
                const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
                // Zero means the client closed and a negative value is an error; either way the
                // part received so far is kept as the request.
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(got));
                if (end == std::string::npos && (end = request.find("\r\n\r\n")) != std::string::npos) {
                    // The name with its colon and blank is 16 characters long, and stoul stops at
                    // the line's end. The test against end ignores a match in the body, and npos
                    // is never below end, so a request without the field wants no body.
                    const std::size_t field = request.find("Content-Length: ");
                    wanted = field < end ? std::stoul(request.substr(field + 16)) : 0;
                }
            }
            {
                // The head is stored before the connection closes. The client's call returns only
                // after the close, so a test that then asks for heads() finds this request in it.
                std::lock_guard lock(mutex_);
                heads_.push_back(request.substr(0, end));
            }
            ::close(connection);
        }
    }
};

/// The idempotency key a request's head carries ("" without one).
std::string keyOf(const std::string& head)
{
    // The key is taken as the 32 characters after the field name, and the name must match in its
    // exact spelling. A head without the field gives an empty text, which the tests read as "no
    // key sent".
    const std::string field = "Idempotency-Key: ";
    const std::size_t at = head.find(field);
    return at == std::string::npos ? std::string() : head.substr(at + field.size(), 32);
}

/// A server on loopback that answers every call with one HTTP status and body, as the
/// application server does when its database is down (503) or a handler fails (500), or as a
/// proxy in front of it does with a page of its own.
class StatusServer {
public:
    StatusServer(int status, std::string body, std::string contentType)
    {
        // Status, body and type are captured by copy because the handler runs long after the
        // constructor's parameters are gone. The pattern takes any object and method, so the same
        // answer meets every call the client posts.
        http.Post(R"(/rpc/([^/]+)/([^/]+))", [=](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_content(body, contentType);
        });
        // Binding here, before the thread starts, means port is known as soon as the constructor
        // returns; the thread then only has to serve.
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
    }
    // stop() makes listen_after_bind return, and without it the join would wait forever. Clients
    // should have closed their connections by then, as the tests below do through
    // services.suite().Close().
    ~StatusServer()
    {
        http.stop();
        thread.join();
    }

    httplib::Server http;
    std::thread thread;
    int port = 0;
};

/// A port nothing listens on: one a server just gave back.
int closedPort()
{
    // The probe is destroyed as the function returns, which frees the port again. The number is
    // therefore a real one, but connecting to it is refused.
    rpc::RpcServer probe;
    return probe.start("127.0.0.1", 0);
}

// Adds the host services to the window and record set of GuiTest. GoogleTest builds a new fixture
// for each test, so servers, token and operator set in one test do not reach the next.
class NetConnectionTest : public hosttest::GuiTest {
protected:
    host::HostServices services;
};

// Open() succeeds with nothing listening, so a form can be created while the server is down. The
// first call then reports the fault in one of three ways: an answer with an error from call, an
// AbortError from callChecked, or an AbortError from call once ThrowException is set.
TEST_F(NetConnectionTest, ADownServerGivesItsMessageAtTheFirstCallNotAtCreation)
{
    const int port = closedPort();
    services.setServer(QStringLiteral("127.0.0.1"), port);
    host::NetConnection net(services, QStringLiteral("ORE00200.rdmEncomenda"));
    EXPECT_NO_THROW(net.Open());
    const rpc::Answer answer = net.call(QStringLiteral("GetPrxEncomenda"), {rpc::Variant("0001"), rpc::Variant("0001")});
    ASSERT_FALSE(answer.ok());
    // The message has to name the port, so the user can tell which server was tried.
    EXPECT_NE(answer.error->find(std::to_string(port)), std::string::npos) << *answer.error;
    EXPECT_THROW(net.callChecked(QStringLiteral("GetPrxEncomenda"), {}), host::AbortError);
    net.ThrowException = true;
    EXPECT_THROW(net.call(QStringLiteral("GetPrxEncomenda"), {}), host::AbortError);
}

// The silent server took the request, so the client cannot know whether it was carried out. A read
// can be repeated, and so can a write that carries a key, but a write without one could be applied
// twice and must come back as an error.
TEST_F(NetConnectionTest, AServerThatStopsAnsweringHandsTheCallToTheNextOnlyWhereItCannotBeAppliedTwice)
{
    LoopbackServer next;
    services.setSessionToken(QStringLiteral("tok"));
    const rpc::Array lookup{rpc::Variant("ORE00200.qryProduto"), rpc::Variant(rpc::Object{})};
    const struct {
        const char* object;
        const char* method;
        rpc::Array args;
        bool retried;
    } cases[] = {
        {"suite", "Lookup", lookup, true},                        // a read
        {"ORE00200.rdmEncomenda", "SetEncomenda", {}, true},      // a write with its key
        {"ORE00200.rdmEncomenda", "GetPrxEncomenda", {}, false},  // a write without one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        SilentServer silent;
        // The silent server is listed first, so it is the one the call tries. Each case gets a new
        // one, since the previous call has already moved the services on to the next server.
        services.setServers({{QStringLiteral("127.0.0.1"), silent.port}, {QStringLiteral("127.0.0.1"), next.port}});
        int changes = 0;
        // Connected after setServers, so a change signalled by the setup is not counted. The
        // lambda refers to a local of this round while services lives on, hence the disconnect
        // right after the call.
        const auto counting = QObject::connect(&services, &host::HostServices::changed, [&] { ++changes; });
        host::NetConnection net(services, QString::fromLatin1(c.object));
        // The next server is shared by the three cases, so its counters are compared with their
        // values before the call and not with zero.
        const int numbersBefore = next.numbers;
        const std::size_t savesBefore = next.saveKeys.size();
        const rpc::Answer answer = net.call(QString::fromLatin1(c.method), c.args);
        QObject::disconnect(counting);

        ASSERT_EQ(silent.heads().size(), 1u);
        // Holds for the call that is not retried too: it fails, but later calls go to the next
        // server.
        EXPECT_EQ(services.WebPort(), next.port) << "the next server serves on";
        EXPECT_EQ(changes, 1) << "what shows the server follows it";
        // Each method leaves a different trace on the next server: GetPrxEncomenda raises the
        // count and fails, SetEncomenda stores a key, and Lookup answers with success. One of the
        // three is enough to show that the call arrived.
        const bool reachedNext = next.numbers > numbersBefore || next.saveKeys.size() > savesBefore || answer.ok();
        EXPECT_EQ(reachedNext, c.retried);
        if (!c.retried) {
            // Status 0 means no HTTP answer came at all, and the message names the server that
            // fell silent, not the one now in use.
            EXPECT_EQ(answer.httpStatus, 0);
            EXPECT_NE(answer.error.value_or("").find(std::to_string(silent.port)), std::string::npos) << *answer.error;
            EXPECT_EQ(keyOf(silent.heads().front()), "");
        }
    }
    // The save's key was the same on both servers.
    ASSERT_EQ(next.saveKeys.size(), 1u);
    // One key is expected because one of the three cases is a save, and it reached this server
    // through the retry.
    EXPECT_TRUE(rpc::validIdempotencyKey(next.saveKeys.front())) << next.saveKeys.front();

    // A write that never reached a server goes to the next one too; with one server there is no next.
    services.setServers({{QStringLiteral("127.0.0.1"), closedPort()}, {QStringLiteral("127.0.0.1"), next.port}});
    // A refused connection proves that nothing was carried out, so even a write without a key may
    // go on. The business error is the next server's own answer and shows that the call got there.
    host::NetConnection net(services, QStringLiteral("ORE00200.rdmEncomenda"));
    EXPECT_EQ(net.call(QStringLiteral("GetPrxEncomenda"), {}).error.value_or(""), "Filial sem contador.");
    const int alone = closedPort();
    services.setServer(QStringLiteral("127.0.0.1"), alone);
    // Even a read, which could be repeated, fails with status 0 when the list holds one server,
    // and the services stay on that server.
    EXPECT_EQ(net.call(QStringLiteral("Lookup"), lookup).httpStatus, 0);
    EXPECT_EQ(services.WebPort(), alone);
}

// The first save goes to the silent server and is repeated on the next with the same key, so the
// receiving side can recognise it. The second save goes straight to the next server, which is why
// one head and two keys are expected.
TEST_F(NetConnectionTest, ASavesRetryCarriesTheKeyItWasFirstSentWith)
{
    LoopbackServer next;
    SilentServer silent;
    services.setSessionToken(QStringLiteral("tok"));
    services.setServers({{QStringLiteral("127.0.0.1"), silent.port}, {QStringLiteral("127.0.0.1"), next.port}});
    host::NetConnection net(services, QStringLiteral("ORE00200.rdmEncomenda"));
    ASSERT_TRUE(net.call(QStringLiteral("SetEncomenda"), {}).ok());
    ASSERT_TRUE(net.call(QStringLiteral("SetEncomenda"), {}).ok());
    ASSERT_EQ(silent.heads().size(), 1u);
    ASSERT_EQ(next.saveKeys.size(), 2u);
    // Compares what was on the wire at the silent server with what the next server's handler
    // received for the same save.
    EXPECT_EQ(keyOf(silent.heads().front()), next.saveKeys[0]);
    EXPECT_NE(next.saveKeys[1], next.saveKeys[0]) << "each save a key of its own";
}

// The token and the address are read when a call is made, so a connection created before the login
// works after it without being rebuilt.
TEST_F(NetConnectionTest, CallsCarryTheSessionAndServerErrorsComeBackAsAnswers)
{
    LoopbackServer loopback;
    host::NetConnection net(services, QStringLiteral("ORE00200.rdmEncomenda"));
    services.setServer(QStringLiteral("127.0.0.1"), loopback.port);  // read at the call, after creation
    rpc::Answer answer = net.call(QStringLiteral("GetPrxEncomenda"), {});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.httpStatus, 401) << "no session yet";

    services.setSessionToken(QStringLiteral("tok"));
    answer = net.call(QStringLiteral("GetPrxEncomenda"), {});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(*answer.error, "Filial sem contador.");
    // callChecked turns the error answer into an AbortError and must pass the server's text on
    // unchanged, because that is what the user is shown.
    try {
        net.callChecked(QStringLiteral("GetPrxEncomenda"), {});
        FAIL() << "no abort";
    } catch (const host::AbortError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Filial sem contador."));
    }
}

// Status 503 gives the fixed database message whatever the body holds, JSON or a proxy's HTML.
// Status 500 keeps the message from the JSON body. Both call and callChecked must show the same
// text.
TEST_F(NetConnectionTest, ADatabaseThatIsDownIsNamedAndOtherFaultsKeepTheirText)
{
    const QString databaseDown = QStringLiteral("O banco de dados do servidor de aplicação não está disponível.");
    const struct {
        const char* what;
        int status;
        const char* body;
        const char* contentType;
        QString shown;
    } cases[] = {
        {"the server's answer", 503, R"({"error":{"message":"O banco de dados não está disponível"}})", "application/json",
         databaseDown},
        {"a proxy's page", 503, "<html>Service Unavailable</html>", "text/html", databaseDown},
        {"a fault of the server", 500, R"({"error":{"message":"Erro interno do servidor de aplicação."}})",
         "application/json", QStringLiteral("Erro interno do servidor de aplicação.")},
    };
    services.setSessionToken(QStringLiteral("tok"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StatusServer server(c.status, c.body, c.contentType);
        services.setServer(QStringLiteral("127.0.0.1"), server.port);
        {
            host::NetConnection net(services, QStringLiteral("ORE00200.rdmEncomenda"));
            const rpc::Answer answer = net.call(QStringLiteral("GetPrxEncomenda"), {});
            ASSERT_FALSE(answer.ok());
            EXPECT_EQ(QString::fromStdString(*answer.error), c.shown);
            EXPECT_EQ(answer.httpStatus, c.status);
            try {
                net.callChecked(QStringLiteral("GetPrxEncomenda"), {});
                ADD_FAILURE() << "no abort";
            } catch (const host::AbortError& error) {
                EXPECT_EQ(error.text(), c.shown);
            }
        }
        services.suite().Close();  // a connection left open would hold the server's stop
    }
}

// An empty list and a failed call must not look alike, or the user would be told that no product
// exists while the database is down.
TEST_F(NetConnectionTest, AFailedLookupSaysSoAndNeverReadsAsAnEmptyList)
{
    LoopbackServer loopback;
    services.setServer(QStringLiteral("127.0.0.1"), loopback.port);
    services.setSessionToken(QStringLiteral("tok"));
    host::LookupQuery products(services.suite(), QStringLiteral("ORE00200.qryProduto"), {QStringLiteral("P_CDPRODUTO")});
    // P_CDPRODUTO has no value yet, so both products come. These rows give the failed Open below
    // something old that it must drop.
    products.Open();
    ASSERT_EQ(products.recordSet().recordCount(), 2);

    StatusServer down(503, R"({"error":{"message":"O banco de dados não está disponível"}})", "application/json");
    services.setServer(QStringLiteral("127.0.0.1"), down.port);
    // The database's absence is said as it is, without the lookup's internal name.
    const QString failure = QStringLiteral("O banco de dados do servidor de aplicação não está disponível.");
    try {
        products.Open();
        ADD_FAILURE() << "no abort";
    } catch (const host::AbortError& error) {
        EXPECT_EQ(error.text(), failure);
    }
    EXPECT_FALSE(products.Active()) << "the rows of the earlier answer are gone";

    host::BtnPesquisa button(window.get());
    button.setLookup(&products);
    // This text is for a search that worked and found nothing. It must not appear here, so the
    // check below expects the failure as the only message.
    button.setEmptyMessage(QStringLiteral("Não há produto cadastrado."));
    // Forgets boxes recorded earlier, so the comparison below sees just those of this search.
    host::DialogHook::clearShown();
    EXPECT_FALSE(button.search());
    EXPECT_EQ(host::DialogHook::messages(), QStringList{failure});
    // Ends the connection before down is destroyed at the end of the test, because its destructor
    // waits for the server to stop.
    services.suite().Close();
}

// Opens the query with no value, with "0002" and with "9999", which give two rows, one row and
// none. No match is a valid empty result, while a query name the server does not know aborts.
TEST_F(NetConnectionTest, LookupSendsItsParametersAndLoadsTheRows)
{
    LoopbackServer loopback;
    services.setServer(QStringLiteral("127.0.0.1"), loopback.port);
    services.setSessionToken(QStringLiteral("tok"));
    host::LookupQuery query(services.suite(), QStringLiteral("ORE00200.qryProduto"), {QStringLiteral("P_CDPRODUTO")});
    int beforeOpen = 0;
    // Runs once per Open, so the count is 2 when it is checked after the second one.
    query.beforeOpen = [&](host::LookupQuery&) { ++beforeOpen; };
    EXPECT_TRUE(query.hasParam(QStringLiteral("P_CDPRODUTO")));
    EXPECT_FALSE(query.hasParam(QStringLiteral("P_CDNVPRODUTO")));
    query.Open();
    EXPECT_EQ(query.recordSet().recordCount(), 2);
    query.Close();
    query.ParamByName(QStringLiteral("P_CDPRODUTO")) = QStringLiteral("0002");
    query.Open();
    EXPECT_FALSE(query.IsEmpty());
    EXPECT_EQ(query.recordSet().recordCount(), 1);
    EXPECT_EQ(query.FieldByName(QStringLiteral("NMPRODUTO")).asString(), "Torta");
    EXPECT_EQ(beforeOpen, 2);
    EXPECT_EQ(loopback.lastParams, 1u);
    // The value changes here without a Close in between, so Open on an active query has to ask the
    // server again.
    query.ParamByName(QStringLiteral("P_CDPRODUTO")) = QStringLiteral("9999");
    query.Open();
    EXPECT_TRUE(query.IsEmpty());

    host::LookupQuery unknown(services.suite(), QStringLiteral("ORE00200.qryNaoHa"));
    EXPECT_THROW(unknown.Open(), host::AbortError);
}

// The loopback server does not filter by P_CDFILIAL, so both products come back. What is checked
// is the parameter set on the query and the title returned for the list.
TEST_F(NetConnectionTest, ProductListIsPreparedForTheBranch)
{
    LoopbackServer loopback;
    services.setServer(QStringLiteral("127.0.0.1"), loopback.port);
    services.setSessionToken(QStringLiteral("tok"));
    host::LookupQuery products(services.suite(), QStringLiteral("ORE00200.qryProduto"), {QStringLiteral("P_CDFILIAL")});
    EXPECT_EQ(host::SQL_Pesquisa_Produto(QStringLiteral("0001"), QString(), products, true), QStringLiteral("Filial 0001"));
    EXPECT_TRUE(products.Active());
    EXPECT_EQ(products.ParamByName(QStringLiteral("P_CDFILIAL")).AsString(), QStringLiteral("0001"));
    EXPECT_EQ(products.recordSet().recordCount(), 2);
    // The search text shows up in the title although this query declares no P_NMPRODUTO to carry
    // it.
    EXPECT_EQ(host::SQL_Pesquisa_Produto(QStringLiteral("0002"), QStringLiteral("bolo"), products, false),
              QStringLiteral("Filial 0002 - contendo \"bolo\""));
    EXPECT_FALSE(products.hasParam(QStringLiteral("P_NMPRODUTO"))) << "only declared parameters are set";
}

// The server takes the operator from the session and is given the company: "01" is granted and
// "02" is not. A question about a different operator cannot be answered that way, so it aborts and
// does not return false.
TEST_F(NetConnectionTest, CompanyAccessIsAskedForTheSessionsOperatorOnly)
{
    LoopbackServer loopback;
    services.setServer(QStringLiteral("127.0.0.1"), loopback.port);
    services.setSessionToken(QStringLiteral("tok"));
    services.setOperator(QStringLiteral("000000000001"), QStringLiteral("Maria"));
    EXPECT_TRUE(host::AcessoOperEmpresa(services, QStringLiteral("000000000001"), QStringLiteral("01")));
    EXPECT_FALSE(host::AcessoOperEmpresa(services, QStringLiteral("000000000001"), QStringLiteral("02")));
    EXPECT_THROW(host::AcessoOperEmpresa(services, QStringLiteral("000000000002"), QStringLiteral("01")), host::AbortError);
}

TEST_F(NetConnectionTest, LoginAnswerFillsTheServices)
{
    // NIVEIS must stay the last entry, because the second half of the test removes it with
    // pop_back.
    rpc::Object login{{"token", rpc::Variant("abc")},        {"CDOPERADOR", rpc::Variant("000000000001")},
                      {"NMOPERADOR", rpc::Variant("Maria")}, {"CDFILIAL", rpc::Variant("0001")},
                      {"NMFILIAL", rpc::Variant("Matriz")},  {"MODUFILI", rpc::Variant(true)},
                      {"DBPICT", rpc::Variant("9.99.999;1;_")}, {"NIVEIS", rpc::Variant(0)}};
    services.applyLogin(rpc::Variant(login));
    EXPECT_EQ(services.Operador(), QStringLiteral("000000000001"));
    EXPECT_EQ(services.NomeOperador(), QStringLiteral("Maria"));
    EXPECT_EQ(services.FiliProc(), QStringLiteral("0001"));
    EXPECT_EQ(services.NomeFiliProc(), QStringLiteral("Matriz"));
    EXPECT_TRUE(services.ModuFili());
    EXPECT_EQ(services.sessionToken(), QStringLiteral("abc"));
    EXPECT_EQ(services.DBPict(0), QStringLiteral("9.99.999;1;_"));
    // NIVEIS is 0 in this login, so the number comes from the picture: 9.99.999 has three groups,
    // hence 3.
    EXPECT_EQ(services.DBPictObj(0).GetTtNiveis(), 3) << "levels counted from the picture";

    login.pop_back();
    try {
        // An answer that lacks a field is refused with a message naming that field, so an
        // incomplete login is noticed at once and not later as an odd value.
        services.applyLogin(rpc::Variant(login));
        FAIL() << "no abort";
    } catch (const host::AbortError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("NIVEIS")));
    }
}

TEST_F(NetConnectionTest, LoadBPLRunsTheInstalledLoaderAndFailsClearlyWithoutOne)
{
    // Must come before setModuleLoader, as it checks the case where no loader is installed.
    EXPECT_THROW(services.LoadBPL(QStringLiteral("ORE00610"), {}), host::AbortError);
    QString opened;
    host::ModuleParams received;
    // The loader writes to locals of this test by reference, which holds because LoadBPL calls it
    // before returning.
    services.setModuleLoader([&](const QString& code, const host::ModuleParams& params) {
        opened = code;
        received = params;
    });
    services.LoadBPL(QStringLiteral("ORE00610"), {QStringLiteral("Mensagem"), true});
    EXPECT_EQ(opened, QStringLiteral("ORE00610"));
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received.at(0).toString(), QStringLiteral("Mensagem"));
}

}  // namespace
