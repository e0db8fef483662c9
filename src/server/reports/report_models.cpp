/*
 * Keeps report templates as numbered rows in MODELORELAT and answers with a compiled-in model for
 * a code that has no saved row. Reading and saving share one lookup, so the first save of a
 * shipped report takes over its title and becomes version 1. A save checks the template, opens a
 * transaction, takes the lock, reads the current model and the highest number, inserts and
 * commits; the lock has to come before those reads for the numbers to stay unique.
 */
#include "server/reports/report_models.h"
#include "server/clock.h"

#include "rpc/errors.h"
#include "server/reports/shipped_models.h"


// The library's inlined standard-container code trips GCC's -Wnull-dereference analysis.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <kainjow/mustache.hpp>
#pragma GCC diagnostic pop

#include <array>

namespace server::reports {
namespace {

constexpr std::size_t maxTemplateBytes = std::size_t{1} << 20;


void checkTemplate(std::string_view templateText)
{
    if (templateText.find_first_not_of(" \t\r\n") == std::string_view::npos)
        throw rpc::BusinessError("O modelo do relatório está vazio.");
    // The limit counts bytes, not characters, and exactly 1,048,576 still passes. It is tested
    // before parsing so that the parser does not work through an oversized text.
    if (templateText.size() > maxTemplateBytes)
        throw rpc::BusinessError("O modelo do relatório passa do tamanho máximo de 1 MB.");
    // Parsed only to learn whether the syntax is valid; the result is dropped and the text is
    // stored as it was given.
    const kainjow::mustache::mustache parsed{std::string(templateText)};
    if (!parsed.is_valid())
        throw rpc::BusinessError("O modelo do relatório tem um erro de sintaxe: " + parsed.error_message() + ".");
}

/// Saves of models take their version numbers one at a time. SQLite's write transaction already
/// holds the database's write lock; on PostgreSQL two sessions (or two servers) would otherwise
/// both read the same highest version, so a transaction lock named after the table serialises
/// them. It leaves readers alone and ends with the transaction.
void lockModelVersions(Store& store)
{
    // Call this inside an open transaction: the lock lasts only as long as the transaction that
    // takes it, so without one it would be gone before the version is read.
    if (store.engine() == Engine::Postgres)
        store.exec("SELECT pg_advisory_xact_lock(hashtext('MODELORELAT'))");
}

int nextVersion(Store& store, std::string_view code)
{
    const auto highest = store.scalar("SELECT MAX(NRVERSAO) FROM MODELORELAT WHERE CDRELATORIO = :P_CDRELATORIO",
                                      {{"P_CDRELATORIO", std::string(code)}});
    // MAX over no rows gives one NULL rather than no row, hence the null test. A code never saved
    // gets 1; one whose highest version is 4 gets 5.
    return highest && !highest->isNull() ? static_cast<int>(highest->toInteger()) + 1 : 1;
}

}  // namespace

const ReportModel* shippedModel(std::string_view code)
{
    // Built once and kept for the life of the program, so the pointers handed out stay valid.
    // Version 0 lies below any number nextVersion starts from.
    static const std::array<ReportModel, 1> models{{{"ORE002", "Encomenda", std::string(orderReportTemplate()), 0}}};
    for (const auto& model : models)
        if (model.code == code)
            return &model;
    return nullptr;
}

std::optional<ReportModel> currentModel(Store& store, std::string_view code)
{
    const data::DataPacket newest = store.select(
        "SELECT CDRELATORIO, DSTITULO, TXMODELO, NRVERSAO FROM MODELORELAT WHERE CDRELATORIO = :P_CDRELATORIO "
        "ORDER BY NRVERSAO DESC LIMIT 1",
        {{"P_CDRELATORIO", std::string(code)}},
        {data::textField("CDRELATORIO", 10), data::textField("DSTITULO", 80), data::memoField("TXMODELO"),
         data::integerField("NRVERSAO")});
    if (newest.rowCount() > 0)
        return ReportModel{newest.value(0, "CDRELATORIO").toString(), newest.value(0, "DSTITULO").toString(),
                           newest.value(0, "TXMODELO").toString(),
                           static_cast<int>(newest.value(0, "NRVERSAO").toInteger())};
    if (const ReportModel* shipped = shippedModel(code))
        return *shipped;
    return std::nullopt;
}

int saveModel(Store& store, std::string_view code, std::string_view templateText, std::string_view operatorCode)
{
    checkTemplate(templateText);
    // Opened after the template check, so a refused template never takes the lock. A throw from
    // here on skips the commit.
    Transaction transaction(store);
    lockModelVersions(store);
    const auto current = currentModel(store, code);
    if (!current)
        throw rpc::BusinessError("Relatório não cadastrado: " + std::string(code) + ".");
    const int version = nextVersion(store, code);
    store.execCount("INSERT INTO MODELORELAT (CDRELATORIO, NRVERSAO, DSTITULO, TXMODELO, CDOPERADOR, DTHRGRAVACAO) "
                    "VALUES (:P_CDRELATORIO, :P_NRVERSAO, :P_DSTITULO, :P_TXMODELO, :P_CDOPERADOR, :P_DTHRGRAVACAO)",
                    {{"P_CDRELATORIO", std::string(code)},
                     {"P_NRVERSAO", version},
                     {"P_DSTITULO", current->title},
                     {"P_TXMODELO", std::string(templateText)},
                     {"P_CDOPERADOR", std::string(operatorCode)},
                     {"P_DTHRGRAVACAO", localNow()}});
    transaction.commit();
    return version;
}

}  // namespace server::reports
