#pragma once
// How the remote methods reach the server: each family of handlers (one file under methods/,
// lookups/ or reports/) registers its `object.method` handlers with a MethodRegistry, and the
// server installs the registry into its RpcServer.
//
// A family registers itself when the program starts, with one line at namespace scope of its
// file:
//
//     static const server::HandlerFamily family([](server::MethodRegistry& registry) {
//         registry.add("ORE00200.rdmEncomenda", "GetTipoRece", getTipoRece);
//     });
//
// Handlers run on the server's worker threads, several at once: they keep no state of their own
// between calls and reach the database only through `call.store` (one connection per thread,
// see store.h). A handler that writes opens a `server::Transaction`, so a thrown error rolls the
// whole call back. Errors: rpc::BusinessError (a failed check, a conflict, an "N_PARAM_..." key:
// HTTP 200 with the message), rpc::ArgumentError (a bad argument: 400, see rpc::ArgReader); any
// other exception is an internal fault (500, details to the log only).

#include "rpc/rpc_server.h"
#include "rpc/variant.h"
#include "server/session.h"
#include "server/store.h"

#include <functional>
#include <string>
#include <vector>

namespace server {

/// What a handler gets besides its arguments.
struct Call {
    const rpc::CallContext& rpc;  ///< object, method, peer address
    Store& store;
    /// The session's operator (every method but suite.Login has one).
    const Session& session;
    /// The session's operator code, padded as stored ("000000000001").
    const std::string& operatorCode() const { return session.operatorCode; }
    /// An operator tied to its branch works in that branch only: every method that takes a
    /// branch or an order key calls this, which throws rpc::BusinessError for another branch.
    void requireBranch(std::string_view branch) const;
    /// Throws rpc::BusinessError unless the session's operator is in the administrators' group.
    void requireAdministrator() const;
    /// Whether the session's operator may work for the company (table OPEREMPRESA).
    bool mayUseCompany(std::string_view company) const;
};

using MethodHandler = std::function<rpc::Variant(const Call& call, const rpc::Array& args)>;
/// A handler that writes its answer while it reads it (rpc::AnswerStream): for answers of many
/// rows, which are then never held whole in memory.
using StreamedMethodHandler = std::function<void(const Call& call, const rpc::Array& args, rpc::AnswerStream& answer)>;

class MethodRegistry {
public:
    struct Entry {
        std::string object;
        std::string method;
        MethodHandler handler;           ///< one of the two is set
        StreamedMethodHandler streamed;
    };

    /// Registers a handler; a second handler for the same object and method is a programming
    /// error (std::logic_error).
    void add(std::string object, std::string method, MethodHandler handler);
    void addStreamed(std::string object, std::string method, StreamedMethodHandler handler);
    const Entry* find(std::string_view object, std::string_view method) const;
    const std::vector<Entry>& entries() const { return entries_; }

    /// A registry holding every family that registered itself (see HandlerFamily).
    static MethodRegistry withAllFamilies();

private:
    std::vector<Entry> entries_;
};

/// One family of handlers; construct it as a static object of the family's file.
class HandlerFamily {
public:
    using Registration = void (*)(MethodRegistry& registry);
    explicit HandlerFamily(Registration registration);
    static void registerAll(MethodRegistry& registry);
};

}  // namespace server
