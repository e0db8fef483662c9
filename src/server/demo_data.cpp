/*
 * Fills an empty database with a small set of companies, clients, products, prices and orders that
 * agree with each other. loadDemoData is the way in: it refuses a database that has branches,
 * opens one transaction and runs the section functions in order, the later ones using codes
 * inserted by the earlier. Every row goes through insert(), which pairs values with columns by
 * position. Dates are offsets from the current day, worked out by Calendar. Rows refer to each
 * other by literal codes, so a changed code must be changed wherever it recurs.
 */
#include "server/demo_data.h"

#include "server/session.h"

#include <QDate>

#include <initializer_list>
#include <string>
#include <vector>

namespace server {
namespace {

using data::Value;
using Rows = std::vector<std::vector<Value>>;

/// Inserts rows of one table, each value bound.
void insert(Store& store, const std::string& table, const std::vector<std::string>& columns, const Rows& rows) {
    // One statement serves the whole call: for PAIS it reads INSERT INTO PAIS (CDPAIS, NMPAIS)
    // VALUES (:CDPAIS, :NMPAIS). Table and column names become part of the SQL text, so they must
    // be fixed names from the code. An empty list of rows executes nothing.
    std::string sql = "INSERT INTO " + table + " (";
    std::string values = ") VALUES (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? ", " : "") + columns[i];
        values += (i ? ", :" : ":") + columns[i];
    }
    sql += values + ")";
    for (const auto& row : rows) {
        // Without this test a short row would make row[i] below read past its end. Only the count
        // is compared, so keeping the values in the order of the columns is up to whoever edits
        // the rows. The throw leaves loadDemoData before its commit.
        if (row.size() != columns.size())
            throw StoreError("Dados de demonstração de " + table + ": linha com " + std::to_string(row.size()) +
                             " valores para " + std::to_string(columns.size()) + " colunas.");
        SqlParams params;
        params.reserve(columns.size());
        // The names are passed without the colon that marks them in the SQL.
        for (std::size_t i = 0; i < columns.size(); ++i) params.emplace_back(columns[i], row[i]);
        store.execCount(sql, params);
    }
}

/// Dates of the demo, counted from today so that "ahead" and "past" stay true.
struct Calendar {
    // Read once per Calendar, so the offsets taken from one object count from the same day even if
    // midnight passes during the load. sellersClientsAndPayment, products and orders each make
    // their own.
    QDate today = QDate::currentDate();

    // QDate carries the offset over the ends of months and years: with today at 10 March of a
    // common year, day(-10) is 28 February. The result is a real calendar date, which is why the
    // optional from fromYmd can be dereferenced without a test.
    Value day(int offset) const {
        const QDate d = today.addDays(offset);
        return Value(*data::Date::fromYmd(d.year(), d.month(), d.day()));
    }
    // Moves the day as day() does and adds a fixed clock time: moment(5, 18) is 18:00 five days
    // ahead. The hour and minute must form a valid time, because the optional is dereferenced
    // unchecked.
    Value moment(int offset, int hour, int minute = 0) const {
        const QDate d = today.addDays(offset);
        return Value(*data::DateTime::fromParts(*data::Date::fromYmd(d.year(), d.month(), d.day()), hour, minute));
    }
};

void geography(Store& store) {
    insert(store, "PAIS", {"CDPAIS", "NMPAIS"}, {{"0055", "Brasil"}});
    insert(store, "ESTADO", {"CDPAIS", "SGESTADO", "NMESTADO"},
           {{"0055", "SP", "São Paulo"}, {"0055", "RJ", "Rio de Janeiro"}});
    // Municipality codes repeat between states: "0001" exists under both SP and RJ. A municipality
    // is therefore identified by country, state and code together, and a neighborhood by those
    // three plus its own code, since "0000000001" below occurs in three municipalities.
    insert(store, "MUNICIPIO", {"CDPAIS", "SGESTADO", "CDMUNICIPIO", "NMMUNICIPIO"},
           {{"0055", "SP", "0001", "São Paulo"}, {"0055", "SP", "0002", "Campinas"}, {"0055", "RJ", "0001", "Rio de Janeiro"}});
    // Routes come before the neighborhoods that name them. Two cases must stay apart: route 04
    // charges 0.0, while the neighborhoods with a null route have no freight value to look up.
    // Route 02 costs 35.0, the figure that the freight item of order 1 repeats.
    insert(store, "ROTATRANS", {"CDROTATRANS", "NMROTATRANS", "VRFRETEROTA"},
           {{"01", "Rota Oeste", 25.0}, {"02", "Rota Sul", 35.0}, {"03", "Rota Campinas", 40.0},
            {"04", "Rota Cortesia", 0.0}});
    insert(store, "BAIRRO", {"CDPAIS", "SGESTADO", "CDMUNICIPIO", "CDBAIRRO", "NMBAIRRO", "CDROTATRANS"},
           {{"0055", "SP", "0001", "0000000001", "Pinheiros", "01"},
            {"0055", "SP", "0001", "0000000002", "Moema", "02"},
            {"0055", "SP", "0001", "0000000003", "Centro", nullptr},
            {"0055", "SP", "0002", "0000000001", "Cambuí", "03"},
            {"0055", "RJ", "0001", "0000000001", "Copacabana", nullptr},
            {"0055", "RJ", "0001", "0000000002", "Ipanema", "04"}});
}

void companiesAndBranches(Store& store) {
    // The third company has no state registration here and none in its FILIEMPRESA row either; for
    // the other two the number is the same in both tables, so edit them together.
    insert(store, "EMPRESA", {"CDEMPRESA", "NMEMPRESA", "IDTPIJUREMPR", "NRINSJUREMPR", "NMRAZSOCEMPR", "NRINSCESTEMPR"},
           {{"01", "Doces & Eventos", "J", "11111111000191", "Doces & Eventos Comércio de Alimentos Ltda", "110042490114"},
            {"02", "Buffet Sabor", "J", "22222222000191", "Buffet Sabor Serviços de Alimentação Ltda", "244123456110"},
            {"03", "Sabor Novo", "J", "33333333000191", "Sabor Novo Alimentos Ltda", nullptr}});
    insert(store, "FILIAL",
           {"CDFILIAL", "NMFILIAL", "CDEMPRESA", "IDTPENDEFILI", "CDPAIS", "SGESTADO", "CDMUNICIPIO", "CDBAIRRO",
            "DSENDEFILI", "NMBAIRFILI", "DSCOMPENDFIL", "NRCEPFILI", "NRTELEFILI", "NRRAMALFILI", "NRTELEXFILI",
            "NRFAXFILI", "NMCONTFILI", "DSEMAILFILI"},
           {{"0001", "Matriz Pinheiros", "01", "C", "0055", "SP", "0001", "0000000001", "Rua dos Pinheiros, 1200",
             "Pinheiros", "Loja térrea", "05422-001", "(11) 3030-1200", "21", nullptr, "(11) 3030-1201",
             "Regina Prado", "matriz@doceseventos.com.br"},
            {"0002", "Filial Campinas", "02", "C", "0055", "SP", "0002", "0000000001", "Av. Júlio de Mesquita, 450",
             "Cambuí", "Galpão 2", "13025-060", "(19) 3251-4500", nullptr, nullptr, nullptr, "Otávio Lima",
             "campinas@buffetsabor.com.br"}});
    // Branch 0001 serves companies 01 and 03 although its own FILIAL row names only 01, so the
    // companies of a branch are found here. Branch 0002 has just company 02.
    insert(store, "FILIEMPRESA", {"CDFILIAL", "CDEMPRESA", "NRINSCESTA"},
           {{"0001", "01", "110042490114"}, {"0001", "03", nullptr}, {"0002", "02", "244123456110"}});
}

void sellersClientsAndPayment(Store& store) {
    insert(store, "VENDEDOR", {"CDVENDEDOR", "NMFANVEN", "VRPECOMVEN"},
           {{"0001", "Ana Vendas", 3.0}, {"0002", "Bruno Comercial", 2.5}, {"0003", "Carla Eventos", 4.0}});
    insert(store, "MODPGTO", {"CDMODPGTO", "DSMODPGTO"}, {{"00001", "À vista"}, {"00002", "Faturado"}});
    insert(store, "FORMPGTO", {"CDFORMPGTO", "NMFORMPGTO"},
           {{"01", "Dinheiro"}, {"02", "Cartão de crédito"}, {"03", "Boleto 30/60"}});
    // CDCLIENTE is the type letter followed by the registration number, as in J + 11222333000181,
    // and the two columns must keep agreeing with it. The third client has neither payment mode
    // nor seller, and the fourth is the only one with N in IDCLIEATIV.
    insert(store, "CLIENTE",
           {"CDCLIENTE", "IDTPIJURCLIE", "NRINSJURCLIE", "NMFANTCLIE", "NMRAZSOCCLIE", "CDMODPGTO", "CDVENDEDOR", "IDCLIEATIV"},
           {{"J11222333000181", "J", "11222333000181", "Padaria Central", "Padaria Central Comércio Ltda", "00002", "0001", "S"},
            {"F12345678909", "F", "12345678909", "João Silva", "João Carlos da Silva", "00001", "0002", "S"},
            {"F98765432100", "F", "98765432100", "Maria Oliveira", "Maria de Lourdes Oliveira", nullptr, nullptr, "S"},
            {"J44555666000172", "J", "44555666000172", "Eventos Alfa", "Alfa Promoções e Eventos Ltda", "00002", "0003", "N"}});
    // The first client has two addresses and the principal one, marked S, is number 2. Code that
    // simply took the lowest number would pick the wrong address, and this pair shows it. The
    // fourth client has no address at all.
    insert(store, "ENDECLIE",
           {"CDCLIENTE", "NRSEQENDCLIE", "IDENDEPRINCLI", "DSENDECLIE", "CDPAIS", "SGESTADO", "CDMUNICIPIO", "CDBAIRRO",
            "NMBAIRCLIE", "NRCEPCLIE", "DSPTOREFECLI", "DSCOMPENDCLI", "NMCONTCLIE"},
           {{"J11222333000181", 1, "N", "Rua Vergueiro, 3000", "0055", "SP", "0001", "0000000003", "Centro", "04101-300",
             "Depósito dos fundos", "Portão 3", "Sr. Almeida"},
            {"J11222333000181", 2, "S", "Av. Ibirapuera, 2100", "0055", "SP", "0001", "0000000002", "Moema", "04028-001",
             "Em frente ao parque", "Loja 4", "Dona Célia"},
            {"F12345678909", 1, "S", "Rua Cardeal Arcoverde, 800", "0055", "SP", "0001", "0000000001", "Pinheiros",
             "05407-001", "Próximo ao metrô", "Apto 52", "João"},
            {"F98765432100", 1, "S", "Rua Cambuí, 77", "0055", "SP", "0002", "0000000001", "Cambuí", "13024-000",
             nullptr, nullptr, "Maria"}});
    const Calendar calendar;
    // The operator codes used here are inserted later, by operators(), so they must match rows
    // that do not exist yet at this point.
    insert(store, "OBSCLIENTE", {"CDCLIENTE", "DTHROBSCLIE", "CDOPERADOR", "DSOBSERVCLIE"},
           {{"J11222333000181", calendar.moment(-90, 9, 30), "000000000001",
             "Entregar sempre pelo portão dos fundos; pedir para chamar o Sr. Almeida."},
            {"J11222333000181", calendar.moment(-3, 14, 0), "000000000002",
             "Cliente pediu para confirmar por telefone na véspera de cada entrega."}});
    // Two shapes of payment terms: the V row names a form and leaves the numeric columns null,
    // while the F row has no form and carries 3.0 and 10.0 instead.
    insert(store, "FORMPGTOCLIE",
           {"CDFILIAL", "CDCLIENTE", "CDFORMPGTO", "IDTPFORPGTCL", "NRPARCPGTOCL", "NRDIAPGFIXCL", "IDUTDIAPGTCL"},
           {{"0001", "J11222333000181", "03", "V", nullptr, nullptr, "I"},
            {"0001", "F12345678909", nullptr, "F", 3.0, 10.0, "E"}});
    // These terms belong to the client with the V row above. The percentages have to add up to the
    // whole: 50.0 at 30 days and 50.0 at 60 days make 100.0. Order 5 carries the same pair in
    // PRAZOPGTOREV.
    insert(store, "PRAZOPGTOCLIE", {"CDFILIAL", "CDCLIENTE", "NRDIASPGTOCL", "VRPERCPGTOCL"},
           {{"0001", "J11222333000181", 30.0, 50.0}, {"0001", "J11222333000181", 60.0, 50.0}});
    insert(store, "TIPORECE", {"CDTPRECEOREV", "NMTPRECEOREV"},
           {{"01", "Retirada na loja"}, {"02", "Entrega própria"}, {"03", "Transportadora"}});
}

void products(Store& store) {
    // The mask has three groups of digits, matching the 3 in QTNIVPROD, and the CDARVPROD codes
    // below follow it. Their first two groups also spell the subgroup: 1.02.001 belongs to group 1
    // and subgroup 102. A new product has to keep all three columns in step.
    insert(store, "PARAMSISTEMA", {"CDPARAMSIS", "DSPICTPROD", "QTNIVPROD"}, {{"01", "9.99.999;1;_", 3}});
    insert(store, "DEPARTAMENTO", {"CDDEPTO", "NMDEPTO"},
           {{"001", "Confeitaria"}, {"002", "Cozinha"}, {"003", "Eventos"}, {"004", "Expedição"}});
    insert(store, "GRUPPROD", {"CDGRUPPROD", "NMGRUPPROD"},
           {{"1", "Confeitaria"}, {"2", "Salgados"}, {"3", "Serviços"}, {"9", "Logística"}});
    insert(store, "SUBGRPROD", {"CDGRUPPROD", "CDSUBGRPROD", "NMSUBGRPROD"},
           {{"1", "101", "Bolos e tortas"}, {"1", "102", "Doces finos"}, {"2", "201", "Salgados fritos"},
            {"2", "202", "Salgados assados"}, {"3", "301", "Buffet"}, {"9", "901", "Frete"}});
    // Lead time: 1001 and 1003; daily capacity: 1001 (blocks) and 1002 (warns) at branch 0001.
    insert(store, "PRODUTO",
           {"CDPRODUTO", "CDARVPROD", "NMPRODUTO", "SGUNIDADE", "IDPRODATIVPR", "CDGRUPPROD", "CDSUBGRPROD",
            "HRLIMPRODORE", "IDMENSCAPPROD"},
           {{"1001", "1.01.001", "Bolo de chocolate", "KG", "S", "1", "101", "48", "B"},
            {"1002", "1.01.002", "Torta de limão", "UN", "S", "1", "101", nullptr, "A"},
            {"1003", "1.02.001", "Brigadeiro gourmet", "CT", "S", "1", "102", "24", nullptr},
            {"1099", "1.01.099", "Bolo de nozes (fora de linha)", "KG", "N", "1", "101", nullptr, nullptr},
            {"2001", "2.01.001", "Coxinha de frango", "CT", "S", "2", "201", nullptr, nullptr},
            {"2002", "2.02.001", "Empada de palmito", "CT", "S", "2", "202", nullptr, nullptr},
            {"2003", "2.01.002", "Quibe frito", "CT", "S", "2", "201", nullptr, nullptr},
            {"2004", "2.02.002", "Pão de queijo", "UN", "S", "2", "202", nullptr, nullptr},
            {"3001", "3.01.001", "Buffet completo por pessoa", "UN", "S", "3", "301", "72", nullptr},
            {"9001", "9.01.001", "Frete", "UN", "S", "9", "901", nullptr, nullptr}});
    // Quibe (2003) has no department at either branch: closing an order with it lists it.
    insert(store, "PRODDEPTOFIL", {"CDFILIAL", "CDPRODUTO", "CDDEPTPEDORC", "CDFILIPEDORC"},
           {{"0001", "1001", "001", "0001"}, {"0001", "1002", "001", "0001"}, {"0001", "1003", "001", "0001"},
            {"0001", "2001", "002", "0001"}, {"0001", "2002", "002", "0001"}, {"0001", "2004", "002", "0001"},
            {"0001", "3001", "003", "0001"},
            {"0001", "9001", "004", "0001"}, {"0002", "1001", "001", "0001"}, {"0002", "1002", "001", "0001"},
            {"0002", "2001", "002", "0002"}, {"0002", "2002", "002", "0002"}, {"0002", "2004", "002", "0002"},
            {"0002", "3001", "003", "0002"},
            {"0002", "9001", "004", "0002"}});
    // The factor is 100.0 for the products sold in unit CT and 1.0 for those in KG or UN. The
    // costs of branch 0001 are the ones copied into its order items, for example 38.0 for product
    // 1001. Branch 0002 has costs for three products only, so a lookup there can find nothing.
    insert(store, "CUSTOPRODFIL",
           {"CDFILIAL", "CDPRODUTO", "CDPRODESTO", "VRFATOCONV", "VRCOMPCUSTO", "IDPRODCOMPRA"},
           {{"0001", "1001", "1001", 1.0, 38.0, "N"}, {"0001", "1002", "1002", 1.0, 22.0, "N"},
            {"0001", "1003", "1003", 100.0, 45.0, "N"}, {"0001", "2001", "2001", 100.0, 52.0, "N"},
            {"0001", "2002", "2002", 100.0, 58.0, "N"}, {"0001", "2003", "2003", 100.0, 50.0, "S"},
            {"0001", "2004", "2004", 1.0, 4.0, "N"}, {"0001", "3001", "3001", 1.0, 60.0, "N"},
            {"0001", "9001", "9001", 1.0, 0.0, "N"},
            {"0002", "1001", "1001", 1.0, 40.0, "N"}, {"0002", "2001", "2001", 100.0, 55.0, "N"},
            {"0002", "2004", "2004", 1.0, 10.0049, "N"}});
    // The demo orders already use part of this. Orders 3/00 and 3/01 put 6.0 + 2.0 = 8.0 of
    // product 1002 on day +10 against a capacity of 10.0, so another 3.0 for that day would bring
    // it to 11.0 and past the limit.
    insert(store, "CAPACPRODFIL", {"CDFILIAL", "CDPRODUTO", "QTCAPACDIA"}, {{"0001", "1001", 20.0}, {"0001", "1002", 10.0}});
    // The key is branch and department, so the two departments of branch 0002 can share one
    // printer. The copy counts vary on purpose of coverage: the kitchen prints 2 from the first
    // column, and the events department has 1 in each of the first two.
    insert(store, "LOCALIMPRE",
           {"CDFILIAL", "CDDEPTO", "DSLOCALIMPRE", "CDTELAIMPRE", "NRCOPIASLOC1", "NRCOPIASLOC2", "NRCOPIASLOC3"},
           {{"0001", "001", "Impressora Confeitaria", "ORE00200", 1, 0, 0}, {"0001", "002", "Impressora Cozinha", "ORE00200", 2, 0, 0},
            {"0001", "003", "Impressora Eventos", "ORE00200", 1, 1, 0}, {"0001", "004", "Impressora Expedição", "ORE00200", 1, 0, 0},
            {"0002", "001", "Impressora Campinas", "ORE00200", 1, 0, 0}, {"0002", "002", "Impressora Campinas", "ORE00200", 1, 0, 0}});

    const Calendar calendar;
    // The tables must exist before their prices. A price counts from DTINIVALIPB on, so one
    // product can have several rows and the right one is the latest already started. For product
    // 1002 in table 01 that is 45.0 today, because the 49.0 only starts on day +30; for product
    // 1001 it is 65.0.
    insert(store, "PRECOBASE", {"CDPRECOBASE", "DSPRECOBASE"}, {{"01", "Tabela Varejo"}, {"02", "Tabela Eventos"}});
    // Table 01 changed prices ten days ago (the older values must not be used); table 02 has no
    // price for the brigadeiro, so moving an order to it lists that product as unpriced. The pão
    // de queijo is the cheap product whose cents show in the totals and the floors (at branch
    // 0002 its cost, 10.0049, is above its price in table 02).
    insert(store, "ITEMPREBASE", {"CDPRECOBASE", "CDPRODUTO", "DTINIVALIPB", "VRITEPREBASE"},
           {{"01", "1001", calendar.day(-120), 60.0}, {"01", "1001", calendar.day(-10), 65.0},
            {"01", "1002", calendar.day(-120), 45.0}, {"01", "1003", calendar.day(-120), 120.0},
            {"01", "2001", calendar.day(-120), 90.0}, {"01", "2002", calendar.day(-120), 95.0},
            {"01", "2003", calendar.day(-120), 85.0}, {"01", "2004", calendar.day(-120), 10.0},
            {"01", "3001", calendar.day(-120), 110.0},
            {"01", "9001", calendar.day(-120), 25.0}, {"01", "1099", calendar.day(-120), 70.0},
            {"01", "1002", calendar.day(30), 49.0},
            {"02", "1001", calendar.day(-60), 58.0}, {"02", "1002", calendar.day(-60), 42.0},
            {"02", "2001", calendar.day(-60), 80.0}, {"02", "2002", calendar.day(-60), 88.0},
            {"02", "2003", calendar.day(-60), 78.0}, {"02", "2004", calendar.day(-60), 9.0},
            {"02", "3001", calendar.day(-60), 98.0},
            {"02", "9001", calendar.day(-60), 20.0}});
    // Null columns widen a discount: a row may cover one product, a subgroup or all of a client's
    // purchases. The order items hold the resulting amounts. In order 1, product 1001 costs 4.0 *
    // 65.0 = 260.0 and the subgroup's 5.0 percent gives 13.0. In order 5, product 1002 costs 5.0 *
    // 45.0 = 225.0; rows 0001 and 0002 both fit, and the stored 22.5 is the 10.0 percent of the
    // narrower one.
    insert(store, "PARADESCORE",
           {"CDPADESCOREV", "CDCLIENTE", "CDGRUPPROD", "CDSUBGRPROD", "CDPRODUTO", "IDPADESCAPRE", "VRPEPADESORE"},
           {{"0001", "J11222333000181", "1", "101", nullptr, nullptr, 5.0},
            {"0002", "J11222333000181", "1", "101", "1002", "P", 10.0},
            {"0003", "J11222333000181", nullptr, nullptr, nullptr, "C", 3.0},
            {"0004", "F12345678909", nullptr, nullptr, nullptr, nullptr, 2.0},
            {"0005", "F12345678909", "1", "101", "1002", "P", 10.0},
            {"0006", "F12345678909", "1", "101", nullptr, nullptr, 5.0}});
    // Discounts tied to a client and product directly. Order 6 uses the first: 2.0 * 90.0 = 180.0,
    // and 7.5 percent of it is the 13.5 stored in its item. The second row applies to D and not to
    // P, so the same client and product 2002 sold as P does not match it.
    insert(store, "DESCPRODCLIE", {"CDCLIENTE", "CDPRODUTO", "IDAPRPROENTR", "VRPERDESCPROD"},
           {{"F98765432100", "2001", "P", 7.5}, {"F98765432100", "2002", "D", 4.0}});
}

void operators(Store& store) {
    // Every demo operator's password is "ENCOMENDA"; only its hash is stored.
    const std::string hash = hashPassword("ENCOMENDA");
    // The accounts cover different situations. The third belongs to branch 0002 and is the only
    // one with S in IDMODUFILI; the fourth is the only one with N in IDOPERATIVO, and it appears
    // in no group and no company below.
    insert(store, "OPERADOR", {"CDOPERADOR", "NMOPERADOR", "CDSENHOPER", "CDFILIAL", "IDMODUFILI", "IDOPERATIVO"},
           {{"000000000001", "Administrador", hash, "0001", "N", "S"},
            {"000000000002", "Regina Prado", hashPassword("ENCOMENDA"), "0001", "N", "S"},
            {"000000000003", "Otávio Lima", hashPassword("ENCOMENDA"), "0002", "S", "S"},
            {"000000000004", "Paulo Antigo", hashPassword("ENCOMENDA"), "0001", "N", "N"}});
    // Group 02 is the one both branches name in CDGROPEPROPRAZO, so renumbering it means changing
    // branchParameters as well. The first two operators belong to it and the third does not, which
    // gives one account for each outcome of a membership test.
    insert(store, "GRUPOPER", {"CDGRUPOPER", "NMGRUPOPER"}, {{"01", "Gerência"}, {"02", "Liberação de prazo"}});
    insert(store, "OPERGRUPOP", {"CDGRUPOPER", "CDOPERADOR"},
           {{"01", "000000000001"}, {"02", "000000000001"}, {"02", "000000000002"}});
    // Each operator listed has the company of his own branch: 0001 goes with 01 and 0002 with 02.
    // The first one has all three companies.
    insert(store, "OPEREMPRESA", {"CDOPERADOR", "CDEMPRESA"},
           {{"000000000001", "01"}, {"000000000001", "02"}, {"000000000001", "03"}, {"000000000002", "01"},
            {"000000000003", "02"}});
}

void branchParameters(Store& store) {
    // The branches are set up differently so that both variants of a setting can be tried by
    // changing branch: prices come from table 01 at branch 0001 and from table 02 at branch 0002.
    // Product 9001, the two tables and group 02 must already be loaded. The sales orders in
    // orders() repeat the 5101, 1 and DUP of branch 0001.
    insert(store, "PARAMORCAEVE",
           {"CDFILIAL", "IDTPPRODPEDOREV", "IDETAPENDCLIINF", "CDGROPEPROPRAZO", "CDPRODFRETE", "CDPRECOBASE",
            "IDETAPENDENTINF", "IDORIGPRUNITORE", "CDTIPOOPER", "CDSERIE", "CDTPCTREC"},
           {{"0001", "O", "N", "02", "9001", "01", "N", "B", "5101", "1", "DUP"},
            {"0002", "C", "L", "02", "9001", "02", "L", "C", "5102", "2", "DUP"}});
    insert(store, "PARAMPEDIDO", {"CDFILIAL", "IDLANCPED", "CDMODPGTO", "IDTABPRECO"},
           {{"0001", "A", "00001", "O"}, {"0002", "A", "00002", "T"}});
}

// Both ORCAEVENTO inserts write their 33 values in this order. Since insert() compares only the
// number of values, moving a name here without moving the values in every row would store them
// under the wrong columns.
const std::vector<std::string> kHeaderColumns = {
    "CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "CDALTEORCEVE", "DTINCLORCEVE", "CDOPEINCOREV", "CDVENDEDOR",
    "CDCLIENTE", "NMCLIEORCEVE", "IDSITCLIOREV", "DTHRENTROREV", "IDENDENTOREV", "IDSITUORCEVE", "DSENDENTOREV",
    "CDPAIS", "SGESTADO", "CDMUNICIPIO", "CDBAIRRO", "NMBAIENTOREV", "CDPRECOBASE", "IDTPORCAEVEN",
    "CDFILDESTENC", "DSREFENDOREV", "CDOPEJUSTORC", "NMCONTCLIENC", "CDTPRECEOREV", "IDTPFORMPGTOREV",
    "NRDIAPGTOREV", "IDMESINIPGTOREV", "QTPARCPGTOREV", "CDFORMPGTO", "DSCOMPENDORCEVE", "CDEMPRESAORCA"};

// Shared by both ITEMORCAEVEN inserts, with 14 values per row. VRDESCITOREV is an amount for the
// whole line and not a percentage, and the group, subgroup and cost are copies taken from the
// product's own rows.
const std::vector<std::string> kItemColumns = {
    "CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "NRITEMORCEVE", "CDPRODUTO", "QTITEMORCEVE", "VRITEMORCEVE",
    "IDITOREVPROD", "IDAPRPROENTR", "VRDESCITOREV", "VRACREITOREV", "CDGRUPPRODREL", "CDSUBGRPRODREL", "VRCUSTOESTPROD"};

void orders(Store& store) {
    const Calendar c;
    // Used by the orders of branch 0001; those of branch 0002 name operator 000000000003, who
    // belongs there.
    const char* op = "000000000001";
    // Status 1 (pending) for a registered client, a new client, payment by form, a branch-0002 order
    // and one whose product already has a production order; status 3 (closed, delivery ahead) with a
    // child order; status 7 (ended) in the past.
    insert(store, "ORCAEVENTO", kHeaderColumns, {
        {"0001", "0000000001", "00", "0000000001", c.moment(-2, 10), op, "0001", "J11222333000181", nullptr, "C",
         c.moment(5, 18), "C", "1", "Av. Ibirapuera, 2100", "0055", "SP", "0001", "0000000002", "Moema", "01", "E",
         nullptr, "Em frente ao parque", op, "Dona Célia", "02", "F", 10.0, "I", 2.0, nullptr, "Loja 4", "01"},
        {"0001", "0000000002", "00", "0000000002", c.moment(-1, 11), op, "0002", nullptr, "Carla Mendes", "N",
         c.moment(7, 15, 30), "C", "1", "Rua Harmonia, 45", "0055", "SP", "0001", "0000000001", "Pinheiros", "01", "E",
         nullptr, "Casa amarela", op, "Carla", "02", "E", nullptr, nullptr, nullptr, nullptr, nullptr, "01"},
        {"0001", "0000000003", "00", "0000000003", c.moment(-15, 9), op, "0001", "F12345678909", nullptr, "C",
         c.moment(10, 19), "P", "3", "Rua dos Pinheiros, 1200", "0055", "SP", "0001", "0000000001", "Pinheiros", "01",
         "E", nullptr, "Rua dos Pinheiros, 1200", op, "Regina Prado", "01", "E", nullptr, nullptr, nullptr, nullptr,
         "Loja térrea", "01"},
        {"0001", "0000000003", "01", "0000000003", c.moment(-1, 16), op, "0001", "F12345678909", nullptr, "C",
         c.moment(10, 19), "P", "1", "Rua dos Pinheiros, 1200", "0055", "SP", "0001", "0000000001", "Pinheiros", "01",
         "E", nullptr, "Rua dos Pinheiros, 1200", op, "Regina Prado", "01", "E", nullptr, nullptr, nullptr, nullptr,
         "Loja térrea", "01"},
        {"0001", "0000000004", "00", "0000000004", c.moment(-40, 9), op, "0003", "J11222333000181", nullptr, "C",
         c.moment(-20, 12), "C", "7", "Rua Vergueiro, 3000", "0055", "SP", "0001", "0000000003", "Centro", "02", "E",
         nullptr, "Depósito dos fundos", op, "Sr. Almeida", "02", "E", nullptr, nullptr, nullptr, nullptr, "Portão 3", "01"},
        {"0001", "0000000005", "00", "0000000005", c.moment(-1, 17), op, "0001", "J11222333000181", nullptr, "C",
         c.moment(12, 20), "C", "1", "Av. Ibirapuera, 2100", "0055", "SP", "0001", "0000000002", "Moema", "01", "E",
         nullptr, "Em frente ao parque", op, "Dona Célia", "02", "V", nullptr, "I", nullptr, "03", "Loja 4", "01"},
        {"0001", "0000000006", "00", "0000000006", c.moment(-4, 10), op, "0002", "F98765432100", nullptr, "C",
         c.moment(3, 11), "P", "1", "Rua dos Pinheiros, 1200", "0055", "SP", "0001", "0000000001", "Pinheiros", "01",
         "E", nullptr, "Rua dos Pinheiros, 1200", op, "Regina Prado", "01", "E", nullptr, nullptr, nullptr, nullptr,
         "Loja térrea", "01"},
        {"0002", "0000000001", "00", "0000000001", c.moment(-2, 14), "000000000003", "0003", "F98765432100", nullptr,
         "C", c.moment(6, 12), "D", "1", "Rua dos Pinheiros, 1200", "0055", "SP", "0001", "0000000001", "Pinheiros",
         "02", "E", "0001", nullptr, "000000000003", "Regina Prado", "03", "E", nullptr, nullptr, nullptr, nullptr,
         "Loja térrea", "02"}});
    // Branch 0002 holds one order in each of the other statuses, which only work outside this
    // screen sets.
    Rows others;
    Rows otherItems;
    // Each pair is a status and the delivery day counted from today. The loop puts the creation
    // ten days before delivery, so {"8", 9} is created yesterday and {"6", -12} twenty-two days
    // ago. An offset of 10 or more would move the creation to today or later.
    const std::pair<const char*, int> statuses[] = {{"2", 4}, {"4", -5}, {"5", -8}, {"6", -12}, {"8", 9}};
    // Number 1 of branch 0002 is taken by the order inserted above. The five statuses use 2 to 6,
    // and 6 is the value that CONTADOR receives for this branch at the end; adding a status means
    // raising that counter.
    int number = 2;
    for (const auto& [status, days] : statuses) {
        const std::string digits = std::to_string(number++);
        // Pads to the ten characters of the order codes: "2" becomes nine zeros and a 2.
        const std::string code = std::string(10 - digits.size(), '0') + digits;
        others.push_back({"0002", code, "00", code, c.moment(days - 10, 9), "000000000003", "0003", "F98765432100",
                          nullptr, "C", c.moment(days, 12), "C", status, "Rua Cambuí, 77", "0055", "SP", "0002",
                          "0000000001", "Cambuí", "02", "E", nullptr, nullptr, "000000000003", "Maria", "02", "E",
                          nullptr, nullptr, nullptr, nullptr, nullptr, "02"});
        // One line per order, so that none is left without items: 1.0 of product 2002 at 88.0, its
        // price in table 02, the table the header names.
        otherItems.push_back({"0002", code, "00", "0000000001", "2002", 1.0, 88.0, "N", "P", 0.0, 0.0, "2", "202", 58.0});
    }
    // Headers go in before the items that refer to them.
    insert(store, "ORCAEVENTO", kHeaderColumns, others);
    insert(store, "ITEMORCAEVEN", kItemColumns, otherItems);
    insert(store, "ITEMORCAEVEN", kItemColumns, {
        {"0001", "0000000001", "00", "0000000001", "1001", 4.0, 65.0, "N", "P", 13.0, 0.0, "1", "101", 38.0},
        {"0001", "0000000001", "00", "0000000002", "1003", 2.0, 120.0, "N", "P", 0.0, 0.0, "1", "102", 45.0},
        {"0001", "0000000001", "00", "0000000003", "9001", 1.0, 35.0, "N", "P", 0.0, 0.0, "9", "901", 0.0},
        {"0001", "0000000002", "00", "0000000001", "2001", 3.0, 90.0, "N", "P", 0.0, 0.0, "2", "201", 52.0},
        {"0001", "0000000002", "00", "0000000002", "2002", 2.0, 95.0, "N", "D", 0.0, 5.0, "2", "202", 58.0},
        {"0001", "0000000003", "00", "0000000001", "3001", 80.0, 110.0, "N", "P", 0.0, 0.0, "3", "301", 60.0},
        {"0001", "0000000003", "00", "0000000002", "1002", 6.0, 45.0, "N", "P", 0.0, 0.0, "1", "101", 22.0},
        {"0001", "0000000003", "01", "0000000001", "1002", 2.0, 45.0, "N", "P", 0.0, 0.0, "1", "101", 22.0},
        {"0001", "0000000004", "00", "0000000001", "1001", 10.0, 60.0, "N", "P", 30.0, 0.0, "1", "101", 38.0},
        {"0001", "0000000005", "00", "0000000001", "1002", 5.0, 45.0, "N", "P", 22.5, 0.0, "1", "101", 22.0},
        {"0001", "0000000005", "00", "0000000002", "2001", 1.0, 90.0, "N", "C", 0.0, 0.0, "2", "201", 52.0},
        {"0001", "0000000006", "00", "0000000001", "2001", 2.0, 90.0, "N", "P", 13.5, 0.0, "2", "201", 52.0},
        {"0002", "0000000001", "00", "0000000001", "1001", 3.0, 58.0, "N", "P", 0.0, 0.0, "1", "101", 40.0}});
    // Texts for the whole order, one row per order. The internal notes that follow are kept by
    // department instead, so one order can have several, and the departments used are those that
    // make the order's products: 001 and 004 for order 1, 003 for order 3.
    insert(store, "OBSEXTORCAEV", {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "TXOBSEXTOREV"},
           {{"0001", "0000000001", "00", "Bolo com a inscrição \"Parabéns, Célia!\". Entregar refrigerado."},
            {"0001", "0000000003", "00", "Montagem do buffet a partir das 17h."}});
    insert(store, "OBSINTORCAEV", {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "CDDEPTO", "TXOBSINTOREV"},
           {{"0001", "0000000001", "00", "001", "Usar chocolate 70%."},
            {"0001", "0000000001", "00", "004", "Levar caixa térmica."},
            {"0001", "0000000003", "00", "003", "Equipe de 4 garçons."}});
    // Only order 5 has type V in its header, and these rows are where its terms live: two parts of
    // 50.0, at 30 and 60 days, adding up to 100.0. Order 1, of type F, keeps its terms in header
    // columns and needs no rows here.
    insert(store, "PRAZOPGTOREV", {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "QTDIASPGTOREV", "VRPERCPGTOREV"},
           {{"0001", "0000000005", "00", 30.0, 50.0}, {"0001", "0000000005", "00", 60.0, 50.0}});
    // Order 2 is for someone not yet registered: its header has a null CDCLIENTE and N in
    // IDSITCLIOREV. The address and registration number are therefore kept under the order's own
    // key, and no CLIENTE row exists for them.
    insert(store, "ENDENOVOCLIE",
           {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "NRINSJURORCA", "IDTPINJUORCA", "CDPAIS", "SGESTADO",
            "CDMUNICIPIO", "DSENDECLIORE", "NMBAIRCLIORE", "DSCOENDCLORE", "NRCEPCLIEORE", "NRTELECLIORE",
            "NMCONTCLIORE", "CDBAIRRO", "NRCELCLIORE1", "DSPTOREFEORE", "DSEMAILCLOR1", "NMFANTCLIE", "NMRAZSOCCLIE"},
           {{"0001", "0000000002", "00", "32165498700", "F", "0055", "SP", "0001", "Rua Harmonia, 45", "Pinheiros",
             "Casa 2", "05435-000", "(11) 3816-4545", "Carla", "0000000001", "(11) 98888-4545", "Casa amarela",
             "carla.mendes@example.com", "Carla Mendes", "Carla Mendes"}});
    insert(store, "INTECLIEOREV",
           {"CDFILIAL", "NRORCAEVENTO", "NRSEQORCAEVE", "CDINTECLIEOREV", "NMINTECLIEOREV", "DSCARGINCLOREV",
            "IDTPINTECLOREV", "NRTEL1INCLOREV", "DSEMAILICLOREV"},
           {{"0001", "0000000002", "00", "01", "Roberto Mendes", "Marido", "C", "(11) 97777-1212", "roberto@example.com"}});
    // The closed order's sales orders and the production order that blocks closing order 6.
    insert(store, "PEDIDO",
           {"CDFILIAL", "NRPEDIDO", "CDDEPTO", "CDFILIORCA", "NRORCAEVENTO", "NRSEQORCAEVE", "CDCLIENTE", "CDEMPRESA",
            "CDVENDEDOR", "CDTIPOOPER", "CDSERIE", "CDTPCTREC", "CDMODPGTO", "IDLANCPED", "DTHREMISPED", "DTHRENTRPED",
            "CDOPERADOR", "VRTOTALPED"},
           {{"0001", "0000000001", "003", "0001", "0000000003", "00", "F12345678909", "01", "0001", "5101", "1", "DUP",
             "00001", "A", c.moment(-14, 9), c.moment(10, 19), op, 8800.0},
            {"0001", "0000000002", "001", "0001", "0000000003", "00", "F12345678909", "01", "0001", "5101", "1", "DUP",
             "00001", "A", c.moment(-14, 9), c.moment(10, 19), op, 270.0}});
    // NRITEMORCEVE leads back to the item of the original order, and its number can differ from
    // the one here: item 1 of sales order 2 comes from item 2 of order 3. Quantities and prices
    // must give the totals above: 80.0 * 110.0 = 8800.0 and 6.0 * 45.0 = 270.0. The two products
    // went to separate sales orders because their departments, 003 and 001, differ.
    insert(store, "ITEMPEDIDO",
           {"CDFILIAL", "NRPEDIDO", "NRITEMPEDIDO", "CDPRODUTO", "NRITEMORCEVE", "QTITEMPEDIDO", "VRITEMPEDIDO",
            "VRDESCITEMPED", "VRACREITEMPED", "IDAPRPROENTR"},
           {{"0001", "0000000001", "0000000001", "3001", "0000000001", 80.0, 110.0, 0.0, 0.0, "P"},
            {"0001", "0000000002", "0000000001", "1002", "0000000002", 6.0, 45.0, 0.0, 0.0, "P"}});
    // NRPEDIDO is null because order 6 has no sales order; the row is tied to it through branch,
    // number and sequence. The product and the 2.0 repeat the order's only item.
    insert(store, "ORDPROD",
           {"CDFILIAL", "NRORDPROD", "NRSUBORDPROD", "CDPRODUTO", "NRPEDIDO", "CDFILIORCA", "NRORCAEVENTO",
            "NRSEQORCAEVE", "QTORDPROD"},
           {{"0001", "0000000001", "1", "2001", nullptr, "0001", "0000000006", "00", 2.0}});
    // The highest number already used for each branch and kind: orders run to 6 at both branches,
    // sales orders to 2 and production orders to 1. A demo row with a higher number needs its
    // counter raised too, or the next number taken from it could repeat an existing key.
    insert(store, "CONTADOR", {"CDFILIAL", "NMCONTADOR", "NRULTIMO"},
           {{"0001", "ORCAEVENTO", 6}, {"0002", "ORCAEVENTO", 6}, {"0001", "PEDIDO", 2}, {"0001", "ORDPROD", 1}});
}

}  // namespace

// Only branches are counted, so a database with other rows but no FILIAL still passes as empty.
// The table itself must exist, which means the migrations have to run first. A query that gives no
// value is treated like a count of zero.
bool databaseIsEmpty(Store& store) {
    const auto count = store.scalar("SELECT COUNT(*) FROM FILIAL");
    return !count || count->toInteger() == 0;
}

void loadDemoData(Store& store) {
    if (!databaseIsEmpty(store)) throw StoreError("O banco de dados já tem filiais; os dados de demonstração não foram carregados.");
    // One transaction spans all the sections, so an exception from any insert skips the commit
    // below instead of leaving half a data set marked as complete.
    Transaction transaction(store);
    // The order follows the codes: branches need neighborhoods, discounts in products() need
    // clients, branch parameters need the freight product, the price tables and the operator
    // groups, and orders need nearly everything before them. A new section belongs after those
    // whose codes it uses.
    geography(store);
    companiesAndBranches(store);
    sellersClientsAndPayment(store);
    products(store);
    operators(store);
    branchParameters(store);
    orders(store);
    transaction.commit();
}

}  // namespace server
