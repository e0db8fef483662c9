// main of the server tests: the SQL drivers are Qt plug-ins, which need a QCoreApplication.

#include "server_test_support.h"

#include "server/native_select.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // Every read of every test fills exactly its layout: a packet drifting from its SQL fails.
    server::native::requireExactColumns(true);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    server::testing::releaseSharedConnections();
    return result;
}
