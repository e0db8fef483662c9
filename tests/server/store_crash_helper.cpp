// A process that dies in the middle of a save: opens the store, writes a batch of orders inside
// one transaction, commits it or not as told, says so on standard output and waits to be killed.
//   store_crash_helper URL open|commit FIRST_NUMBER COUNT

#include "server/store.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "uso: %s URL open|commit PRIMEIRO QUANTOS\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[2];
    const long long first = std::stoll(argv[3]);
    const int count = std::stoi(argv[4]);
    server::Store store(server::DatabaseUrl::parse(argv[1]));
    server::Transaction transaction(store);
    for (int i = 0; i < count; ++i) {
        std::string number = std::to_string(first + i);
        number.insert(0, 10 - number.size(), '0');
        const server::SqlParams key{{"F", data::Value("0001")}, {"N", data::Value(number)}};
        store.execCount("INSERT INTO ORCAEVENTO (CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE, IDSITUORCEVE) VALUES (:F, :N, '00', '1')", key);
        for (int item = 1; item <= 10; ++item) {
            server::SqlParams params = key;
            params.emplace_back("I", data::Value(std::to_string(item)));
            store.execCount(
                "INSERT INTO ITEMORCAEVEN (CDFILIAL, NRORCAEVENTO, NRSEQORCAEVE, NRITEMORCEVE, CDPRODUTO, QTITEMORCEVE)"
                " VALUES (:F, :N, '00', :I, '1001', 1)",
                params);
        }
    }
    if (mode == "commit") transaction.commit();
    std::cout << (mode == "commit" ? "committed" : "written") << std::endl;
    std::string line;
    std::getline(std::cin, line);  // killed before any line comes
    return 0;
}
