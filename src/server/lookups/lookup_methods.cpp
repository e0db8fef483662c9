// suite.Lookup(name, params): one of the screens' lookup statements, answered as a packet.

#include "rpc/arg_reader.h"
#include "server/lookups/lookup_service.h"
#include "server/method_registry.h"

namespace server::lookups {
namespace {

rpc::Variant lookup(const Call& call, const rpc::Array& args)
{
    const rpc::ArgReader reader("Lookup", args);
    reader.expectCount(1, 2);
    static const rpc::Object noParams;
    const bool hasParams = reader.size() == 2 && !reader.at(1).isNull();
    return runLookup(call.store, reader.text(0, 64), hasParams ? reader.object(1) : noParams);
}

const HandlerFamily family([](MethodRegistry& registry) { registry.add("suite", "Lookup", lookup); });

}  // namespace
}  // namespace server::lookups
