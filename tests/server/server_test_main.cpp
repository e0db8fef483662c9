// main of the server tests: the SQL drivers are Qt plug-ins, which need a QCoreApplication.

#include "server_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    server::testing::releaseSharedConnections();
    return result;
}
