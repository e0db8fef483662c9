// Client and server over loopback: statuses, sessions, time-outs, keep-alive, TLS.
#include "rpc/arg_reader.h"
#include "rpc/errors.h"
#include "rpc/rpc_client.h"
#include "rpc/rpc_server.h"
#include "sample_values.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

namespace rpc {
namespace {

constexpr const char* orders = "ORE00200.rdmEncomenda";
constexpr const char* goodToken = "sessao-boa";

// The sink can be called from server threads while the test thread searches, so both methods take
// the mutex. It is mutable so that the const search can lock it.
class Log {
public:
    void add(const std::string& text)
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(text);
    }
    // Searches line by line, so a part that spans two added texts is not found.
    bool contains(const std::string& part) const
    {
        std::lock_guard lock(mutex_);
        for (const auto& line : lines_)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Registers the log sink, the session check and the handlers, for servers on a port and for the
// one driven by dispatch alone. The sink keeps a reference to the log, so the log must outlive the
// server.
void addHandlers(RpcServer& server, Log& log)
{
    server.setLogSink([&log](LogLevel, const std::string& text) { log.add(text); });
    // Three outcomes: the good token yields a session, the expired one throws with its own
    // message, and other tokens give an empty std::any, which the client sees as the general
    // session error.
    server.setAuthenticator([](const std::string& token) -> std::any {
        if (token == goodToken)
            return std::string("operador 1");
        if (token == "sessao-vencida")
            throw SessionError("Sessão expirada.");
        return {};
    });
    // Login has to run before a session exists. Its handler reports whether one was passed, so a
    // test can see that the call really ran without it.
    server.exemptFromSession("suite", "Login");
    server.handle("suite", "Login", [](const CallContext& context, const Array&) {
        return Variant(Object{{"token", goodToken}, {"sessao", context.session.has_value()}});
    });
    server.handle(orders, "Eco", [](const CallContext&, const Array& args) { return Variant(args); });
    server.handle(orders, "Quem", [](const CallContext& context, const Array&) {
        // any_cast throws unless the type matches exactly, which is why the authenticator wraps
        // its text in std::string instead of returning a bare literal.
        return Variant(std::any_cast<std::string>(context.session));
    });
    // The client's port identifies its TCP connection, which lets a test see whether calls share
    // one.
    server.handle(orders, "Porta", [](const CallContext& context, const Array&) { return Variant(context.remotePort); });
    server.handle(orders, "FechaEncomenda", [](const CallContext&, const Array&) -> Variant {
        throw BusinessError("Encomenda não está pendente.");
    });
    server.handle(orders, "GetEncomenda", [](const CallContext& context, const Array& args) {
        // The index counts from 0 but the error text counts from 1, so text(0) complains about
        // "argumento 1".
        return Variant(ArgReader(context.method, args).text(0));
    });
    server.handle(orders, "Falha", [](const CallContext&, const Array&) -> Variant {
        // The wording matters: tests look for it in the log and make sure that it is absent from
        // the response.
        throw std::runtime_error("segredo do banco: senha=123");
    });
    server.handle(orders, "RespostaRuim", [](const CallContext&, const Array&) {
        // A "$date" key is how the JSON form tags a date, so this object cannot be written as it
        // stands. The failure comes after the handler has returned, while the answer is being
        // encoded.
        return Variant(Object{{"$date", "x"}});
    });
}

class LoopbackServer {
public:
    // Handlers are added before start, so no request can arrive at a half-configured server.
    explicit LoopbackServer(ServerOptions options = {}) : server(std::move(options))
    {
        addHandlers(server, log);
        port = server.start("127.0.0.1");
    }
    // Declared before the server, so it is built first and destroyed last. The server's sink
    // refers to it for as long as the server lives.
    Log log;
    RpcServer server;
    int port = 0;
};

// Each test runs once per encoding against one shared server, so handlers must keep no state
// between calls. Only the log gathers lines across tests.
class RpcHttp : public testing::TestWithParam<Encoding> {
protected:
    static void SetUpTestSuite() { shared = new LoopbackServer(); }
    static void TearDownTestSuite()
    {
        delete shared;
        // GoogleTest can repeat a suite in one process, so the pointer is not left dangling
        // between runs.
        shared = nullptr;
    }

    // Builds a new client with the encoding under test. Without an argument it carries the good
    // token, and an empty string makes an anonymous client.
    RpcClient client(std::string token = goodToken) const
    {
        ClientOptions options;
        options.encoding = GetParam();
        RpcClient c("127.0.0.1", shared->port, options);
        c.setToken(std::move(token));
        return c;
    }

    static LoopbackServer* shared;
};

LoopbackServer* RpcHttp::shared = nullptr;

TEST_P(RpcHttp, ArgumentsComeBackWhole)
{
    auto c = client();
    // Mixes packets, a delta, non-ASCII text and a negative zero, so one round trip covers nested
    // and plain values in both directions.
    const Array args{test::loadAnswer(), test::itemDelta(), "Crú", -0.0};
    const auto answer = c.call(orders, "Eco", args);
    ASSERT_TRUE(answer.ok()) << *answer.error;
    EXPECT_TRUE(answer.result == Variant(args));
    EXPECT_EQ(answer.httpStatus, 200);
}

// A null message means that the call must succeed; otherwise it is the exact error text.
struct StatusCase {
    const char* name;
    const char* object;
    const char* method;
    Array args;
    int status;
    const char* message;
};

TEST_P(RpcHttp, StatusesAndMessages)
{
    // A business error answers 200: the call reached its method and was refused there, so the
    // error is in the body only. Wrong arguments, unknown names and internal faults each have
    // their own status.
    const std::vector<StatusCase> cases{
        {"Session", orders, "Quem", {}, 200, nullptr},
        {"BusinessError", orders, "FechaEncomenda", {}, 200, "Encomenda não está pendente."},
        {"WrongArgument", orders, "GetEncomenda", {1}, 400, "argumento 1 de GetEncomenda: esperado texto"},
        {"MissingArgument", orders, "GetEncomenda", {}, 400, "argumento 1 de GetEncomenda: ausente"},
        {"UnknownMethod", orders, "Nada", {}, 404, "Método desconhecido: ORE00200.rdmEncomenda.Nada."},
        {"UnknownObject", "ORE99999.rdmNada", "Eco", {}, 404, "Método desconhecido: ORE99999.rdmNada.Eco."},
        {"InternalFault", orders, "Falha", {}, 500, "Erro interno do servidor de aplicação."},
        {"AnswerThatCannotBeEncoded", orders, "RespostaRuim", {}, 500, "Erro interno do servidor de aplicação."},
    };
    auto c = client();
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.name);
        const auto answer = c.call(expected.object, expected.method, expected.args);
        EXPECT_EQ(answer.httpStatus, expected.status);
        if (expected.message) {
            // An ASSERT, because the next line dereferences the optional error.
            ASSERT_FALSE(answer.ok());
            EXPECT_EQ(*answer.error, expected.message);
            // The same failure is read in two ways: as a field of the answer and as the exception
            // check() throws. Both must give the same text and status.
            try {
                answer.check();
                ADD_FAILURE() << "check() passed";
            } catch (const ServerError& error) {
                EXPECT_STREQ(error.what(), expected.message);
                EXPECT_EQ(error.status(), expected.status);
            }
        } else {
            EXPECT_TRUE(answer.ok());
        }
    }
    // The client got only the general message for these two faults, so the log is where the method
    // and the cause can be found.
    EXPECT_TRUE(shared->log.contains("ORE00200.rdmEncomenda.Falha: segredo do banco"));
    EXPECT_TRUE(shared->log.contains("ORE00200.rdmEncomenda.RespostaRuim"));
}

TEST_P(RpcHttp, SessionsAreRequiredButForLogin)
{
    // Session errors are thrown by call itself, unlike the other refusals, which come back in the
    // answer. That is why there is no check() here.
    const auto expectSessionError = [&](std::string token, const char* message) {
        auto c = client(std::move(token));
        try {
            c.call(orders, "Quem", {});
            ADD_FAILURE() << "no session error";
        } catch (const SessionError& error) {
            EXPECT_STREQ(error.what(), message);
        }
    };
    expectSessionError("", "Sessão inválida ou expirada: entre novamente no sistema.");
    expectSessionError("sessao-falsa", "Sessão inválida ou expirada: entre novamente no sistema.");
    expectSessionError("sessao-vencida", "Sessão expirada.");

    auto anonymous = client("");
    // The client has no token, so this passes only through the exemption, and "sessao" comes back
    // false.
    const auto login = anonymous.call("suite", "Login", {"OPERADOR", "SENHA"}).check();
    EXPECT_EQ(login.member("token")->asText(), goodToken);
    EXPECT_FALSE(login.member("sessao")->asBool());
    EXPECT_EQ(client().call(orders, "Quem", {}).check().asText(), "operador 1");
}

TEST_P(RpcHttp, KeepsOneConnectionOverManyCalls)
{
    auto c = client();
    // A new connection would normally come from another ephemeral port, so one distinct port over
    // twelve calls means the connection was reused.
    std::set<std::int64_t> ports;
    for (int i = 0; i < 12; ++i)
        ports.insert(c.call(orders, "Porta", {}).check().asInteger());
    EXPECT_EQ(ports.size(), 1u);
}

TEST_P(RpcHttp, ServesClientsInParallel)
{
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    // t is captured by value because the loop goes on changing it while the threads run. Each
    // thread makes its own client, so only the server is shared.
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            auto c = client();
            for (int i = 0; i < 10; ++i)
                if (c.call(orders, "Eco", {t, i}).check() == Variant(Array{t, i}))
                    ++good;
        });
    for (auto& thread : threads)
        thread.join();
    // 6 threads times 10 calls. Each call compares the echo with its own t and i, so an answer
    // that reached the wrong client would lower the count.
    EXPECT_EQ(good, 60);
}

INSTANTIATE_TEST_SUITE_P(Loopback, RpcHttp, testing::Values(Encoding::MessagePack, Encoding::Json),
                         [](const testing::TestParamInfo<Encoding>& p) {
                             // These become part of the test names, where GoogleTest accepts only
                             // letters, digits and underscores.
                             return p.param == Encoding::Json ? "Json" : "MessagePack";
                         });

TEST(RpcDispatch, RunsACallWithoutHttp)
{
    Log log;
    RpcServer server;
    addHandlers(server, log);
    // Filled by hand with what would otherwise come from the request: path, token and content
    // type.
    CallContext context;
    context.object = orders;
    context.method = "Quem";
    context.token = goodToken;
    context.encoding = Encoding::Json;
    // "[]" is an empty argument list, written in the encoding that the context names.
    const auto reply = server.dispatch(context, "[]");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, R"({"result":"operador 1"})");
    // Only the token changes, so the 401 shows that dispatch checks the session itself and does
    // not leave it to the HTTP side.
    context.token.clear();
    EXPECT_EQ(server.dispatch(context, "[]").status, 401);
}

// ---- what curl and other tools see

class RawHttp : public testing::Test {
protected:
    // The server must stay above the client: members are initialised in this order, and the
    // client's initialiser reads the port that start has chosen.
    LoopbackServer server{smallBodies()};
    httplib::Client http{"127.0.0.1", server.port};

    static ServerOptions smallBodies()
    {
        ServerOptions options;
        // Small enough for a short test to exceed: the oversized case sends 5000 letters plus 4
        // bytes of brackets and quotes, 5004 in all.
        options.maxBodyBytes = 4096;
        return options;
    }

    // The good token goes with each request, so the refusals tested here come from the path, type,
    // size or content and not from a missing session.
    httplib::Result post(const std::string& path, const std::string& body, const char* type)
    {
        return http.Post(path.c_str(), httplib::Headers{{"Authorization", std::string("Bearer ") + goodToken}},
                         body, type);
    }
};

TEST_F(RawHttp, JsonCallAsCurlSendsIt)
{
    const auto result = post("/rpc/ORE00200.rdmEncomenda/Eco", R"(["0001", {"$date": "2026-12-18"}])",
                             "application/json");
    // The result is false when no response arrived, and using -> on it would then be invalid.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    // The answer uses the encoding of the request, so a tool that sends JSON gets JSON back.
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(result->body, R"({"result":["0001",{"$date":"2026-12-18"}]})");
}

TEST_F(RawHttp, BadRequestsGetAnErrorBody)
{
    struct Bad {
        const char* name;
        std::string path;
        std::string body;
        const char* type;
        int status;
        const char* message;
    };
    // Each case breaks one thing only: "[1," stops in mid-array, the object is valid JSON but not
    // a list, and the last path lacks its method.
    const std::vector<Bad> cases{
        {"Malformed", "/rpc/ORE00200.rdmEncomenda/Eco", "[1,", "application/json", 400,
         "Dados inválidos: fim inesperado dos dados."},
        {"NotAnArray", "/rpc/ORE00200.rdmEncomenda/Eco", R"({"a":1})", "application/json", 400,
         "Dados inválidos: o corpo deve ser a lista de argumentos."},
        {"UnknownType", "/rpc/ORE00200.rdmEncomenda/Eco", "[]", "text/plain", 400,
         "Dados inválidos: tipo de conteúdo \"text/plain\" não suportado (use application/msgpack ou application/json)."},
        {"TooLarge", "/rpc/ORE00200.rdmEncomenda/Eco", "[\"" + std::string(5000, 'x') + "\"]", "application/json", 413,
         "Dados inválidos: corpo da requisição grande demais."},
        {"UnknownPath", "/rpc/ORE00200.rdmEncomenda", "[]", "application/json", 404,
         "Recurso desconhecido: POST /rpc/ORE00200.rdmEncomenda."},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        const auto result = post(bad.path, bad.body, bad.type);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, bad.status);
        // Decoded as JSON even for the text/plain case, so an unsupported type has to be answered
        // with a JSON error too.
        const auto answer = decodeAnswer(result->body, Encoding::Json);
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(*answer.error, bad.message);
    }
}

TEST_F(RawHttp, InternalFaultsShowNoDetails)
{
    const auto result = post("/rpc/ORE00200.rdmEncomenda/Falha", "[]", "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 500);
    // Headers are searched as well as the body, because httplib can put the text of an uncaught
    // exception into a response header.
    EXPECT_EQ(result->body.find("segredo"), std::string::npos);
    for (const auto& [name, value] : result->headers)
        EXPECT_EQ(value.find("segredo"), std::string::npos) << name;
}

TEST_F(RawHttp, HealthFollowsItsCheck)
{
    bool healthy = true;
    // Set on a running server and holding a reference, so flipping the variable must show in the
    // very next request: the result may not be remembered.
    server.server.setHealthCheck([&] { return healthy; });
    EXPECT_EQ(http.Get("/health")->status, 200);
    healthy = false;
    EXPECT_EQ(http.Get("/health")->status, 503);
}

// ---- transport failures

int freePort()
{
    // Binds to port 0, so the kernel picks an unused port, reads that number back and closes the
    // socket. Nothing listens there afterwards, which is what the refusal tests need.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The kernel reports the port in network byte order.
    return ntohs(address.sin_port);
}

/// Accepts connections in the kernel's queue and never reads or answers.
class SilentListener {
public:
    SilentListener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // From here the kernel completes handshakes by itself. The client's connect therefore
        // succeeds, and what fails is the wait for an answer.
        EXPECT_EQ(::listen(fd_, 8), 0);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    int port = 0;

private:
    int fd_ = -1;
};

TEST(RpcTransport, RefusedPortNamesTheServer)
{
    const int port = freePort();
    RpcClient c("127.0.0.1", port);
    try {
        c.call(orders, "Eco", {});
        FAIL() << "connected";
    } catch (const TransportError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Não foi possível conectar ao servidor de aplicação 127.0.0.1:" + std::to_string(port) + ".");
    }
}

TEST(RpcTransport, SilentServerTimesOut)
{
    SilentListener silent;
    ClientOptions options;
    // Keeps the test short; the wait lasts about this long.
    options.readTimeout = std::chrono::milliseconds(200);
    RpcClient c("127.0.0.1", silent.port, options);
    try {
        c.call(orders, "Eco", {});
        FAIL() << "answered";
    } catch (const TransportError& error) {
        EXPECT_EQ(std::string(error.what()), "O servidor de aplicação 127.0.0.1:" + std::to_string(silent.port)
                                                 + " não respondeu a tempo.");
    }
}

TEST(RpcTransport, ClientRecoversWhenTheServerComesBack)
{
    // The client is made before the server starts, so the port has to be known in advance.
    const int port = freePort();
    Log log;
    RpcServer server;  // before the client: a connected client would hold the server's stop
    addHandlers(server, log);
    RpcClient c("127.0.0.1", port);
    c.setToken(goodToken);
    // Nothing listens yet. The failed attempt must not spoil the client, as the same object is
    // used after the start.
    EXPECT_THROW(c.call(orders, "Eco", {}), TransportError);
    ASSERT_EQ(server.start("127.0.0.1", port), port);
    EXPECT_EQ(c.call(orders, "Eco", {1}).check(), Variant(Array{1}));
}

TEST(RpcTransport, OversizedAnswerIsRefused)
{
    LoopbackServer server;
    ClientOptions options;
    // The limit is on the client only. The server takes the 2000 letters and echoes them, and the
    // client refuses the answer as a codec error, not a transport one.
    options.limits.maxBytes = 1000;
    RpcClient c("127.0.0.1", server.port, options);
    c.setToken(goodToken);
    EXPECT_NO_THROW(c.call(orders, "Eco", {"curto"}).check());
    EXPECT_THROW(c.call(orders, "Eco", {std::string(2000, 'x')}), CodecError);
}

TEST(RpcTransport, StartFailsOnABusyPort)
{
    LoopbackServer first;
    RpcServer second;
    EXPECT_THROW(second.start("127.0.0.1", first.port), TransportError);
}

TEST(RpcTransport, NamesAreCheckedBeforeSending)
{
    // The test needs no server: an ArgumentError instead of a TransportError shows that the names
    // were checked before any connection was tried.
    RpcClient c("127.0.0.1", 1);
    // Names become parts of the URL path, so a slash would address something else. A line break,
    // as in the next call, could start a new header.
    EXPECT_THROW(c.call("ORE00200.rdmEncomenda/../x", "Eco", {}), ArgumentError);
    EXPECT_THROW(c.call(orders, "Eco\r\nX: y", {}), ArgumentError);
}

// ---- TLS

class Tls : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = std::filesystem::temp_directory_path() / ("rpc-tls-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const auto command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
                             " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout "
                             + (dir / "key.pem").string() + " -out " + (dir / "cert.pem").string()
                             + " >/dev/null 2>&1";
        const auto rsa = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
                         " -addext subjectAltName=IP:127.0.0.1 -keyout "
                         + (dir / "rsa-key.pem").string() + " -out " + (dir / "rsa-cert.pem").string()
                         + " >/dev/null 2>&1";
        made = std::system(command.c_str()) == 0 && std::system(rsa.c_str()) == 0;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir); }
    void SetUp() override { ASSERT_TRUE(made) << "openssl could not make a certificate"; }
    static std::filesystem::path dir;
    static bool made;
};

std::filesystem::path Tls::dir;
bool Tls::made = false;

TEST_F(Tls, CallsOverHttpsWithATrustedCertificate)
{
    ServerOptions serverOptions;
    serverOptions.tlsCertFile = (dir / "cert.pem").string();
    serverOptions.tlsKeyFile = (dir / "key.pem").string();
    LoopbackServer server(serverOptions);

    ClientOptions trusted;
    trusted.tls = true;
    // The certificate signed itself, so it also serves as the authority that the client trusts.
    trusted.caCertFile = (dir / "cert.pem").string();
    {
        RpcClient c("127.0.0.1", server.port, trusted);
        c.setToken(goodToken);
        EXPECT_EQ(c.call(orders, "Eco", {"Crú"}).check(), Variant(Array{"Crú"}));
    }
    // Same server, but no authority file is given, so the self-signed certificate has to be
    // rejected.
    ClientOptions untrusted;
    untrusted.tls = true;
    RpcClient stranger("127.0.0.1", server.port, untrusted);
    try {
        stranger.call(orders, "Eco", {});
        FAIL() << "an unknown certificate was accepted";
    } catch (const TransportError& error) {
        EXPECT_NE(std::string(error.what()).find("não é confiável"), std::string::npos) << error.what();
    }
}

/// Whether a TLS 1.2 handshake offering only `cipher` succeeds with the server on `port`.
bool tls12HandshakeWith(int port, const char* cipher)
{
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
    // The client's own floor must not be what refuses: only the server's choice is tested.
    const bool offered = SSL_CTX_set_cipher_list(context, (std::string(cipher) + ":@SECLEVEL=0").c_str()) == 1;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool done = false;
    if (offered && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        SSL* ssl = SSL_new(context);
        SSL_set_fd(ssl, fd);
        done = SSL_connect(ssl) == 1;
        SSL_free(ssl);
    }
    ::close(fd);
    SSL_CTX_free(context);
    EXPECT_TRUE(offered) << cipher;
    return done;
}

TEST_F(Tls, Tls12OffersForwardSecretAeadSuitesOnly)
{
    struct Case {
        const char* key;
        const char* cipher;
        bool accepted;
    };
    const Case cases[] = {
        {"rsa-", "AES128-SHA", false},                   // no forward secrecy, CBC with SHA-1
        {"rsa-", "AES256-GCM-SHA384", false},            // no forward secrecy
        {"rsa-", "ECDHE-RSA-AES128-SHA", false},         // CBC with SHA-1
        {"rsa-", "ECDHE-RSA-AES256-SHA384", false},      // CBC
        {"rsa-", "ECDHE-RSA-AES128-GCM-SHA256", true},
        {"rsa-", "ECDHE-RSA-CHACHA20-POLY1305", true},
        {"", "ECDHE-ECDSA-AES128-SHA", false},
        {"", "ECDHE-ECDSA-AES256-GCM-SHA384", true},
    };
    for (const char* key : {"rsa-", ""}) {
        ServerOptions options;
        options.tlsCertFile = (dir / (std::string(key) + "cert.pem")).string();
        options.tlsKeyFile = (dir / (std::string(key) + "key.pem")).string();
        LoopbackServer server(options);
        for (const auto& c : cases)
            if (std::string(c.key) == key) {
                SCOPED_TRACE(c.cipher);
                EXPECT_EQ(tls12HandshakeWith(server.port, c.cipher), c.accepted);
            }
    }
}

TEST_F(Tls, MissingCertificateFailsAtStart)
{
    ServerOptions options;
    options.tlsCertFile = (dir / "nada.pem").string();
    options.tlsKeyFile = (dir / "key.pem").string();
    // The constructor itself throws here; start is not called.
    EXPECT_THROW(RpcServer server(options), TransportError);
}

}  // namespace
}  // namespace rpc
