// The whole product with two clerks at once: each clerk is a clerk_driver process (the real shell
// and order screen, driven with keys and clicks) logged in to a real encomenda-server; on SQLite
// both clerks share one server, on PostgreSQL each has a server instance of its own over one
// database. What the clerks did is read back through the server's JSON API, as a tool reads it;
// only the sales orders, which no method reads, come from the database itself.
//
// The world (database, servers, clerks logged in) is built once per engine and shared by the
// tests of that engine; each test works on orders of its own.

#include "order_test_support.h"

#include <QDate>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gmock/gmock.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <iostream>
#include <map>

namespace {

using json = nlohmann::json;
using server::Engine;
using server::testing::Content;
using server::testing::ServerProcess;
using server::testing::TestDatabase;

constexpr const char* kConflict = "Registro alterado por outro usuário.";
constexpr const char* kClosed = "Encomenda fechada com sucesso.";
constexpr const char* kNotPending = "Encomenda não está pendente.";
constexpr const char* kNoDepartment =
    "Encomenda não pode ser fechada. Não há departamento parametrizado para os seguintes produtos:";

/// The server's answer `{"error": {"message": ...}}`.
struct ApiError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// The JSON API as tools use it: POST /rpc/<object>/<method>, a JSON array of arguments.
class JsonApi {
public:
    explicit JsonApi(int port) : port_(port) {
        token_ = call("suite", "Login", {server::testing::kDemoOperator, server::testing::kDemoPassword}).at("token");
    }
    json call(const std::string& object, const std::string& method, const json& args) const {
        // A connection per call: a server restarted in between leaves no stale one behind.
        httplib::Client http("127.0.0.1", port_);
        httplib::Headers headers;
        if (!token_.empty()) headers.emplace("Authorization", "Bearer " + token_);
        const auto reply = http.Post(("/rpc/" + object + "/" + method).c_str(), headers, args.dump(), "application/json");
        if (!reply) throw std::runtime_error("sem resposta de " + method);
        const json body = json::parse(reply->body);
        if (body.contains("error")) throw ApiError(body["error"]["message"].get<std::string>());
        return body.at("result");
    }
    json order(const std::string& method, const json& args) const { return call("ORE00200.rdmEncomenda", method, args); }

private:
    int port_;
    std::string token_;
};

/// A packet's rows as objects by field name.
std::vector<std::map<std::string, json>> rowsOf(const json& packet) {
    std::vector<std::map<std::string, json>> rows;
    for (const json& row : packet.at("rows")) {
        std::map<std::string, json> named;
        for (std::size_t f = 0; f < packet.at("fields").size(); ++f) named[packet["fields"][f]["name"]] = row.at(f);
        rows.push_back(std::move(named));
    }
    return rows;
}

/// A cell as text without padding; dates and date-times as their text; null as "".
std::string text(const json& value) {
    if (value.is_null()) return {};
    if (value.is_object()) return text(value.begin().value());
    std::string out = value.is_string() ? value.get<std::string>() : value.dump();
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

/// What the server holds of one order (one number and sequence).
struct StoredOrder {
    std::map<std::string, json> header;
    std::vector<std::map<std::string, json>> items, external, internal, terms;

    std::string at(const char* field) const { return text(header.at(field)); }
    /// "product x quantity @ unit" per item, in item order.
    std::vector<std::string> itemLines() const {
        std::vector<std::string> lines;
        for (const auto& item : items)
            lines.push_back(text(item.at("CDPRODUTO")) + " x" + QString::number(item.at("QTITEMORCEVE").get<double>()).toStdString() +
                            " @" + QString::number(item.at("VRITEMORCEVE").get<double>()).toStdString());
        return lines;
    }
    std::vector<std::pair<double, double>> termList() const {
        std::vector<std::pair<double, double>> out;
        for (const auto& term : terms) out.emplace_back(term.at("QTDIASPGTOREV").get<double>(), term.at("VRPERCPGTOREV").get<double>());
        return out;
    }
};

/// One clerk: a clerk_driver process answering one line per command.
class Clerk {
public:
    explicit Clerk(std::string name) : name_(std::move(name)) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(CLERK_DRIVER_EXE), {});
        if (!process_.waitForStarted(10000)) throw std::runtime_error("clerk_driver não iniciou");
        if (answer() != "pronto") throw std::runtime_error("clerk_driver não ficou pronto");
    }
    ~Clerk() {
        process_.write("sair\n");
        if (!process_.waitForFinished(10000)) process_.kill();
    }

    /// Sends a command (its words joined by tabs) without waiting for its answer.
    void send(const std::vector<std::string>& words) {
        std::string line;
        for (const std::string& word : words) line += (line.empty() ? "" : "\t") + word;
        process_.write((line + "\n").c_str());
        process_.waitForBytesWritten(10000);
        sent_ = line;
    }
    /// The answer of the command sent last.
    std::string answer() {
        while (!process_.canReadLine()) {
            if (process_.state() != QProcess::Running || !process_.waitForReadyRead(120000))
                throw std::runtime_error(name_ + ": sem resposta a \"" + sent_ + "\"");
        }
        std::string line = process_.readLine().trimmed().toStdString();
        return line;
    }
    std::string run(const std::vector<std::string>& words) {
        send(words);
        return answer();
    }
    /// Runs a command that must succeed; its answer after "ok".
    std::string ok(const std::vector<std::string>& words) {
        const std::string said = run(words);
        if (said.rfind("ok", 0) != 0) {
            ADD_FAILURE() << name_ << ": " << sent_ << " -> " << said;
            return {};
        }
        return said.size() > 3 ? said.substr(3) : std::string();
    }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::string sent_;
    QProcess process_;
};

/// Both clerks run their command at the same time; both must succeed.
std::pair<std::string, std::string> together(Clerk& first, const std::vector<std::string>& a, Clerk& second,
                                             const std::vector<std::string>& b) {
    first.send(a);
    second.send(b);
    std::pair<std::string, std::string> said{first.answer(), second.answer()};
    EXPECT_EQ(said.first.rfind("ok", 0), 0u) << first.name() << ": " << said.first;
    EXPECT_EQ(said.second.rfind("ok", 0), 0u) << second.name() << ": " << said.second;
    const auto rest = [](const std::string& line) { return line.size() > 3 ? line.substr(3) : std::string(); };
    return {rest(said.first), rest(said.second)};
}

/// An order typed by a clerk, as the steps the road gives it.
struct OrderPlan {
    std::string seller, receipt, client;
    std::vector<std::vector<std::string>> items;  ///< code, quantity, unit as typed
    std::string form;
    std::vector<std::string> terms;               ///< "days:share" as typed
    std::string external, department, internal;
};

std::string deliveryDay() { return QDate::currentDate().addDays(3).toString(QStringLiteral("ddMMyyyy")).toStdString(); }

/// Everything of one engine: the database, its servers and the two clerks logged in.
struct World {
    Engine engine;
    std::unique_ptr<TestDatabase> database;
    std::vector<std::unique_ptr<ServerProcess>> servers;
    std::unique_ptr<Clerk> clerks[2];

    explicit World(Engine e) : engine(e) {
        database = std::make_unique<TestDatabase>(engine, Content::Empty);
        // The product's own demo loader fills the new database.
        QProcess demo;
        demo.setProcessChannelMode(QProcess::ForwardedChannels);
        demo.start(QStringLiteral(ENCOMENDA_SERVER_EXE),
                   {"--db", QString::fromStdString(server::testing::urlText(database->url())), "--init-demo"});
        if (!demo.waitForFinished(120000) || demo.exitCode() != 0) throw std::runtime_error("--init-demo falhou");
        servers.push_back(std::make_unique<ServerProcess>(database->url()));
        if (engine == Engine::Postgres) servers.push_back(std::make_unique<ServerProcess>(database->url()));
        const char* operators[] = {"1", "2"};
        for (int c = 0; c < 2; ++c) {
            clerks[c] = std::make_unique<Clerk>("balconista " + std::to_string(c + 1));
            clerks[c]->send({"entrar", "127.0.0.1:" + std::to_string(serverOf(c).port()), operators[c], "ENCOMENDA"});
        }
        for (auto& clerk : clerks) {
            const std::string said = clerk->answer();
            if (said.rfind("ok", 0) != 0) throw std::runtime_error(clerk->name() + ": " + said);
            clerk->send({"filial", "0001", "13"});
        }
        for (auto& clerk : clerks)
            if (const std::string said = clerk->answer(); said.rfind("ok", 0) != 0)
                throw std::runtime_error(clerk->name() + ": " + said);
    }
    /// Clerk 1 works on the first server, clerk 2 on the last (the second instance on PostgreSQL).
    ServerProcess& serverOf(int clerk) { return clerk == 0 ? *servers.front() : *servers.back(); }
};

class EndToEnd : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (!world || world->engine != GetParam()) {
            world.reset();
            world = std::make_unique<World>(GetParam());
        }
    }
    /// A test that failed half-way leaves no order open on a screen for the next one.
    void TearDown() override {
        if (HasFailure() && world)
            for (auto& clerk : world->clerks) clerk->run({"cancela"});
    }
    static void TearDownTestSuite() { world.reset(); }

    Clerk& clerk1() { return *world->clerks[0]; }
    Clerk& clerk2() { return *world->clerks[1]; }
    /// The API through the last server: on PostgreSQL the instance clerk 1 does not use.
    JsonApi api() const { return JsonApi(world->servers.back()->port()); }

    StoredOrder stored(const std::string& number, const std::string& sequence = "00") const {
        const JsonApi reader = api();
        const json sets = reader.order("GetEncomenda", {"0001", number, number, nullptr, nullptr, "", "", "", "1378", ""});
        const auto ofThisOrder = [&](const json& packet) {
            std::vector<std::map<std::string, json>> kept;
            for (auto& row : rowsOf(packet))
                if (text(row.at("NRORCAEVENTO")) == number && text(row.at("NRSEQORCAEVE")) == sequence) kept.push_back(row);
            return kept;
        };
        StoredOrder order;
        const auto headers = ofThisOrder(sets.at(0));
        if (headers.size() != 1) throw std::runtime_error("encomenda " + number + "/" + sequence + " não está no servidor");
        order.header = headers.front();
        order.items = ofThisOrder(sets.at(1));
        order.external = ofThisOrder(sets.at(2));
        order.internal = ofThisOrder(sets.at(5));
        order.terms = rowsOf(reader.order("GetPrazoPgto", {number, "0001", sequence}));
        return order;
    }
    /// The sales orders the closing generated for the order: "department: product x quantity @ unit".
    std::vector<std::string> salesOrders(const std::string& number) const {
        QSqlQuery rows = world->database->store().exec(
            "SELECT P.CDDEPTO, I.CDPRODUTO, I.QTITEMPEDIDO, I.VRITEMPEDIDO FROM PEDIDO P JOIN ITEMPEDIDO I"
            " ON I.CDFILIAL = P.CDFILIAL AND I.NRPEDIDO = P.NRPEDIDO"
            " WHERE P.CDFILIORCA = '0001' AND P.NRORCAEVENTO = :P_NR ORDER BY P.CDDEPTO, I.CDPRODUTO",
            {{"P_NR", data::Value(number)}});
        std::vector<std::string> lines;
        while (rows.next())
            lines.push_back(rows.value(0).toString().toStdString() + ": " + rows.value(1).toString().trimmed().toStdString() +
                            " x" + QString::number(rows.value(2).toDouble()).toStdString() + " @" +
                            QString::number(rows.value(3).toDouble()).toStdString());
        return lines;
    }

    /// The steps of a new order up to its header and items; Confirm is left to the caller.
    static void typeOrder(Clerk& clerk, const OrderPlan& plan) {
        clerk.ok({"novo"});
        clerk.ok({"cabecalho", deliveryDay(), "1430", plan.seller, plan.receipt, plan.client});
        for (const auto& item : plan.items) clerk.ok({"item", item.at(0), item.at(1), item.at(2)});
    }
    /// A small pending order of clerk 1, saved; its number.
    std::string savedOrder() {
        typeOrder(clerk1(), {"1", "1", "98765432100", {{"202002", "4", "12"}, {"102001", "1", "130"}}, {}, {}, {}, {}, {}});
        const std::string number = numberOf(clerk1().ok({"confirma"}));
        // Both lists show it.
        clerk1().ok({"atualiza"});
        clerk2().ok({"atualiza"});
        return number;
    }
    static std::string numberOf(const std::string& shown) { return shown.substr(0, shown.find('/')); }

    static inline std::unique_ptr<World> world;
};

std::string pdfText(const QString& pdf) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000)) return {};
    return pdftotext.readAllStandardOutput().toStdString();
}

TEST_P(EndToEnd, TwoClerksDriveTheWholeOrderRoadAtOnce) {
    const OrderPlan plans[2] = {
        {"1", "1", "98765432100", {{"202002", "3", "12,50"}, {"102001", "2", "125"}}, "3", {"30:50", "60:50"},
         "Entregar às 14h", "2", "Sem glúten"},
        {"2", "2", "98765432100", {{"202002", "10", "11"}, {"102001", "1", "130"}}, "1", {"0:40", "15:60"},
         "Retirar na portaria", "3", "Montar mesas"},
    };
    together(clerk1(), {"novo"}, clerk2(), {"novo"});
    const auto step = [&](const std::function<std::vector<std::string>(const OrderPlan&)>& words) {
        return together(clerk1(), words(plans[0]), clerk2(), words(plans[1]));
    };
    step([](const OrderPlan& p) { return std::vector<std::string>{"cabecalho", deliveryDay(), "1430", p.seller, p.receipt, p.client}; });
    for (std::size_t i = 0; i < 2; ++i)
        step([i](const OrderPlan& p) { return std::vector<std::string>{"item", p.items[i][0], p.items[i][1], p.items[i][2]}; });
    step([](const OrderPlan& p) {
        std::vector<std::string> words{"prazos", p.form};
        words.insert(words.end(), p.terms.begin(), p.terms.end());
        return words;
    });
    step([](const OrderPlan& p) { return std::vector<std::string>{"obsext", p.external}; });
    step([](const OrderPlan& p) { return std::vector<std::string>{"obsint", p.department, p.internal}; });
    const auto [shown1, shown2] = together(clerk1(), {"confirma"}, clerk2(), {"confirma"});
    const std::string numbers[2] = {numberOf(shown1), numberOf(shown2)};
    ASSERT_EQ(shown1, numbers[0] + "/00");
    ASSERT_EQ(shown2, numbers[1] + "/00");
    ASSERT_NE(numbers[0], numbers[1]) << "each order its own number";

    const QDate day = QDate::currentDate().addDays(3);
    const std::vector<std::string> itemLines[2] = {{"2004 x3 @12.5", "1003 x2 @125"}, {"2004 x10 @11", "1003 x1 @130"}};
    const std::vector<std::pair<double, double>> termLists[2] = {{{30, 50}, {60, 50}}, {{0, 40}, {15, 60}}};
    const char* forms[2] = {"03", "01"};
    const char* departments[2] = {"002", "003"};
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE("encomenda do balconista " + std::to_string(c + 1));
        const StoredOrder order = stored(numbers[c]);
        EXPECT_EQ(order.at("IDSITUORCEVE"), "1");
        EXPECT_EQ(order.at("CDVENDEDOR"), c == 0 ? "0001" : "0002");
        EXPECT_EQ(order.at("CDTPRECEOREV"), c == 0 ? "01" : "02");
        EXPECT_EQ(order.at("CDCLIENTE"), "F98765432100");
        EXPECT_EQ(order.at("CDOPEINCOREV"), c == 0 ? "000000000001" : "000000000002");
        EXPECT_EQ(order.at("DTHRENTROREV"), day.toString(Qt::ISODate).toStdString() + "T14:30:00");
        EXPECT_EQ(order.at("IDTPFORMPGTOREV"), "V");
        EXPECT_EQ(order.at("CDFORMPGTO"), forms[c]);
        EXPECT_EQ(order.itemLines(), itemLines[c]);
        EXPECT_EQ(order.termList(), termLists[c]);
        ASSERT_EQ(order.external.size(), 1u);
        EXPECT_EQ(text(order.external[0].at("TXOBSEXTOREV")), plans[c].external);
        ASSERT_EQ(order.internal.size(), 1u);
        EXPECT_EQ(text(order.internal[0].at("CDDEPTO")), departments[c]);
        EXPECT_NE(text(order.internal[0].at("TXOBSINTOREV")).find(plans[c].internal), std::string::npos);
    }

    // Both close their orders at once: one sales order per department, with the order's items.
    const auto [closed1, closed2] = together(clerk1(), {"fecha", numbers[0], "00"}, clerk2(), {"fecha", numbers[1], "00"});
    EXPECT_EQ(closed1, kClosed);
    EXPECT_EQ(closed2, kClosed);
    const std::vector<std::string> sales[2] = {{"001: 1003 x2 @125", "002: 2004 x3 @12.5"}, {"001: 1003 x1 @130", "002: 2004 x10 @11"}};
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(stored(numbers[c]).at("IDSITUORCEVE"), "3");
        EXPECT_EQ(salesOrders(numbers[c]), sales[c]);
        try {
            api().order("FechaEncomenda", {"0001", numbers[c], "00", server::testing::kDemoOperator, "0001"});
            ADD_FAILURE() << "closed twice";
        } catch (const ApiError& error) {
            EXPECT_STREQ(error.what(), kNotPending);
        }
    }

    // A child of each closed order, under its parent's number.
    together(clerk1(), {"filha", numbers[0], "00"}, clerk2(), {"filha", numbers[1], "00"});
    together(clerk1(), {"item", "202002", "1", "12,50"}, clerk2(), {"item", "202002", "2", "11"});
    const auto [child1, child2] = together(clerk1(), {"confirma"}, clerk2(), {"confirma"});
    EXPECT_EQ(child1, numbers[0] + "/01");
    EXPECT_EQ(child2, numbers[1] + "/01");
    const std::vector<std::string> childItems[2] = {{"2004 x1 @12.5"}, {"2004 x2 @11"}};
    for (int c = 0; c < 2; ++c) {
        const StoredOrder child = stored(numbers[c], "01");
        EXPECT_EQ(child.at("IDSITUORCEVE"), "1");
        EXPECT_EQ(child.at("CDCLIENTE"), "F98765432100");
        EXPECT_EQ(child.itemLines(), childItems[c]);
        EXPECT_TRUE(child.terms.empty()) << "a child's terms are never sent";
        EXPECT_EQ(stored(numbers[c]).itemLines(), itemLines[c]) << "the parent as it was";
    }

    // Each prints the parent to PDF.
    QTemporaryDir folder;
    const QString pdfs[2] = {folder.filePath(QStringLiteral("1.pdf")), folder.filePath(QStringLiteral("2.pdf"))};
    together(clerk1(), {"imprime", numbers[0], "00", pdfs[0].toStdString()}, clerk2(),
             {"imprime", numbers[1], "00", pdfs[1].toStdString()});
    const char* expected[2][5] = {{"Total: 287,50", "30 dias: 50,00 %", "60 dias: 50,00 %", "Entregar às 14h", "Sem glúten"},
                                  {"Total: 240,00", "0 dias: 40,00 %", "15 dias: 60,00 %", "Retirar na portaria", "Montar mesas"}};
    for (int c = 0; c < 2; ++c) {
        const std::string printed = pdfText(pdfs[c]);
        EXPECT_NE(printed.find("Encomenda " + numbers[c] + "/00"), std::string::npos) << printed;
        for (const char* line : expected[c]) EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
        EXPECT_EQ(printed.find('<'), std::string::npos) << "no markup on paper\n" << printed;
    }
}

TEST_P(EndToEnd, ASecondClerksConflictingChangeIsRefusedAndStaysOnScreen) {
    const std::string number = savedOrder();
    const std::string reference = stored(number).at("DSREFENDOREV");
    together(clerk1(), {"altera", number, "00"}, clerk2(), {"altera", number, "00"});
    together(clerk1(), {"digita", "dbeContCli", "Primeiro"}, clerk2(), {"digita", "dbeContCli", "Segundo"});
    clerk2().ok({"digita", "dbeReferencia", "Portão azul"});
    EXPECT_EQ(clerk1().ok({"confirma"}), number + "/00");
    EXPECT_EQ(clerk2().run({"confirma"}), std::string("erro ") + kConflict);
    EXPECT_EQ(clerk2().ok({"texto", "dbeContCli"}), "Segundo");
    EXPECT_EQ(clerk2().ok({"texto", "dbeReferencia"}), "Portão azul");

    const StoredOrder order = stored(number);
    EXPECT_EQ(order.at("NMCONTCLIENC"), "Primeiro") << "the first clerk's change is kept";
    EXPECT_EQ(order.at("DSREFENDOREV"), reference) << "nothing of the second was saved";
    EXPECT_EQ(order.itemLines(), (std::vector<std::string>{"2004 x4 @12", "1003 x1 @130"}));

    // Cancel: the second clerk sees what the server holds now.
    clerk2().ok({"cancela"});
    EXPECT_EQ(clerk2().ok({"texto", "dbeContCli"}), "Primeiro");
}

TEST_P(EndToEnd, AClosingRacingAChangeLetsExactlyOneWin) {
    const std::string number = savedOrder();
    // The second clerk changes the order, adding a product no department takes (the quibe):
    // saved first, it keeps the order from closing; closed first, the save is refused.
    clerk2().ok({"altera", number, "00"});
    clerk2().ok({"digita", "dbeContCli", "Corrida"});
    clerk2().ok({"item", "201002", "1", "90"});
    clerk1().send({"fecha", number, "00"});
    clerk2().send({"confirma"});
    const std::string closing = clerk1().answer(), saving = clerk2().answer();
    const bool closed = closing == std::string("ok ") + kClosed;
    const bool saved = saving == "ok " + number + "/00";
    ASSERT_NE(closed, saved) << "exactly one wins: " << closing << " / " << saving;
    std::cout << "[ corrida ] venceu " << (closed ? "o fechamento" : "a alteração") << std::endl;

    const StoredOrder order = stored(number);
    if (closed) {
        // Told by whichever of the save's checks met the closing first.
        EXPECT_THAT(saving, testing::AnyOf(std::string("erro ") + kConflict, std::string("erro ") + kNotPending));
        EXPECT_EQ(clerk2().ok({"texto", "dbeContCli"}), "Corrida") << "the refused change stays on screen";
        EXPECT_EQ(order.at("IDSITUORCEVE"), "3");
        EXPECT_NE(order.at("NMCONTCLIENC"), "Corrida");
        EXPECT_EQ(order.itemLines(), (std::vector<std::string>{"2004 x4 @12", "1003 x1 @130"}));
        EXPECT_EQ(salesOrders(number), (std::vector<std::string>{"001: 1003 x1 @130", "002: 2004 x4 @12"}));
        clerk2().ok({"cancela"});
    } else {
        EXPECT_EQ(closing.rfind(std::string("erro ") + kNoDepartment, 0), 0u) << closing;
        EXPECT_EQ(order.at("IDSITUORCEVE"), "1");
        EXPECT_EQ(order.at("NMCONTCLIENC"), "Corrida");
        EXPECT_EQ(order.itemLines(), (std::vector<std::string>{"2004 x4 @12", "1003 x1 @130", "2003 x1 @90"}));
        EXPECT_TRUE(salesOrders(number).empty());
    }
}

TEST_P(EndToEnd, AServerKilledUnderAClerkKeepsItsChangesUntilItIsBack) {
    const std::string number = savedOrder();
    clerk1().ok({"altera", number, "00"});
    clerk1().ok({"digita", "dbeContCli", "Depois da queda"});
    ServerProcess& server = world->serverOf(0);
    server.kill();
    const std::string refused = clerk1().run({"confirma"});
    // The first check that asks the server (the seller's lookup) tells why.
    EXPECT_EQ(refused.rfind("erro ", 0), 0u) << refused;
    EXPECT_NE(refused.find("Não foi possível conectar ao servidor de aplicação 127.0.0.1:" + std::to_string(server.port()) + "."),
              std::string::npos)
        << refused;
    EXPECT_EQ(clerk1().ok({"texto", "dbeContCli"}), "Depois da queda");
    if (world->servers.size() > 1) clerk2().ok({"atualiza"});  // the other instance serves on

    server.restart();
    EXPECT_EQ(clerk1().ok({"confirma"}), number + "/00");
    EXPECT_EQ(stored(number).at("NMCONTCLIENC"), "Depois da queda");
}

TEST_P(EndToEnd, AServerKilledDuringASaveHandsItToTheNextInstanceOnceAndTheClerkGoesOn) {
    if (world->engine != Engine::Postgres) GTEST_SKIP() << "instances share a PostgreSQL database";
    ServerProcess doomed(world->database->url());
    ServerProcess& next = *world->servers.back();
    const std::string nextAddress = "127.0.0.1:" + std::to_string(next.port());
    Clerk clerk("balconista 3");
    clerk.ok({"entrar", "127.0.0.1:" + std::to_string(doomed.port()) + ", " + nextAddress, "1", "ENCOMENDA"});
    clerk.ok({"filial", "0001", "13"});
    EXPECT_EQ(clerk.ok({"servidor"}), "Servidor: 127.0.0.1:" + std::to_string(doomed.port()));
    typeOrder(clerk, {"1", "1", "98765432100", {{"202002", "3", "12"}, {"102001", "2", "130"}}, {}, {}, {}, {}, {}});

    std::string saved;
    {
        // The save waits for a lock the test holds, and its server dies while it waits.
        server::Store& store = world->database->store();
        server::Transaction hold(store);
        store.execCount("LOCK TABLE ORCAEVENTO IN EXCLUSIVE MODE");
        clerk.send({"confirma"});
        const auto waiting = [&] {
            return store.scalar("SELECT COUNT(*) FROM pg_locks L JOIN pg_class C ON C.oid = L.relation"
                                " WHERE NOT L.granted AND C.relname = 'orcaevento'")
                       ->toInteger() > 0;
        };
        for (int tries = 0; tries < 400 && !waiting(); ++tries) QThread::msleep(50);
        ASSERT_TRUE(waiting()) << "the save never reached the table";
        doomed.kill();
        hold.commit();
    }
    saved = clerk.answer();
    ASSERT_EQ(saved.rfind("ok ", 0), 0u) << saved;
    const std::string number = numberOf(saved.substr(3));
    EXPECT_EQ(clerk.ok({"servidor"}), "Servidor: " + nextAddress);
    // Applied exactly once: the order and its items as typed, each once.
    EXPECT_EQ(stored(number).itemLines(), (std::vector<std::string>{"2004 x3 @12", "1003 x2 @130"}));
    EXPECT_EQ(world->database->store()
                  .scalar("SELECT COUNT(*) FROM ORCAEVENTO WHERE CDFILIAL = '0001' AND NRORCAEVENTO = :NR",
                          {{"NR", data::Value(number)}})
                  ->toInteger(),
              1);

    // The clerk goes on with the same session on the other instance.
    clerk.ok({"atualiza"});
    clerk.ok({"altera", number, "00"});
    clerk.ok({"digita", "dbeContCli", "Depois da troca"});
    EXPECT_EQ(clerk.ok({"confirma"}), number + "/00");
    EXPECT_EQ(stored(number).at("NMCONTCLIENC"), "Depois da troca");
}

INSTANTIATE_TEST_SUITE_P(Engines, EndToEnd, server::testing::forEachEngine(), server::testing::engineName);

}  // namespace
