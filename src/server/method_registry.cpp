/*
 * Keeps the table of remote methods and the checks a handler makes on its session. Each
 * HandlerFamily puts its registration function in one process-wide list as it is constructed;
 * withAllFamilies later runs that list over a fresh MethodRegistry, whose add methods fill the
 * entries that find searches. It has to run after static construction, or families not yet
 * constructed are left out. The session checks stand apart: the branch is judged from the session
 * alone, group and company by a query on every call.
 */
#include "server/method_registry.h"

#include "rpc/errors.h"

#include <stdexcept>

namespace server {

void Call::requireBranch(std::string_view branch) const {
    // A session not tied to a branch passes with any branch.
    if (session.tiedToBranch && branch != session.branch)
        throw rpc::BusinessError("Operador sem acesso à filial " + std::string(branch) + ".");
}

void Call::requireAdministrator() const {
    const auto member = store.scalar(
        "SELECT 1 FROM OPERGRUPOP WHERE CDOPERADOR = :CDOPERADOR AND CDGRUPOPER = :CDGRUPOPER",
        {{"CDOPERADOR", data::Value(operatorCode())}, {"CDGRUPOPER", data::Value(kAdministratorGroup)}});
    if (!member)
        throw rpc::BusinessError(std::string("Operação permitida só aos operadores do grupo ") + kAdministratorGroup +
                                 " (administradores).");
}

bool Call::mayUseCompany(std::string_view company) const {
    const auto count = store.scalar(
        "SELECT COUNT(*) FROM OPEREMPRESA WHERE CDOPERADOR = :CDOPERADOR AND CDEMPRESA = :CDEMPRESA",
        {{"CDOPERADOR", data::Value(operatorCode())}, {"CDEMPRESA", data::Value(company)}});
    return count && count->toInteger() > 0;
}

namespace {

std::vector<HandlerFamily::Registration>& families() {
    // Built on first use, so a HandlerFamily constructed in another file before this file's
    // statics still finds the list ready.
    static std::vector<HandlerFamily::Registration> registrations;
    return registrations;
}

}  // namespace

void MethodRegistry::add(std::string object, std::string method, MethodHandler handler) {
    if (find(object, method)) throw std::logic_error("Método registrado duas vezes: " + object + "." + method);
    if (!handler) throw std::logic_error("Método sem tratador: " + object + "." + method);
    // Growing the vector can move its entries, so a pointer from an earlier find does not survive
    // an add.
    entries_.push_back({std::move(object), std::move(method), std::move(handler), {}});
}

void MethodRegistry::addStreamed(std::string object, std::string method, StreamedMethodHandler handler) {
    if (find(object, method)) throw std::logic_error("Método registrado duas vezes: " + object + "." + method);
    if (!handler) throw std::logic_error("Método sem tratador: " + object + "." + method);
    entries_.push_back({std::move(object), std::move(method), {}, std::move(handler)});
}

const MethodRegistry::Entry* MethodRegistry::find(std::string_view object, std::string_view method) const {
    for (const auto& entry : entries_)
        if (entry.object == object && entry.method == method) return &entry;
    return nullptr;
}

MethodRegistry MethodRegistry::withAllFamilies() {
    MethodRegistry registry;
    HandlerFamily::registerAll(registry);
    return registry;
}

HandlerFamily::HandlerFamily(Registration registration) { families().push_back(registration); }

void HandlerFamily::registerAll(MethodRegistry& registry) {
    for (const auto registration : families()) registration(registry);
}

}  // namespace server
