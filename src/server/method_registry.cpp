#include "server/method_registry.h"

#include <stdexcept>

namespace server {
namespace {

std::vector<HandlerFamily::Registration>& families() {
    static std::vector<HandlerFamily::Registration> registrations;
    return registrations;
}

}  // namespace

void MethodRegistry::add(std::string object, std::string method, MethodHandler handler) {
    if (find(object, method)) throw std::logic_error("Método registrado duas vezes: " + object + "." + method);
    if (!handler) throw std::logic_error("Método sem tratador: " + object + "." + method);
    entries_.push_back({std::move(object), std::move(method), std::move(handler)});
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
