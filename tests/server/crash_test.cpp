/*
 * Kills a helper process while its save is still open, and another just after its commit, then
 * checks what the database kept. The helper works on the fixture's database and reports in one
 * line of output, which tells the test when to kill it. Each engine runs both cases, in separate
 * ranges of order numbers, and a normal update at the end shows that no lock was left behind.
 */
#include "server_test_support.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace server {
namespace {

using testing::EngineTest;

struct CrashCase {
    const char* name;
    const char* mode;
    // Whether the orders must still be there after the kill.
    bool kept;
};

class CrashTest : public EngineTest {
protected:
    // Order numbers are text, so the number is padded to ten digits: 900000000 becomes
    // "0900000000", and text order then equals number order. The range has no upper end, so later
    // ranges must not be filled before an earlier one is counted.
    std::int64_t ordersFrom(const std::string& first) {
        return store()
            .scalar("SELECT COUNT(*) FROM ORCAEVENTO WHERE CDFILIAL = '0001' AND NRORCAEVENTO >= :N",
                    {{"N", data::Value(std::string(10 - first.size(), '0') + first)}})
            ->toInteger();
    }
    /// Runs the helper until it reports, then kills it with SIGKILL.
    void killDuring(const char* mode, int first, int count) {
        QProcess helper;
        helper.start(ENCOMENDA_CRASH_HELPER, {QString::fromStdString(database().url().engine == Engine::Sqlite
                                                                         ? "sqlite:" + database().url().path
                                                                         : postgresUrl()),
                                              mode, QString::number(first), QString::number(count)});
        ASSERT_TRUE(helper.waitForStarted(10000));
        QByteArray said;
        // Output can arrive in pieces, so it is gathered up to the newline. The loop also ends if
        // the helper exits early, and the check below then shows its error output.
        while (!said.contains('\n') && helper.state() == QProcess::Running) {
            helper.waitForReadyRead(1000);
            said += helper.readAllStandardOutput();
        }
        ASSERT_TRUE(said.startsWith(mode == std::string("commit") ? "committed" : "written"))
            << said.toStdString() << helper.readAllStandardError().toStdString();
        helper.kill();
        ASSERT_TRUE(helper.waitForFinished(10000));
        // Proves that the helper died from the signal and did not finish normally, which could
        // have closed the transaction in an orderly way.
        EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);
    }
    std::string postgresUrl() {
        const DatabaseUrl& url = database().url();
        return "postgresql://" + url.user + "@" + url.host + ":" + std::to_string(url.port) + "/" + url.database;
    }
};

TEST_P(CrashTest, AKilledSaveLeavesTheDataAsBeforeAndACommittedOneStays) {
    const std::int64_t ordersBefore = store().scalar("SELECT COUNT(*) FROM ORCAEVENTO")->toInteger();
    const std::int64_t itemsBefore = store().scalar("SELECT COUNT(*) FROM ITEMORCAEVEN")->toInteger();
    const CrashCase cases[] = {{"killed_before_commit", "open", false}, {"killed_after_commit", "commit", true}};
    int first = 900000000;
    for (const CrashCase& c : cases) {
        killDuring(c.mode, first, 300);
        EXPECT_EQ(ordersFrom(std::to_string(first)), c.kept ? 300 : 0) << c.name;
        // Each run writes 300 orders, so steps of 1000 keep the ranges apart.
        first += 1000;
    }
    // Only the committed run counts: 300 orders with 10 items each give the 3000 items on the next
    // line.
    EXPECT_EQ(store().scalar("SELECT COUNT(*) FROM ORCAEVENTO")->toInteger(), ordersBefore + 300);
    EXPECT_EQ(store().scalar("SELECT COUNT(*) FROM ITEMORCAEVEN")->toInteger(), itemsBefore + 3000);
    // Nothing stays locked: the next save goes through at once.
    Transaction transaction(store());
    store().execCount("UPDATE ORCAEVENTO SET CDALTEORCEVE = 'x' WHERE CDFILIAL = '0001' AND NRORCAEVENTO = '0000000001'");
    transaction.commit();
}

INSTANTIATE_TEST_SUITE_P(Engines, CrashTest, testing::forEachEngine(), testing::engineName);

}  // namespace
}  // namespace server
